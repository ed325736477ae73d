// The pseudo-terminal harness: the real binary run on a terminal, as a job
// of a tiny job-control shell, with keys typed, the output read back and the
// terminal settings looked at.
//
// The program does not run as the session leader of the pseudo-terminal but
// as a job of that shell, which is: a process group of its own in the
// foreground, whose parent is in the same session. That is how it runs under
// a real shell, and it matters for Ctrl-Z: the stop signals sent to an
// orphaned process group (one whose parents are all outside the session, as
// a session leader's are) are thrown away by the kernel, so a session leader
// could never be stopped. A run can still be started as the session leader
// (Avvio::capo_sessione), as a terminal emulator starts the program it is
// given.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/pty/vista.h"

namespace pty {

constexpr int attesa_ms = 3000;   // the most any expected output may take
constexpr int silenzio_ms = 300;  // how long "nothing more happens" is watched

// A mask or flags as /proc and stty show them: in hexadecimal.
std::string esadecimale(unsigned long long bit);

// Whether the settings are those of a key wait: no line editing, no echo.
bool modo_tasto(const termios& t);

// Settings compared field by field, naming the first one that differs.
testing::AssertionResult stesse_impostazioni(const termios& prima, const termios& dopo);

// The whole of the settings, as `stty -g` saves them: the fields above, the
// speeds, and on Linux the line discipline.
testing::AssertionResult stesse_in_tutto(const termios& prima, const termios& dopo);

// How a run starts: the terminal, the program's environment and command
// line, and what the job-control shell does before the program runs.
struct Avvio {
    int colonne = 80;
    int righe = 24;
    std::string locale = "C";
    std::vector<std::string> argv = {TELEQUIZ};
    std::vector<std::string> ambiente;  // more variables, "NAME=value"
    const char* term = "xterm";         // TERM, or none set where nullptr
    std::string file_uscita;            // standard output to this file, not the terminal
    bool altro_terminale = false;       // standard output to a terminal that is not the controlling one
    bool risposte_altrove = false;      // with altro_terminale: standard input, not output, that terminal
    bool sfondo = false;                // started as a background job, as with `&`
    // Started as the session leader, with no shell: `xterm -e telequiz`.
    // Its process group is orphaned, so no stop signal stops it, and the
    // shell's commands below do nothing.
    bool capo_sessione = false;
    bool con_risposte = false;          // standard input a pipe holding `risposte`
    std::string risposte;
    std::vector<int> ignorati;          // signals ignored at start, as nohup does
    std::vector<int> chiusi;            // descriptors closed at start, as with <&- or 2>&-
    std::string battuto_prima;          // typed before the program starts
    // The player's settings changed before the run, as `stty` typed at the
    // shell's prompt changes them (`stty erase ^H`, `stty -echo`): the
    // settings Partita::prima gives are the changed ones.
    std::function<void(termios&)> impostazioni;
    // The terminal says it shows UTF-8 (its IUTF8 input flag), as tmux,
    // UTF-8 terminal emulators and ssh do; a new pseudo-terminal does not.
    bool iutf8 = true;
    // The screen the output is shown on (Partita::vista): UTF-8 or single
    // bytes, and the ambiguous characters one cell wide or two, as
    // `xterm -cjk_width` draws them.
    bool schermo_utf8 = true;
    bool larghe_ambigue = false;
    // Whether the program is expected to ask this terminal how many cells it
    // draws the box characters and the accented letters in, with the sonda
    // at its first key wait. Each case says so of the terminal it sets up:
    // an xterm showing UTF-8, as here, is asked; a file, another terminal, a
    // dumb one or another character set is not.
    bool sonda = true;
    // How the terminal answers the program's cursor position requests.
    enum class Risponde {
        mai,        // never, as a bare pseudo-terminal
        subito,     // at once, as xterm
        a_comando,  // when the test says (Partita::rispondi), as over a slow link
    } risponde = Risponde::mai;
};

// What the harness asks of the shell once the program runs.
constexpr char in_primo_piano_cmd = 'f';  // `fg`: the terminal to the job, then SIGCONT
constexpr char riprendi_terminale = 'g';  // the shell takes the terminal back

// One run of the program on a terminal. Every wait is bounded; whatever is
// still running at the end is killed.
//
// Two verbs for the time that passes: `aspetta...` waits for something that
// is expected and says whether it came; `raccogli` lets time pass, taking
// in the output and the state changes that come meanwhile.
class Partita {
public:
    Partita(int colonne, int righe, const char* locale);
    explicit Partita(const Avvio& a);
    ~Partita();

