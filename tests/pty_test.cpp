// The real binary in a pseudo-terminal, played as a player would: keys typed,
// the screen read back, the terminal settings looked at before and after.
//
// The program does not run as the session leader of the pseudo-terminal but
// as a job of a tiny job-control "shell" that is: a process group of its own
// in the foreground, whose parent is in the same session. That is how it runs
// under a real shell, and it matters for Ctrl-Z: the stop signals sent to an
// orphaned process group (one whose parents are all outside the session, as
// a session leader's are) are thrown away by the kernel, so a session leader
// could never be stopped.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#if __has_include(<pty.h>)
#include <pty.h>
#else
#include <util.h>  // forkpty on the BSDs and macOS
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <deque>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quiz/domande.h"

namespace {

// ===========================================================================
// The program in a pseudo-terminal
// ===========================================================================

using orologio = std::chrono::steady_clock;

constexpr int attesa_ms = 3000;   // the most any expected output may take
constexpr int silenzio_ms = 300;  // how long "nothing more happens" is watched

bool modo_tasto(const termios& t) { return !(t.c_lflag & (ICANON | ECHO)); }

// Settings compared field by field, naming the first one that differs.
testing::AssertionResult stesse_impostazioni(const termios& prima, const termios& dopo) {
    if (prima.c_iflag != dopo.c_iflag) return testing::AssertionFailure() << "c_iflag differs";
    if (prima.c_oflag != dopo.c_oflag) return testing::AssertionFailure() << "c_oflag differs";
    if (prima.c_cflag != dopo.c_cflag) return testing::AssertionFailure() << "c_cflag differs";
    if (prima.c_lflag != dopo.c_lflag) {
        return testing::AssertionFailure() << "c_lflag " << std::hex << prima.c_lflag << " became "
                                           << dopo.c_lflag;
    }
    for (int i = 0; i < NCCS; ++i) {
        if (prima.c_cc[i] != dopo.c_cc[i]) {
            return testing::AssertionFailure() << "c_cc[" << i << "] " << int(prima.c_cc[i])
                                               << " became " << int(dopo.c_cc[i]);
        }
    }
    return testing::AssertionSuccess();
}

// The whole of the settings, as `stty -g` saves them: the fields above, the
// speeds, and on Linux the line discipline.
testing::AssertionResult stesse_in_tutto(const termios& prima, const termios& dopo) {
    testing::AssertionResult stesse = stesse_impostazioni(prima, dopo);
    if (!stesse) return stesse;
    if (cfgetispeed(&prima) != cfgetispeed(&dopo) || cfgetospeed(&prima) != cfgetospeed(&dopo)) {
        return testing::AssertionFailure() << "the speeds differ";
    }
#ifdef __linux__
    if (prima.c_line != dopo.c_line) return testing::AssertionFailure() << "c_line differs";
#endif
    return testing::AssertionSuccess();
}

// How a run starts: the terminal, the program's environment and command
// line, and what the job-control shell does before the program runs.
struct Avvio {
    int colonne = 80;
    int righe = 24;
    std::string locale = "C";
    std::vector<std::string> argv = {TELEQUIZ};
    std::vector<std::string> ambiente;  // more variables, "NAME=value"
    bool sfondo = false;                // started as a background job, as with `&`
    bool con_risposte = false;          // standard input a pipe holding `risposte`
    std::string risposte;
    std::vector<int> ignorati;          // signals ignored at start, as nohup does
    std::vector<int> chiusi;            // descriptors closed at start, as with <&- or 2>&-
    std::string battuto_prima;          // typed before the program starts
    // The terminal says it shows UTF-8 (its IUTF8 input flag), as tmux,
    // UTF-8 terminal emulators and ssh do; a new pseudo-terminal does not.
    bool iutf8 = true;
};

// The harness's go to the shell: the terminal is set up, start the program.
constexpr char via_libera = '!';

// What the harness asks of the shell once the program runs.
constexpr char in_primo_piano_cmd = 'f';  // `fg`: the terminal to the job, then SIGCONT
constexpr char riprendi_terminale = 'g';  // the shell takes the terminal back

// The job-control shell's side, in the child of forkpty: waits for the go,
// starts the program as a job, reports the program's pid and then every
// change of its state (stopped, continued, ended) on `stati`, and carries
// out the harness's commands that come on `via`.
[[noreturn]] void shell(int via, int stati, int ingresso, const Avvio& a) {
    // Like a shell, it changes the terminal's foreground group while it is
    // itself in the background. A hang-up of the terminal sends SIGHUP to
    // the session leader, this shell: it outlives it, to report how the job
    // ends.
    signal(SIGTTOU, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    char go;
    if (read(via, &go, 1) != 1 || go != via_libera) _exit(1);

    std::vector<std::string> amb = {"LC_ALL=" + a.locale, "TERM=xterm"};
    amb.insert(amb.end(), a.ambiente.begin(), a.ambiente.end());
    std::vector<char*> argv, envp;
    for (const std::string& s : a.argv) argv.push_back(const_cast<char*>(s.c_str()));
    for (const std::string& s : amb) envp.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    pid_t job = fork();
    if (job < 0) _exit(1);
    if (job == 0) {
        setpgid(0, 0);
        if (!a.sfondo) tcsetpgrp(STDIN_FILENO, getpid());
        signal(SIGTTOU, SIG_DFL);
        signal(SIGHUP, SIG_DFL);
        for (int s : a.ignorati) signal(s, SIG_IGN);
        if (ingresso >= 0 && dup2(ingresso, STDIN_FILENO) < 0) _exit(126);
        for (int fd : a.chiusi) close(fd);
        rlimit nessuno{0, 0};
        setrlimit(RLIMIT_CORE, &nessuno);  // no core files from the dumping signals
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // Both sides set the group and the foreground, as shells do, so that
    // neither waits on the other.
    setpgid(job, job);
    if (!a.sfondo) tcsetpgrp(STDIN_FILENO, job);
    if (ingresso >= 0) close(ingresso);
    if (write(stati, &job, sizeof job) != sizeof job) _exit(1);
    for (;;) {
        pollfd p{via, POLLIN, 0};
        if (poll(&p, 1, 5) > 0) {
            char cmd;
            if (read(via, &cmd, 1) != 1) {
                via = -1;  // the harness is gone; the job still gets waited for
            } else if (cmd == in_primo_piano_cmd) {
                tcsetpgrp(STDIN_FILENO, job);
                kill(-job, SIGCONT);
            } else if (cmd == riprendi_terminale) {
                tcsetpgrp(STDIN_FILENO, getpgrp());
            }
        }
        int st;
        pid_t w = waitpid(job, &st, WNOHANG | WUNTRACED | WCONTINUED);
        if (w < 0 && errno != EINTR) _exit(1);
        if (w != job) continue;
        if (write(stati, &st, sizeof st) != sizeof st) _exit(1);
        if (WIFEXITED(st) || WIFSIGNALED(st)) _exit(0);
    }
}

// One run of the program on a terminal. Every wait is bounded; whatever is
// still running at the end is killed.
class Partita {
public:
    Partita(int colonne, int righe, const char* locale)
        : Partita([&] {
              Avvio a;
              a.colonne = colonne;
              a.righe = righe;
              a.locale = locale;
              return a;
          }()) {}

    explicit Partita(const Avvio& a) {
        int via[2], stati[2], ingresso[2] = {-1, -1};
        if (pipe2(via, O_CLOEXEC) != 0 || pipe2(stati, O_CLOEXEC) != 0) return;
        if (a.con_risposte) {
            if (pipe2(ingresso, O_CLOEXEC) != 0) return;
            // Small enough for the pipe's buffer: written whole, then closed.
            if (write(ingresso[1], a.risposte.data(), a.risposte.size()) !=
                static_cast<ssize_t>(a.risposte.size()))
                return;
            close(ingresso[1]);
        }
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(a.colonne);
        ws.ws_row = static_cast<unsigned short>(a.righe);
        shell_ = forkpty(&master_, nullptr, nullptr, &ws);
        if (shell_ == 0) {
            close(via[1]);
            close(stati[0]);
            shell(via[0], stati[1], ingresso[0], a);
        }
        close(via[0]);
        close(stati[1]);
        if (ingresso[0] >= 0) close(ingresso[0]);
        via_ = via[1];
        stati_fd_ = stati[0];
        if (shell_ < 0) return;

        // Settings that differ from both the defaults and the key-wait mode
        // where canonical input ignores them, so that a restore that forgets
        // VMIN or VTIME shows. On a pseudo-terminal master, tcgetattr and
        // tcsetattr act on the slave's settings.
        termios t;
        if (tcgetattr(master_, &t) != 0) return;
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 7;
#ifdef IUTF8
        if (a.iutf8) t.c_iflag |= IUTF8;
        else t.c_iflag &= ~static_cast<tcflag_t>(IUTF8);
#endif
        if (tcsetattr(master_, TCSANOW, &t) != 0 || tcgetattr(master_, &prima_) != 0) return;
        if (!a.battuto_prima.empty()) batti(a.battuto_prima);
        if (write(via_, &via_libera, 1) != 1) return;
        attendi(attesa_ms, [&] { return job_ > 0; });
    }

    ~Partita() {
        if (job_ > 0 && !finito_) {
            kill(-job_, SIGKILL);
            attendi(attesa_ms, [&] { return finito_; });
        }
        if (via_ >= 0) close(via_);  // a shell still waiting for the go gives up
        if (shell_ > 0) {
            if (!finito_) kill(shell_, SIGKILL);
            waitpid(shell_, nullptr, 0);
        }
        if (stati_fd_ >= 0) close(stati_fd_);
        if (master_ >= 0) close(master_);
    }

    Partita(const Partita&) = delete;
    Partita& operator=(const Partita&) = delete;

    bool avviata() const { return job_ > 0; }
    pid_t pid() const { return job_; }
    const termios& prima() const { return prima_; }
    const std::string& uscita() const { return uscita_; }

    termios impostazioni() const {
        termios t{};
        tcgetattr(master_, &t);
        return t;
    }

    bool imposta(const termios& t) { return tcsetattr(master_, TCSANOW, &t) == 0; }

    // The window resized, as a terminal emulator resizes it: the program's
    // job gets SIGWINCH.
    bool ridimensiona(int colonne, int righe) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(colonne);
        ws.ws_row = static_cast<unsigned short>(righe);
        return ioctl(master_, TIOCSWINSZ, &ws) == 0;
    }

    // The terminal's foreground process group.
    pid_t primo_piano() const { return tcgetpgrp(master_); }

    void batti(const std::string& tasti) {
        ASSERT_EQ(write(master_, tasti.data(), tasti.size()), static_cast<ssize_t>(tasti.size()));
    }

    // One of the shell's commands above.
    void alla_shell(char cmd) { ASSERT_EQ(write(via_, &cmd, 1), 1); }

    // Hangs up the terminal, as closing its window does: the master side is
    // closed, and the output and the settings can no longer be looked at.
    void riattacca() {
        close(master_);
        master_ = -1;
        aperto_ = false;
    }

    // Waits for `testo` in the output after what earlier waits matched, and
    // moves past it.
    bool aspetta(const std::string& testo, int ms = attesa_ms) {
        size_t dove = std::string::npos;
        attendi(ms, [&] { return (dove = uscita_.find(testo, letto_)) != std::string::npos; });
        if (dove == std::string::npos) return false;
        letto_ = dove + testo.size();
        return true;
    }

    // Waits until the program has the terminal in key-wait mode.
    bool aspetta_modo_tasto() {
        return attendi(attesa_ms, [&] { return modo_tasto(impostazioni()); });
    }

    // The next change of the program's state, or -1 when none comes in ms.
    int stato(int ms = attesa_ms) {
        if (!attendi(ms, [&] { return !eventi_.empty(); })) return -1;
        int st = eventi_.front();
        eventi_.pop_front();
        return st;
    }

    // Output and state changes for `ms`, with nothing expected to happen.
    void osserva(int ms) {
        attendi(ms, [] { return false; });
    }

private:
    // Collects output and state changes until `fatto` holds or ms pass;
    // says whether it held.
    bool attendi(int ms, const std::function<bool()>& fatto) {
        auto fine = orologio::now() + std::chrono::milliseconds(ms);
        for (;;) {
            if (fatto()) return true;
            auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fine - orologio::now());
            if (resta.count() <= 0) return false;
            // Settings changes raise no event, so look again every 10 ms.
            pollfd p[2] = {{aperto_ ? master_ : -1, POLLIN, 0}, {stati_fd_, POLLIN, 0}};
            int n = poll(p, 2, static_cast<int>(std::min<long long>(resta.count(), 10)));
            if (n < 0 && errno != EINTR) return fatto();
            if (n <= 0) continue;
            if (p[0].revents) {
                char buf[4096];
                ssize_t k = read(master_, buf, sizeof buf);
                if (k > 0) uscita_.append(buf, static_cast<size_t>(k));
                else if (k == 0 || errno != EINTR) aperto_ = false;  // EIO: slave closed
            }
            if (p[1].revents) {
                int v;
                if (read(stati_fd_, &v, sizeof v) != sizeof v) {
                    close(stati_fd_);  // the shell is gone
                    stati_fd_ = -1;
                } else if (job_ <= 0) {
                    job_ = v;
                } else {
                    eventi_.push_back(v);
                    if (WIFEXITED(v) || WIFSIGNALED(v)) finito_ = true;
                }
            }
        }
    }

    pid_t shell_ = -1;
    pid_t job_ = -1;
    int master_ = -1;
    int via_ = -1;
    int stati_fd_ = -1;
    bool aperto_ = true;
    bool finito_ = false;
    termios prima_{};
    std::string uscita_;
    size_t letto_ = 0;
    std::deque<int> eventi_;
};

// Test parameters show by their name.
template <typename T>
auto operator<<(std::ostream& os, const T& t) -> decltype(t.nome, os) {
    return os << t.nome;
}

const std::string prompt = "(batti un tasto per iniziare)\r\n\r\n";

// Question i's block as the terminal receives it, for the ASCII-only
// questions 1 and 2.
std::string blocco_ascii(int i) {
    const Domanda& d = domanda(i);
    return std::string("\r\n") + d.titolo + "\r\n" + d.domanda + "\r\n\r\n1) " + d.opzioni[0] +
           "\r\n2) " + d.opzioni[1] + "\r\n3) " + d.opzioni[2] + "\r\n";
}

// Waits for the end of question i's block: its title, then its last option.
bool aspetta_blocco(Partita& p, int i) {
    const Domanda& d = domanda(i);
    return p.aspetta(std::string("\r\n") + d.titolo + "\r\n") &&
           p.aspetta(std::string("\r\n3) ") + d.opzioni[2] + "\r\n");
}

// Whether process pid has descriptor fd open, as /proc shows it: -1 where
// there is no /proc to look at.
int descrittore_aperto(pid_t pid, int fd) {
    struct stat st;
    if (stat("/proc/self/fd", &st) != 0) return -1;
    std::string nome = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    return lstat(nome.c_str(), &st) == 0 ? 1 : 0;
}

// Whether process pid ignores signal sig, as /proc shows it: -1 where there
// is no /proc to look at.
int ignora(pid_t pid, int sig) {
    std::ifstream stato("/proc/" + std::to_string(pid) + "/status");
    std::string riga;
    while (std::getline(stato, riga)) {
        if (riga.compare(0, 7, "SigIgn:") != 0) continue;
        unsigned long long maschera = std::stoull(riga.substr(7), nullptr, 16);
        return (maschera >> (sig - 1)) & 1;
    }
    return -1;
}

// A file's bytes; the reply script with every answer right, and the score
// the table of risposte/ gives it.
std::string leggi_file(const std::string& nome) {
    std::string s;
    FILE* f = fopen(nome.c_str(), "rb");
    if (!f) return s;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    fclose(f);
    return s;
}

const std::string tutte_giuste = std::string(TELEQUIZ_RISPOSTE) + "/tutte-giuste.txt";
const std::string cento = "Hai totalizzato 100 punti su 100";

// ===========================================================================
// The start key
// ===========================================================================

struct Tasto {
    const char* nome;
    const char* byte;
    const char* dopo = nullptr;  // the rest of the key, 100 ms later, as over a slow link
};

class PrimoTasto : public testing::TestWithParam<Tasto> {};

// The key at the start prompt is read whole, not shown, and not taken as a
// reply: question 1 is shown once and waits; then "1" (shown as typed, since
// replies are echoed) moves on to question 2.
TEST_P(PrimoTasto, NotEchoedNotAReply) {
    Partita p(80, 24, "C.UTF-8");
    ASSERT_TRUE(p.avviata());
    ASSERT_TRUE(p.aspetta(prompt));
    ASSERT_TRUE(p.aspetta_modo_tasto());
    size_t da = p.uscita().size();
    p.batti(GetParam().byte);
    if (GetParam().dopo) {
        p.osserva(100);
        p.batti(GetParam().dopo);
    }

    ASSERT_TRUE(p.aspetta(blocco_ascii(1)));
    p.osserva(silenzio_ms);
    EXPECT_EQ(p.uscita().substr(da), blocco_ascii(1))
        << "the key was echoed, or question 1 did not stay waiting";
    EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni())) << "replies are not read as before";

    da = p.uscita().size();
    p.batti("1\n");
    ASSERT_TRUE(p.aspetta(blocco_ascii(2)));
    p.osserva(silenzio_ms);
    EXPECT_EQ(p.uscita().substr(da), "1\r\n" + blocco_ascii(2));
}

INSTANTIATE_TEST_SUITE_P(Pty, PrimoTasto,
                         testing::Values(Tasto{"digit", "2"},
                                         Tasto{"arrow_up", "\x1b[A"},
                                         Tasto{"F1_ss3", "\x1bOP"},
                                         Tasto{"F5_csi", "\x1b[15~"},
                                         Tasto{"alt_x", "\x1bx"},
                                         Tasto{"bare_esc", "\x1b"},
                                         Tasto{"ctrl_up_csi_params", "\x1b[1;5A"},
                                         Tasto{"linux_console_F1", "\x1b[[A"},
                                         Tasto{"rxvt_alt_up", "\x1b\x1b[A"},
                                         Tasto{"meta_F5", "\x1b\x1b[15~"},
                                         Tasto{"arrow_up_slow", "\x1b", "[A"},
                                         Tasto{"F1_linux_console_slow", "\x1b[[", "A"},
                                         Tasto{"ctrl_s", "\x13"},
                                         Tasto{"ctrl_q", "\x11"},
                                         Tasto{"ctrl_v", "\x16"},
                                         Tasto{"utf8_e_grave", "\xC3\xA8"},
                                         Tasto{"utf8_e_grave_slow", "\xC3", "\xA8"},
                                         Tasto{"utf8_euro", "\xE2\x82\xAC"},
                                         Tasto{"utf8_replacement_char", "\xEF\xBF\xBD"},
                                         Tasto{"utf8_above_bmp", "\xF0\x9F\x98\x80"},
                                         Tasto{"utf8_last_code_point", "\xF4\x8F\xBF\xBF"},
                                         Tasto{"utf8_above_bmp_slow", "\xF0\x9F", "\x98\x80"}),
                         [](const testing::TestParamInfo<Tasto>& i) { return std::string(i.param.nome); });