    Partita(const Partita&) = delete;
    Partita& operator=(const Partita&) = delete;

    bool avviata() const { return job_ > 0; }
    pid_t pid() const { return job_; }
    const termios& prima() const { return prima_; }
    const std::string& uscita() const { return uscita_; }
    // What reached the other terminal (Avvio::altro_terminale).
    const std::string& uscita_altra() const { return uscita_altra_; }

    termios impostazioni() const;
    bool imposta(const termios& t);

    // The window resized, as a terminal emulator resizes it: the program's
    // job gets SIGWINCH.
    bool ridimensiona(int colonne, int righe);

    // The terminal's foreground process group.
    pid_t primo_piano() const;

    // The screen, with all the output so far.
    const Vista& vista() const { return vista_; }

    // How many cursor position requests the program wrote so far.
    int richieste() const { return richieste_; }

    // How the run was started.
    const Avvio& avvio() const { return avvio_; }

    // Sends the reports held back so far (Risponde::a_comando), as the
    // terminal's own input; only their first `quanti` bytes, where given, as
    // a slow link may split them.
    void rispondi(size_t quanti = std::string::npos);

    // The reports held back and not sent yet.
    const std::string& dovute() const { return dovute_; }

    void batti(const std::string& tasti);

    // Typed at the other terminal (Avvio::altro_terminale).
    void batti_altrove(const std::string& tasti);

    // One of the shell's commands above; the terminal taken back is waited
    // for.
    void alla_shell(char cmd);

    // Hangs up the terminal, as closing its window does: the master side is
    // closed, and the output and the settings can no longer be looked at.
    void riattacca();

    // Waits for `testo` in the output after what earlier waits matched, and
    // moves past it.
    bool aspetta(const std::string& testo, int ms = attesa_ms);

    // Waits until the program has the terminal in key-wait mode.
    bool aspetta_modo_tasto(int ms = attesa_ms);

    // Waits until the program has the other terminal (Avvio::altro_terminale)
    // in key-wait mode.
    bool aspetta_modo_tasto_altrove(int ms = attesa_ms);

    // The next change of the program's state, or -1 when none comes in ms.
    int stato(int ms = attesa_ms);

    // Output and state changes for `ms`, with nothing expected to happen.
    void raccogli(int ms);

private:
    // Takes in output and state changes until `fatto` holds or ms pass;
    // says whether it held.
    bool raccogli(int ms, const std::function<bool()>& fatto);
    void prendi_stato(int st);

    Avvio avvio_;
    Vista vista_;
    Avvio::Risponde risponde_;
    int richieste_ = 0;
    std::string dovute_;  // answers held back

    pid_t shell_ = -1;
    pid_t job_ = -1;
    bool diretto_ = false;  // the program is shell_ itself, the session leader
    int master_ = -1;
    int altro_master_ = -1;  // of the other terminal
    pid_t altra_sessione_ = -1;  // the session the other terminal controls
    std::string uscita_altra_;
    int via_ = -1;
    int stati_fd_ = -1;
    bool aperto_ = true;
    bool finito_ = false;
    termios prima_{};
    std::string uscita_;
    size_t letto_ = 0;
    std::deque<int> eventi_;
};

}  // namespace pty