// ===========================================================================
// Signals during the key wait
// ===========================================================================

// Ctrl-Z typed during a wait, then, as a shell does, the terminal taken back
// and given again with `fg`: the program has stopped and runs again in
// key-wait mode.
testing::AssertionResult ferma_e_riprendi(Partita& p) {
    p.batti("\x1a");
    int st = p.stato();
    if (st == -1 || !WIFSTOPPED(st)) return testing::AssertionFailure() << "Ctrl-Z did not stop it";
    p.alla_shell(riprendi_terminale);
    p.alla_shell(in_primo_piano_cmd);
    st = p.stato();
    if (st == -1 || !WIFCONTINUED(st)) return testing::AssertionFailure() << "not continued: status " << st;
    if (!p.aspetta_modo_tasto()) return testing::AssertionFailure() << "fg did not bring back key-wait mode";
    return testing::AssertionSuccess();
}

struct Segnale {
    const char* nome;
    const char* byte;  // typed on the terminal, or nullptr to send with kill
    int numero;
    bool dopo_fg = false;  // after Ctrl-Z and the shell's fg in the same wait
};

class Fine : public testing::TestWithParam<Segnale> {};

// The program dies of the signal as usual, with the terminal put back first.
TEST_P(Fine, DiesOfTheSignalWithSettingsRestored) {
    Partita p(80, 24, "C");
    ASSERT_TRUE(p.avviata());
    ASSERT_TRUE(p.aspetta(prompt));
    ASSERT_TRUE(p.aspetta_modo_tasto());
    if (GetParam().dopo_fg) {
        ASSERT_TRUE(ferma_e_riprendi(p));
    }
    if (GetParam().byte) {
        p.batti(GetParam().byte);
    } else {
        ASSERT_EQ(kill(p.pid(), GetParam().numero), 0);
    }
    int st = p.stato();
    ASSERT_NE(st, -1) << "the program did not end";
    ASSERT_TRUE(WIFSIGNALED(st)) << "status " << st;
    EXPECT_EQ(WTERMSIG(st), GetParam().numero);
    EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni()));
}

// A list of its own: a preprocessor line inside the arguments of a macro is
// not portable, and GCC and clang say so.
const Segnale segnali_di_fine[] = {
    {"ctrl_c", "\x03", SIGINT},
    {"ctrl_backslash", "\x1c", SIGQUIT},
    {"kill_term", nullptr, SIGTERM},
    {"kill_hup", nullptr, SIGHUP},
    {"kill_usr1", nullptr, SIGUSR1},
    {"kill_usr2", nullptr, SIGUSR2},
    {"kill_alrm", nullptr, SIGALRM},
    {"kill_vtalrm", nullptr, SIGVTALRM},
    {"kill_prof", nullptr, SIGPROF},
    {"kill_xcpu", nullptr, SIGXCPU},
    {"kill_xfsz", nullptr, SIGXFSZ},
    {"kill_abrt", nullptr, SIGABRT},
    {"kill_trap", nullptr, SIGTRAP},
    {"kill_sys", nullptr, SIGSYS},
#ifdef __linux__
    {"kill_io", nullptr, SIGIO},
    {"kill_pwr", nullptr, SIGPWR},
#endif
    {"kill_rtmin", nullptr, SIGRTMIN},
    {"kill_rtmax", nullptr, SIGRTMAX},
    {"ctrl_c_after_ctrl_z_fg", "\x03", SIGINT, true},
    {"kill_term_after_ctrl_z_fg", nullptr, SIGTERM, true},
};

INSTANTIATE_TEST_SUITE_P(Pty, Fine, testing::ValuesIn(segnali_di_fine),
                         [](const testing::TestParamInfo<Segnale>& i) { return std::string(i.param.nome); });

struct Arresto {
    const char* nome;
    const char* byte;  // Ctrl-Z typed, or nullptr for SIGSTOP sent with kill
    int volte = 1;     // stops and resumes in the one wait
    // How it is resumed: SIGCONT sent with kill, or as a shell does it: the
    // terminal taken back while the job is stopped, then `fg`.
    bool con_fg = false;
    const char* tasto = "2";  // the key that ends the wait after the last resume
    int non_prima_di_ms = 0;  // the key cannot end the wait sooner than this
    std::vector<int> ignorati = {};  // signals ignored at start
};

class Sospensione : public testing::TestWithParam<Arresto> {};

// Stopped during the start key wait and continued: while stopped the
// terminal is as before (Ctrl-Z: put back by the program; SIGSTOP, which
// cannot be caught: put back by the shell, as shells do); once continued the
// program is in key-wait mode again, each time, and a key moves on unseen.
TEST_P(Sospensione, StopsRestoredAndResumesTheWait) {
    const Arresto& a = GetParam();
    Avvio avvio;
    avvio.ignorati = a.ignorati;
    Partita p(avvio);
    ASSERT_TRUE(p.avviata());
    ASSERT_TRUE(p.aspetta(prompt));
    ASSERT_TRUE(p.aspetta_modo_tasto());
    for (int volta = 1; volta <= a.volte; ++volta) {
        SCOPED_TRACE(testing::Message() << "stop " << volta);
        if (a.byte) {
            p.batti(a.byte);
        } else {
            ASSERT_EQ(kill(p.pid(), SIGSTOP), 0);
        }
        int st = p.stato();
        ASSERT_TRUE(st != -1 && WIFSTOPPED(st)) << "the program did not stop";
        if (a.con_fg) p.alla_shell(riprendi_terminale);
        if (a.byte) {
            EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni()));
        } else {
            ASSERT_TRUE(p.imposta(p.prima()));
        }

        if (a.con_fg) {
            p.alla_shell(in_primo_piano_cmd);
        } else {
            ASSERT_EQ(kill(p.pid(), SIGCONT), 0);
        }
        st = p.stato();
        ASSERT_TRUE(st != -1 && WIFCONTINUED(st)) << "status " << st;
        ASSERT_TRUE(p.aspetta_modo_tasto()) << "echo or canonical mode still on after SIGCONT";
    }

    size_t da = p.uscita().size();
    p.batti(a.tasto);
    if (a.non_prima_di_ms) {
        p.osserva(a.non_prima_di_ms);
        EXPECT_EQ(p.uscita().size(), da) << "the wait ended before the rest of a key could come";
    }
    ASSERT_TRUE(p.aspetta(blocco_ascii(1)));
    EXPECT_EQ(p.uscita().substr(da), blocco_ascii(1)) << "the key was echoed";
    p.batti("1\n");
    EXPECT_TRUE(p.aspetta(blocco_ascii(2)));
}

INSTANTIATE_TEST_SUITE_P(Pty, Sospensione,
                         testing::Values(Arresto{"ctrl_z", "\x1a"}, Arresto{"sigstop", nullptr},
                                         Arresto{"ctrl_z_twice_fg", "\x1a", 2, true},
                                         Arresto{"sigstop_twice_fg", nullptr, 2, true},
                                         // A bare Esc waits its 200 ms for the rest of a key.
                                         Arresto{"ctrl_z_fg_bare_esc", "\x1a", 1, true, "\x1b", 150},
                                         // Ignored or not, SIGCONT continues a stopped process.
                                         Arresto{"ctrl_z_fg_sigcont_ignored", "\x1a", 1, true, "2", 0, {SIGCONT}},
                                         Arresto{"sigstop_fg_sigcont_ignored", nullptr, 1, true, "2", 0, {SIGCONT}}),
                         [](const testing::TestParamInfo<Arresto>& i) { return std::string(i.param.nome); });

// ===========================================================================
// Jobs: the background, stops, and signals meanwhile
// ===========================================================================

// The next state change that is not a resume: a SIGCONT sent with a signal
// may be reported before the end it leads to.
int fine_o_arresto(Partita& p, int ms = attesa_ms) {
    int st;
    do st = p.stato(ms);
    while (st != -1 && WIFCONTINUED(st));
    return st;
}

// `telequiz &`, then `fg`: in the background it stops before it touches the
// terminal; in the foreground the first wait waits for a key, and the
// replies are read with the settings from before, echoed and editable.
TEST(Lavoro, StartedInTheBackgroundThenFg) {
    Avvio a;
    a.sfondo = true;
    Partita p(a);
    ASSERT_TRUE(p.avviata());
    int st = p.stato();
    ASSERT_TRUE(st != -1 && WIFSTOPPED(st)) << "did not stop in the background";
    EXPECT_EQ(WSTOPSIG(st), SIGTTOU);
    EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni())) << "settings changed from the background";
    ASSERT_TRUE(p.aspetta(prompt));

    p.alla_shell(in_primo_piano_cmd);
    st = p.stato();
    ASSERT_TRUE(st != -1 && WIFCONTINUED(st)) << "status " << st;
    ASSERT_TRUE(p.aspetta_modo_tasto());
    p.osserva(silenzio_ms);
    EXPECT_EQ(p.uscita().find(blocco_ascii(1)), std::string::npos) << "the first wait was skipped";

    p.batti("2");
    ASSERT_TRUE(p.aspetta(blocco_ascii(1)));
    EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni()));
    p.batti("3\x7f" "1\n");  // a Backspace mends the reply
    EXPECT_TRUE(p.aspetta("3\b \b1\r\n" + blocco_ascii(2))) << "the reply was not echoed and edited";

    p.batti("\x03");
    st = fine_o_arresto(p);
    ASSERT_TRUE(st != -1 && WIFSIGNALED(st)) << "status " << st;
    EXPECT_EQ(WTERMSIG(st), SIGINT);
    EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni()));
}

// The same with SIGCONT ignored from the start: the first wait still waits
// once in the foreground.
TEST(Lavoro, StartedInTheBackgroundWithSigcontIgnoredThenFg) {
    Avvio a;
    a.sfondo = true;
    a.ignorati = {SIGCONT};
    Partita p(a);
    ASSERT_TRUE(p.avviata());
    int st = p.stato();
    ASSERT_TRUE(st != -1 && WIFSTOPPED(st)) << "did not stop in the background";
    ASSERT_TRUE(p.aspetta(prompt));
    p.alla_shell(in_primo_piano_cmd);
    st = p.stato();
    ASSERT_TRUE(st != -1 && WIFCONTINUED(st)) << "status " << st;
    ASSERT_TRUE(p.aspetta_modo_tasto());
    p.osserva(silenzio_ms);
    EXPECT_EQ(p.uscita().find(blocco_ascii(1)), std::string::npos) << "the first wait was skipped";
    p.batti("2");
    ASSERT_TRUE(p.aspetta(blocco_ascii(1)));
    int ignorato = ignora(p.pid(), SIGCONT);
    if (ignorato >= 0) {
        EXPECT_EQ(ignorato, 1) << "SIGCONT not ignored again once the wait is over";
    }
}

// Started in the background with SIGTTOU ignored, the program cannot be
// stopped until it is in the foreground, so it does not wait; it leaves the
// settings of the shell in the foreground as they are, all of them, and with
// replies piped in it runs to its end.
TEST(Lavoro, BackgroundWithSigttouIgnoredNeverWaits) {
    Avvio a;
    a.sfondo = true;
    a.ignorati = {SIGTTOU};
    a.con_risposte = true;
    a.risposte = leggi_file(tutte_giuste);
    ASSERT_FALSE(a.risposte.empty()) << tutte_giuste;
    Partita p(a);
    ASSERT_TRUE(p.avviata());
    int st = fine_o_arresto(p);
    ASSERT_NE(st, -1) << "the program waited";
    ASSERT_TRUE(WIFEXITED(st)) << "status " << st;
    EXPECT_EQ(WEXITSTATUS(st), 0);
    EXPECT_TRUE(p.aspetta(cento));
    EXPECT_TRUE(stesse_in_tutto(p.prima(), p.impostazioni()));
}

enum class ComeFermo { ctrl_z, sigstop, sfondo };

struct Uccisione {
    const char* nome;
    ComeFermo come;
    int segnale;
    // What lets a stopped process take the signal: SIGCONT right after it,
    // as `kill` in bash and `timeout` send, or `fg` later, after a `kill`
    // that sends none (dash's).
    char poi;
};
constexpr char sigcont = 'c';

class Fermo : public testing::TestWithParam<Uccisione> {};

// Stopped (Ctrl-Z or SIGSTOP, then the shell takes the terminal back, or a
// job stopped in the background), an ending signal ends the program once it
// runs again, and the terminal settings stay those of whoever owns the
// terminal.
TEST_P(Fermo, AnEndingSignalEndsItWhileStopped) {
    const Uccisione& u = GetParam();
    Avvio a;
    a.sfondo = u.come == ComeFermo::sfondo;
    Partita p(a);
    ASSERT_TRUE(p.avviata());
    if (u.come != ComeFermo::sfondo) {
        ASSERT_TRUE(p.aspetta(prompt));
        ASSERT_TRUE(p.aspetta_modo_tasto());
        if (u.come == ComeFermo::ctrl_z) p.batti("\x1a");
        else ASSERT_EQ(kill(p.pid(), SIGSTOP), 0);
    }
    int st = p.stato();
    ASSERT_TRUE(st != -1 && WIFSTOPPED(st)) << "did not stop";
    p.alla_shell(riprendi_terminale);
    // The shell puts back its settings, as shells do after a stop.
    ASSERT_TRUE(p.imposta(p.prima()));
    p.osserva(50);

    ASSERT_EQ(kill(p.pid(), u.segnale), 0);
    if (u.poi == sigcont) {
        ASSERT_EQ(kill(p.pid(), SIGCONT), 0);
    } else {
        p.osserva(50);
        p.alla_shell(u.poi);
    }
    st = fine_o_arresto(p);
    ASSERT_NE(st, -1) << "the program did not end";
    ASSERT_TRUE(WIFSIGNALED(st)) << "status " << st;
    EXPECT_EQ(WTERMSIG(st), u.segnale);
    EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni()));
}

INSTANTIATE_TEST_SUITE_P(Pty, Fermo,
                         testing::Values(Uccisione{"ctrl_z_term", ComeFermo::ctrl_z, SIGTERM, sigcont},
                                         Uccisione{"ctrl_z_hup", ComeFermo::ctrl_z, SIGHUP, sigcont},
                                         Uccisione{"ctrl_z_int", ComeFermo::ctrl_z, SIGINT, sigcont},
                                         Uccisione{"ctrl_z_quit", ComeFermo::ctrl_z, SIGQUIT, sigcont},
                                         Uccisione{"ctrl_z_term_then_fg", ComeFermo::ctrl_z, SIGTERM,
                                                   in_primo_piano_cmd},
                                         Uccisione{"sigstop_term", ComeFermo::sigstop, SIGTERM, sigcont},
                                         Uccisione{"sigstop_hup_then_fg", ComeFermo::sigstop, SIGHUP,
                                                   in_primo_piano_cmd},
                                         Uccisione{"background_term", ComeFermo::sfondo, SIGTERM, sigcont},
                                         Uccisione{"background_hup", ComeFermo::sfondo, SIGHUP, sigcont},
                                         Uccisione{"background_int", ComeFermo::sfondo, SIGINT, sigcont},
                                         Uccisione{"background_quit", ComeFermo::sfondo, SIGQUIT, sigcont},
                                         Uccisione{"background_term_then_fg", ComeFermo::sfondo, SIGTERM,
                                                   in_primo_piano_cmd}),
                         [](const testing::TestParamInfo<Uccisione>& i) { return std::string(i.param.nome); });

// `timeout 2 telequiz` in a script: timeout runs the program in a process
// group of its own, in the background, so it stops at the first wait; the
// SIGTERM and SIGCONT that timeout sends after 2 s end it, and timeout's
// status 124 is the script's.
TEST(Lavoro, TimeoutInAScriptEndsWith124) {
    if (access("/bin/dash", X_OK) != 0) GTEST_SKIP() << "no /bin/dash";
    Avvio a;
    a.argv = {"/bin/dash", "-c", std::string("timeout 2 ") + TELEQUIZ};
    a.ambiente = {"PATH=/usr/bin:/bin"};
    Partita p(a);
    ASSERT_TRUE(p.avviata());
    int st = fine_o_arresto(p, 2000 + attesa_ms);
    ASSERT_NE(st, -1) << "still running";
    ASSERT_TRUE(WIFEXITED(st)) << "status " << st;
    EXPECT_EQ(WEXITSTATUS(st), 124);
    EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni()));
}

struct Perdita {
    const char* nome;
    std::vector<int> ignorati;
    bool riattacca;  // the terminal hung up; otherwise taken back by the shell, and a key typed
};

class TerminalePerso : public testing::TestWithParam<Perdita> {};

// The terminal lost during a wait after Ctrl-Z and fg: hung up (its window
// closed) under nohup, where reading it gives nothing more; or taken back
// by the shell with SIGTTIN and SIGTTOU ignored, where reading it from the
// background fails with EIO. The key wait and the reply reader give up on it
// instead of trying it for ever, and the run ends, with status 0.
TEST_P(TerminalePerso, TheRunEnds) {
    Avvio a;
    a.ignorati = GetParam().ignorati;
    Partita p(a);
    ASSERT_TRUE(p.avviata());
    ASSERT_TRUE(p.aspetta(prompt));
    ASSERT_TRUE(p.aspetta_modo_tasto());
    ASSERT_TRUE(ferma_e_riprendi(p));
    if (GetParam().riattacca) {
        p.riattacca();
    } else {
        p.alla_shell(riprendi_terminale);
        for (int i = 0; i < attesa_ms / 10 && p.primo_piano() == p.pid(); ++i) p.osserva(10);
        ASSERT_NE(p.primo_piano(), p.pid()) << "the shell did not take the terminal back";
        p.batti("x");
    }
    int st = fine_o_arresto(p);
    ASSERT_NE(st, -1) << "still running without its terminal";
    ASSERT_TRUE(WIFEXITED(st)) << "status " << st;
    EXPECT_EQ(WEXITSTATUS(st), 0);
}

INSTANTIATE_TEST_SUITE_P(Pty, TerminalePerso,
                         testing::Values(Perdita{"hang_up_under_nohup", {SIGHUP}, true},
                                         Perdita{"taken_back_read_fails", {SIGTTIN, SIGTTOU}, false}),
                         [](const testing::TestParamInfo<Perdita>& i) { return std::string(i.param.nome); });

// Signals ignored when the program starts (nohup; `&` in a script) stay
// ignored at a key wait; ending signals that are not still end it.
TEST(Lavoro, SignalsIgnoredAtStartStayIgnored) {
    Avvio a;
    a.ignorati = {SIGHUP, SIGINT, SIGQUIT};
    Partita p(a);
    ASSERT_TRUE(p.avviata());
    ASSERT_TRUE(p.aspetta(prompt));
    ASSERT_TRUE(p.aspetta_modo_tasto());
    for (int s : a.ignorati) ASSERT_EQ(kill(p.pid(), s), 0);
    p.osserva(silenzio_ms);
    EXPECT_EQ(p.stato(0), -1) << "died of an ignored signal";
    EXPECT_TRUE(modo_tasto(p.impostazioni())) << "the wait was left";

    ASSERT_EQ(kill(p.pid(), SIGTERM), 0);
    int st = p.stato();
    ASSERT_TRUE(st != -1 && WIFSIGNALED(st)) << "status " << st;
    EXPECT_EQ(WTERMSIG(st), SIGTERM);
    EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni()));
}

// ===========================================================================
// Keys typed ahead, and replies from elsewhere
// ===========================================================================

// The start key, all 33 replies and the last key in one write, as a paste:
// the replies are taken one line at a time, and the key after the last one
// is left for the last wait.
TEST(Anticipo, AWholeQuizInOneBurst) {
    std::string risposte = leggi_file(tutte_giuste);
    ASSERT_FALSE(risposte.empty()) << tutte_giuste;
    Partita p(80, 24, "C.UTF-8");
    ASSERT_TRUE(p.avviata());
    ASSERT_TRUE(p.aspetta(prompt));
    ASSERT_TRUE(p.aspetta_modo_tasto());
    p.batti("x" + risposte + " ");
    int st = p.stato();
    ASSERT_NE(st, -1) << "the last key did not end the run";
    ASSERT_TRUE(WIFEXITED(st)) << "status " << st;
    EXPECT_EQ(WEXITSTATUS(st), 0);
    EXPECT_TRUE(p.aspetta(cento));
    EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni()));
}

// A key typed before the program runs is the first wait's key.
TEST(Anticipo, AKeyTypedBeforeTheStart) {
    Avvio a;
    a.battuto_prima = "x";
    Partita p(a);
    ASSERT_TRUE(p.avviata());
    ASSERT_TRUE(p.aspetta(prompt));
    ASSERT_TRUE(p.aspetta(blocco_ascii(1))) << "the early key did not end the first wait";
    p.batti("1\n");
    EXPECT_TRUE(p.aspetta(blocco_ascii(2)));
}

// Replies piped in while the player sits at the terminal: the key waits
// read the terminal, never standard input, and the last one still waits
// once standard input has ended.
TEST(Anticipo, RepliesPipedInKeysFromTheTerminal) {
    Avvio a;
    a.con_risposte = true;
    a.risposte = leggi_file(tutte_giuste);
    ASSERT_FALSE(a.risposte.empty()) << tutte_giuste;
    Partita p(a);
    ASSERT_TRUE(p.avviata());
    ASSERT_TRUE(p.aspetta(prompt));
    ASSERT_TRUE(p.aspetta_modo_tasto());
    p.osserva(silenzio_ms);
    EXPECT_EQ(p.uscita().find(blocco_ascii(1)), std::string::npos) << "the first wait did not wait";

    p.batti("x");
    ASSERT_TRUE(p.aspetta(cento));
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "no last key wait";
    p.osserva(silenzio_ms);
    EXPECT_EQ(p.stato(0), -1) << "the last wait did not wait";
    p.batti("x");
    int st = p.stato();
    ASSERT_TRUE(st != -1 && WIFEXITED(st)) << "status " << st;
    EXPECT_EQ(WEXITSTATUS(st), 0);
    EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni()));
}

// Ctrl-Z and fg at the start key wait, the start key, a right reply, then
// Ctrl-Z and fg at the next reply: Ctrl-D at the start of the line still
// ends the replies, so the 32 questions left pass as skipped (1 point to
// start, 3 for the reply, 1 for each skipped), and the last key wait waits.
TEST(Anticipo, CtrlDAtAReplyAfterStopsEndsTheReplies) {
    std::string risposte = leggi_file(tutte_giuste);
    std::string prima_risposta = risposte.substr(0, risposte.find('\n') + 1);
    ASSERT_EQ(prima_risposta.size(), 2u) << tutte_giuste;
    Partita p(80, 24, "C");
    ASSERT_TRUE(p.avviata());
    ASSERT_TRUE(p.aspetta(prompt));
    ASSERT_TRUE(p.aspetta_modo_tasto());
    ASSERT_TRUE(ferma_e_riprendi(p));
    p.batti("x");
    ASSERT_TRUE(aspetta_blocco(p, 1));
    p.batti(prima_risposta);
    ASSERT_TRUE(aspetta_blocco(p, 2));

    p.batti("\x1a");
    int st = p.stato();
    ASSERT_TRUE(st != -1 && WIFSTOPPED(st)) << "Ctrl-Z at a reply did not stop it";
    p.alla_shell(riprendi_terminale);
    p.alla_shell(in_primo_piano_cmd);
    st = p.stato();
    ASSERT_TRUE(st != -1 && WIFCONTINUED(st)) << "status " << st;
    p.batti("\x04");
    ASSERT_TRUE(p.aspetta("Hai totalizzato 36 punti su 100")) << "Ctrl-D did not end the replies";
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "no last key wait";
    p.osserva(silenzio_ms);
    EXPECT_EQ(p.stato(0), -1) << "the last wait did not wait";
    p.batti("x");
    st = p.stato();
    ASSERT_TRUE(st != -1 && WIFEXITED(st)) << "status " << st;
    EXPECT_EQ(WEXITSTATUS(st), 0);
    EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni()));
}

struct Chiusura {
    const char* nome;
    std::vector<int> chiusi;
};

class Chiuso : public testing::TestWithParam<Chiusura> {};

// Started with standard input or standard error closed (<&-, 2>&-): the key
// waits still wait on the terminal, which the program opens on a descriptor
// of its own, so the closed ones stay closed while it waits. The replies then
// end at once (standard input closed) or with Ctrl-D, every question passes
// as skipped (34 points, as for tutte-saltate.txt), and the last wait waits.
TEST_P(Chiuso, KeyWaitsOnTheTerminalAboveTheStandardThree) {
    Avvio a;
    a.chiusi = GetParam().chiusi;
    Partita p(a);
    ASSERT_TRUE(p.avviata());
    auto restano_chiusi = [&](const char* dove) {
        for (int fd : a.chiusi) {
            int aperto = descrittore_aperto(p.pid(), fd);
            if (aperto >= 0) {
                EXPECT_EQ(aperto, 0) << "descriptor " << fd << " open at " << dove;
            }
        }
    };
    ASSERT_TRUE(p.aspetta(prompt));
    ASSERT_TRUE(p.aspetta_modo_tasto());
    restano_chiusi("the first wait");
    p.osserva(silenzio_ms);
    EXPECT_EQ(p.uscita().find(blocco_ascii(1)), std::string::npos) << "the first wait did not wait";
    p.batti("x");
    ASSERT_TRUE(aspetta_blocco(p, 1));
    bool ingresso_chiuso = std::find(a.chiusi.begin(), a.chiusi.end(), STDIN_FILENO) != a.chiusi.end();
    if (!ingresso_chiuso) p.batti("\x04");
    ASSERT_TRUE(p.aspetta("Hai totalizzato 34 punti su 100"));
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "no last key wait";
    restano_chiusi("the last wait");
    p.osserva(silenzio_ms);
    EXPECT_EQ(p.stato(0), -1) << "the last wait did not wait";
    p.batti("x");
    int st = p.stato();
    ASSERT_TRUE(st != -1 && WIFEXITED(st)) << "status " << st;
    EXPECT_EQ(WEXITSTATUS(st), 0);
    EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni()));
}

INSTANTIATE_TEST_SUITE_P(Pty, Chiuso,
                         testing::Values(Chiusura{"stdin", {STDIN_FILENO}}, Chiusura{"stderr", {STDERR_FILENO}},
                                         Chiusura{"stdin_and_stderr", {STDIN_FILENO, STDERR_FILENO}}),
                         [](const testing::TestParamInfo<Chiusura>& i) { return std::string(i.param.nome); });

// ===========================================================================
// A whole quiz and the result box
// ===========================================================================

// A terminal's screen as xterm shows what is written to it: each character
// takes one cell (a UTF-8 sequence when `utf8`, otherwise each byte); a
// character written in the last column leaves the cursor there with a wrap
// pending, and the next character wraps first, while CR and LF drop the
// pending wrap; past the last row the screen scrolls. The program writes no
// other controls. Every row ever shown is kept, the rows scrolled off too.
class Vista {
public:
    Vista(int colonne, int righe, bool utf8) : colonne_(colonne), righe_(righe), utf8_(utf8) {
        for (int i = 0; i < righe; ++i) nuova_riga();
    }

    void scrivi(const std::string& byte) {
        for (size_t i = 0; i < byte.size();) {
            unsigned char c = static_cast<unsigned char>(byte[i]);
            if (c == '\r' || c == '\n') {
                if (c == '\r') x_ = 0;
                else scendi();
                a_capo_ = false;
                ++i;
                continue;
            }
            if (c < 0x20 || c == 0x7F) {
                ++i;
                continue;
            }
            size_t n = 1;
            if (utf8_ && c >= 0xC0) n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            while (n > 1 && i + n > byte.size()) --n;
            if (a_capo_) {
                continuata_[y_] = true;
                x_ = 0;
                scendi();
                a_capo_ = false;
            }
            celle_[y_][static_cast<size_t>(x_)] = byte.substr(i, n);
            i += n;
            if (x_ == colonne_ - 1) a_capo_ = true;
            else ++x_;
        }
    }

    // A new window size, as xterm takes it: rows keep their cells up to the
    // new width, and nothing is wrapped again.
    void ridimensiona(int colonne, int righe) {
        for (auto& r : celle_) r.resize(static_cast<size_t>(colonne));
        colonne_ = colonne;
        righe_ = righe;
        if (x_ >= colonne) x_ = colonne - 1;
        while (celle_.size() < static_cast<size_t>(righe)) nuova_riga();
    }

    // Every row so far, as text, the screen's rows last.
    std::vector<std::string> storia() const {
        std::vector<std::string> t;
        for (const auto& r : celle_) {
            std::string riga;
            for (const auto& cella : r) riga += cella.empty() ? " " : cella;
            t.push_back(riga.substr(0, riga.find_last_not_of(' ') + 1));
        }
        return t;
    }

    // The rows on the screen now.
    std::vector<std::string> schermo() const {
        std::vector<std::string> t = storia();
        return std::vector<std::string>(t.end() - righe_, t.end());
    }

    // Rows that the terminal's own wrap continued on the next row.
    size_t continuate() const {
        size_t n = 0;
        for (bool c : continuata_) n += c;
        return n;
    }

private:
    void nuova_riga() {
        celle_.emplace_back(static_cast<size_t>(colonne_));
        continuata_.push_back(false);
    }

    void scendi() {
        if (++y_ == celle_.size()) nuova_riga();
    }

    int colonne_, righe_;
    bool utf8_;
    std::vector<std::vector<std::string>> celle_;
    std::vector<bool> continuata_;
    size_t y_ = 0;
    int x_ = 0;
    bool a_capo_ = false;
};

// The screen of a terminal of `colonne` x `righe` after `byte` were written
// to it, row by row, each row as wide as the terminal.
std::vector<std::string> schermo(const std::string& byte, int colonne, int righe, bool utf8) {
    Vista v(colonne, righe, utf8);
    v.scrivi(byte);
    return v.schermo();
}

// The nine characters as a terminal of each character set receives them:
// UTF-8; Latin-1, which has è and ù but no box lines, so these become
// one-column ASCII stand-ins.
struct Caratteri {
    bool utf8;
    std::string angoli[4];  // top left, top right, bottom left, bottom right
    std::string orizzontale, verticale, e_grave, u_grave;
};
const Caratteri in_utf8 = {true, {"╔", "╗", "╚", "╝"}, "═", "║", "è", "ù"};
const Caratteri in_latin1 = {false, {"+", "+", "+", "+"}, "=", "|", "\xE8", "\xF9"};
const Caratteri in_ascii = {false, {"+", "+", "+", "+"}, "=", "|", "e", "u"};

struct Terminale {
    const char* nome;
    int colonne;
    int righe;
    const char* locale;
    const Caratteri* caratteri;
    const char* primo_tasto;  // typed in one write with the first reply
    bool iutf8 = true;        // the terminal says it shows UTF-8
    const char* variabile = nullptr;  // one more environment variable, NAME=value
};

class Risultato : public testing::TestWithParam<Terminale> {};

// A whole quiz: the start key typed together with the first reply, then 21
// right and 12 wrong replies in all, the last line "1 3" holding a reply
// typed ahead. The result box stands as a box on the screen, each row ending
// with a line end on a terminal of 80 columns or more, the typed-ahead text
// does not end the last key wait, a new key does, with status 0 and the
// terminal as before.
TEST_P(Risultato, BoxOnSevenLinesAndTheLastKeyWait) {
    const Terminale& term = GetParam();
    const Caratteri& c = *term.caratteri;
    Avvio a;
    a.colonne = term.colonne;
    a.righe = term.righe;
    a.locale = term.locale;
    a.iutf8 = term.iutf8;
    if (term.variabile) a.ambiente.push_back(term.variabile);
    Partita p(a);
    ASSERT_TRUE(p.avviata());
    ASSERT_TRUE(p.aspetta(prompt));
    ASSERT_TRUE(p.aspetta_modo_tasto());

    ASSERT_NE(domanda(numero_domande).giusta, 1) << "the last reply, 1, is meant to be wrong";
    for (int i = 1; i <= numero_domande; ++i) {
        int giusta = domanda(i).giusta;
        std::string riga = i == numero_domande ? "1 3\n" : std::to_string(i <= 21 ? giusta : giusta % 3 + 1) + "\n";
        if (i == 1) {
            // A key and a reply typed in one go: the key is one character
            // of the terminal's set, and takes nothing of the reply.
            p.batti(term.primo_tasto + riga);
            ASSERT_TRUE(aspetta_blocco(p, 1));
            continue;
        }
        ASSERT_TRUE(aspetta_blocco(p, i)) << "question " << i;
        p.batti(riga);
    }

    auto ripeti = [](const std::string& s, int n) {
        std::string t;
        for (int i = 0; i < n; ++i) t += s;
        return t;
    };
    const std::string& lato = c.verticale;
    const std::string uno = " Non c'", due = " male, anche se potresti impegnarti di pi";
    const std::vector<std::string> box = {
        c.angoli[0] + ripeti(c.orizzontale, 78) + c.angoli[1],
        lato + std::string(78, ' ') + lato,
        lato + " Hai totalizzato 64 punti su 100" + std::string(46, ' ') + lato,
        lato + std::string(78, ' ') + lato,
        lato + uno + c.e_grave + due + c.u_grave + "!" + std::string(78 - uno.size() - due.size() - 3, ' ') +
            lato,
        lato + std::string(78, ' ') + lato,
        c.angoli[2] + ripeti(c.orizzontale, 78) + c.angoli[3],
    };

    ASSERT_TRUE(p.aspetta(box.back() + ripeti("\r\n", 17))) << "no result box";
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "no last key wait";
    p.osserva(silenzio_ms);
    EXPECT_EQ(p.stato(0), -1) << "the typed-ahead \" 3\" ended the last key wait";

    std::string scritto;
    for (const std::string& riga : box) scritto += (scritto.empty() ? "" : "\r\n") + riga;
    EXPECT_NE(p.uscita().find(scritto), std::string::npos) << "the box's bytes, a line end after each row";

    std::vector<std::string> righe = schermo(p.uscita(), term.colonne, term.righe, c.utf8);
    size_t k = 0;
    while (k < righe.size() && righe[k].compare(0, box[0].size(), box[0]) != 0) ++k;
    ASSERT_LE(k + box.size(), righe.size()) << "no top row of the box on the screen";
    for (size_t j = 0; j < box.size(); ++j) EXPECT_EQ(righe[k + j], box[j]) << "box row " << j + 1;

    if (&c == &in_ascii) {
        const std::string& u = p.uscita();
        EXPECT_EQ(std::find_if(u.begin(), u.end(), [](char b) { return b & 0x80; }), u.end())
            << "a byte above 0x7F went to a terminal not known to show it";
    }

    p.batti(" ");
    int st = p.stato();
    ASSERT_NE(st, -1) << "a key did not end the last wait";
    ASSERT_TRUE(WIFEXITED(st)) << "status " << st;
    EXPECT_EQ(WEXITSTATUS(st), 0);
    EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni()));
}

// The C locale on a terminal is taken for UTF-8 where the terminal's IUTF8
// flag says it shows it, as terminals today do; without the flag it gets
// ASCII, and its keys are still read as UTF-8, so a UTF-8 è typed with the
// first reply takes nothing of it. In a window of GNU screen the flag is
// screen's copy of its own terminal's, and does not count. The Latin-1 locale need not be
// installed: its name says its character set.
INSTANTIATE_TEST_SUITE_P(Pty, Risultato,
                         testing::Values(Terminale{"80x24_C", 80, 24, "C", &in_utf8, "x"},
                                         Terminale{"80x24_UTF8", 80, 24, "C.UTF-8", &in_utf8, "\xC3\xA8"},
                                         Terminale{"80x24_UTF8_euro", 80, 24, "C.UTF-8", &in_utf8, "\xE2\x82\xAC"},
                                         Terminale{"80x24_UTF8_replacement_char", 80, 24, "C.UTF-8", &in_utf8,
                                                   "\xEF\xBF\xBD"},
                                         Terminale{"80x24_UTF8_above_bmp", 80, 24, "C.UTF-8", &in_utf8,
                                                   "\xF0\x9F\x98\x80"},
                                         Terminale{"80x24_UTF8_last_code_point", 80, 24, "C.UTF-8", &in_utf8,
                                                   "\xF4\x8F\xBF\xBF"},
                                         Terminale{"120x40_C", 120, 40, "C", &in_utf8, "\x1b[A"},
                                         Terminale{"120x40_UTF8", 120, 40, "C.UTF-8", &in_utf8, "x"},
                                         Terminale{"80x24_Latin1", 80, 24, "it_IT.ISO-8859-1", &in_latin1, "\xE8"},
                                         Terminale{"80x24_C_no_IUTF8", 80, 24, "C", &in_ascii, "\xC3\xA8", false},
                                         Terminale{"80x24_C_in_screen", 80, 24, "C", &in_ascii, "x", true,
                                                   "STY=1234.pts-0.host"},
                                         Terminale{"80x24_UTF8_in_screen", 80, 24, "C.UTF-8", &in_utf8, "x", true,
                                                   "STY=1234.pts-0.host"}),
                         [](const testing::TestParamInfo<Terminale>& i) { return std::string(i.param.nome); });

// ===========================================================================
// Windows of every size
// ===========================================================================

// The characters of a UTF-8 text, each a cell of the screen.
size_t celle(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// What the player reads in some rows: their words in order, and an empty
// line for each empty row, whatever the width the text was laid out for. A
// word broken over two rows shows as two.
std::vector<std::string> parole(const std::vector<std::string>& righe) {
    std::vector<std::string> t;
    for (const std::string& r : righe) {
        std::istringstream in(r);
        size_t prima = t.size();
        for (std::string w; in >> w;) t.push_back(w);
        if (t.size() == prima) t.push_back("(empty line)");
    }
    return t;
}

// The lines of a file's text up to the first `fino`.
std::vector<std::string> righe_fino(const std::string& testo, const std::string& fino) {
    std::istringstream in(testo.substr(0, testo.find(fino)));
    std::vector<std::string> r;
    for (std::string riga; std::getline(in, riga);) r.push_back(riga);
    return r;
}

// A reply script of tests/risposte, one reply a line, and the score its
// hand-written table gives it.
struct Copione {
    std::vector<std::string> risposte;
    int punti = -1;
};

Copione copione(const std::string& nome) {
    Copione c;
    std::ifstream f(std::string(TELEQUIZ_RISPOSTE) + "/" + nome);
    for (std::string r; std::getline(f, r);) c.risposte.push_back(r);
    std::ifstream t(std::string(TELEQUIZ_RISPOSTE) + "/punteggi.tsv");
    for (std::string riga; std::getline(t, riga);) {
        if (riga.compare(0, nome.size() + 1, nome + "\t") == 0) c.punti = std::stoi(riga.substr(nome.size() + 1));
    }
    return c;
}

// The box on the screen: its rows from the top border to the bottom one,
// in the history of rows, and where its top is.
struct Scatola {
    std::vector<std::string> righe;
    size_t cima = std::string::npos;  // row of the history
};

Scatola trova_scatola(const std::vector<std::string>& storia, const std::string& angolo_su,
                      const std::string& angolo_giu) {
    Scatola s;
    for (size_t k = 0; k < storia.size(); ++k) {
        if (s.cima == std::string::npos && storia[k].compare(0, angolo_su.size(), angolo_su) == 0) s.cima = k;
        if (s.cima == std::string::npos) continue;
        s.righe.push_back(storia[k]);
        if (storia[k].compare(0, angolo_giu.size(), angolo_giu) == 0) break;
    }
    return s;
}

// The texts between the box's blank rows, each one's rows joined.
std::vector<std::string> testi_scatola(const std::vector<std::string>& righe, const std::string& lato) {
    std::vector<std::string> gruppi;
    bool vuota = true;
    for (size_t k = 1; k + 1 < righe.size(); ++k) {
        std::string r = righe[k];
        if (r.size() < 2 * lato.size()) continue;
        r = r.substr(lato.size(), r.size() - 2 * lato.size());
        size_t a = r.find_first_not_of(' ');
        if (a == std::string::npos) {
            vuota = true;
            continue;
        }
        r = r.substr(a, r.find_last_not_of(' ') + 1 - a);
        if (vuota) gruppi.push_back(r);
        else gruppi.back() += " " + r;
        vuota = false;
    }
    return gruppi;
}

const std::string saltate_utf8 = leggi_file(TELEQUIZ_DATI "/saltate.utf8");

struct Misura {
    const char* nome;
    int colonne;
    int righe;
    int colonne_box;  // the result box's width
};

class Finestra : public testing::TestWithParam<Misura> {};

// A whole quiz with the replies of a script, typed one at a time, on a
// window of every size: what the player reads is the introduction and the
// questions of a file, word by word with its empty lines and no other, each
// row ending where the text or the filter ends it, never cut by the
// terminal's wrap; the box as wide as the window (80 where it is wider),
// every row with both borders, its texts whole; its top on the screen at
// the last key wait.
TEST_P(Finestra, EveryScreenFitsTheWindow) {
    const Misura& m = GetParam();
    const Copione c = copione("punti-60.txt");
    ASSERT_EQ(c.risposte.size(), static_cast<size_t>(numero_domande));
    ASSERT_EQ(c.punti, 60);
    ASSERT_FALSE(saltate_utf8.empty());
    Partita p(m.colonne, m.righe, "C.UTF-8");
    ASSERT_TRUE(p.avviata());
    ASSERT_TRUE(p.aspetta("iniziare)\r\n\r\n"));
    ASSERT_TRUE(p.aspetta_modo_tasto());
    p.batti("x");
    for (int i = 1; i <= numero_domande; ++i) {
        // The last option's text: whatever rows it takes, its last word ends
        // the block.
        const std::string opzione = domanda(i).opzioni[2];
        ASSERT_TRUE(p.aspetta(opzione.substr(opzione.rfind(' ') + 1) + "\r\n")) << "question " << i;
        p.batti(c.risposte[static_cast<size_t>(i - 1)] + "\n");
    }
    ASSERT_TRUE(p.aspetta("\xE2\x95\x9D")) << "no result box";
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "no last key wait";
    p.osserva(silenzio_ms);

    Vista v(m.colonne, m.righe, true);
    v.scrivi(p.uscita());
    const std::vector<std::string> storia = v.storia();
    const Scatola box = trova_scatola(storia, "\u2554", "\u255a");
    ASSERT_NE(box.cima, std::string::npos) << "no top border";

    // The replies' echo is the terminal's, on rows of its own.
    std::vector<std::string> lette;
    for (size_t k = 0; k < box.cima; ++k) {
        if (storia[k].size() != 1 || storia[k][0] < '0' || storia[k][0] > '3') lette.push_back(storia[k]);
    }
    EXPECT_EQ(parole(lette), parole(righe_fino(saltate_utf8, "\u2554")));
    EXPECT_EQ(v.continuate(), 0u) << "a row was continued by the terminal's wrap";

    ASSERT_GE(box.righe.size(), 7u);
    for (size_t k = 0; k < box.righe.size(); ++k) {
        const std::string& r = box.righe[k];
        EXPECT_EQ(celle(r), static_cast<size_t>(m.colonne_box)) << "box row " << k + 1 << ": " << r;
        if (k > 0 && k + 1 < box.righe.size()) {
            EXPECT_EQ(r.compare(0, 3, "\u2551"), 0) << "box row " << k + 1 << ": " << r;
            EXPECT_EQ(r.compare(r.size() - 3, 3, "\u2551"), 0) << "box row " << k + 1 << ": " << r;
        }
    }
    EXPECT_EQ(box.righe.back(), "\u255a" + [&] {
        std::string t;
        for (int i = 0; i < m.colonne_box - 2; ++i) t += "\u2550";
        return t;
    }() + "\u255d");
    EXPECT_EQ(testi_scatola(box.righe, "\u2551"),
              (std::vector<std::string>{"Hai totalizzato 60 punti su 100",
                                        "Non c'\u00e8 male, anche se potresti impegnarti di pi\u00f9!"}));
    const std::vector<std::string> visibili = v.schermo();
    EXPECT_NE(std::find(visibili.begin(), visibili.end(), box.righe.front()), visibili.end())
        << "the box's top border is off the screen at the last key wait";

    p.batti(" ");
    int st = p.stato();
    ASSERT_TRUE(st != -1 && WIFEXITED(st)) << "status " << st;
    EXPECT_EQ(WEXITSTATUS(st), 0);
    EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni()));
}

INSTANTIATE_TEST_SUITE_P(Pty, Finestra,
                         testing::Values(Misura{"40x24", 40, 24, 40}, Misura{"60x24", 60, 24, 60},
                                         Misura{"79x24", 79, 24, 79}, Misura{"80x20", 80, 20, 80},
                                         Misura{"30x16", 30, 16, 30}, Misura{"20x24", 20, 24, 20},
                                         Misura{"120x40", 120, 40, 80}),
                         [](const testing::TestParamInfo<Misura>& i) { return std::string(i.param.nome); });

// The window narrowed from 100 to 60 columns just before the last reply: the
// box is drawn for 60, and each of its rows ends with a line end, so that it
// stays a box when the window is widened again.
TEST(Ridimensionata, BoxDrawnForTheWindowAsItIsThen) {
    Partita p(100, 24, "C.UTF-8");
    ASSERT_TRUE(p.avviata());
    ASSERT_TRUE(p.aspetta(prompt));
    ASSERT_TRUE(p.aspetta_modo_tasto());
    p.batti("x");
    for (int i = 1; i <= numero_domande; ++i) {
        ASSERT_TRUE(aspetta_blocco(p, i)) << "question " << i;
        if (i == numero_domande) {
            ASSERT_TRUE(p.ridimensiona(60, 24));
        }
        p.batti("0\n");
    }
    ASSERT_TRUE(p.aspetta("\xE2\x95\x9D")) << "no result box";
    ASSERT_TRUE(p.aspetta_modo_tasto());
    const std::string uscita = p.uscita();
    const std::string box = uscita.substr(uscita.find("\u2554"));
    for (int larghezza : {60, 100}) {
        SCOPED_TRACE(larghezza);
        Vista v(larghezza, 24, true);
        v.scrivi(box);
        const Scatola s = trova_scatola(v.storia(), "\u2554", "\u255a");
        ASSERT_GE(s.righe.size(), 7u);
        for (const std::string& r : s.righe) EXPECT_EQ(celle(r), 60u) << r;
        EXPECT_EQ(testi_scatola(s.righe, "\u2551"),
                  (std::vector<std::string>{"Hai totalizzato 34 punti su 100",
                                            "Se non le hai saltate tutte fai abbastanza pena!"}));
    }
    p.batti(" ");
    int st = p.stato();
    ASSERT_TRUE(st != -1 && WIFEXITED(st)) << "status " << st;
}

}  // namespace
