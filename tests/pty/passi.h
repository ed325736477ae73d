// The steps that many of the pseudo-terminal tests take, so that a test
// reads as the few steps that differ.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/aiuti.h"
#include "tests/pty/partita.h"

namespace pty {

// Test parameters show by their name.
template <typename T>
auto operator<<(std::ostream& os, const T& t) -> decltype(t.nome, os) {
    return os << t.nome;
}

// The name of each case of a parameterised suite: its `nome`.
struct PerNome {
    template <typename T>
    std::string operator()(const testing::TestParamInfo<T>& i) const {
        return i.param.nome;
    }
};

// The end of the start prompt, whole on a window of any width.
extern const std::string prompt;

// A reply script of tests/risposte and its row of the hand-written table.
aiuti::Copione copione(const std::string& nome);

// The path of a reply script of tests/risposte.
std::string percorso_risposte(const std::string& nome);

// The score's line in the result box for the reply script `nome`, with the
// score its row of the table gives it.
std::string riga_punteggio(const std::string& nome);

// Question i's block as the terminal receives it, for the ASCII-only
// questions 1 and 2.
std::string blocco_ascii(int i);

// Waits for the end of question i's block: its title, then its last option.
bool aspetta_blocco(Partita& p, int i);

// Whether the player saw the reply to question i as `testo`: the row under
// the question's last option, the first time the question was shown,
// holds `testo` and nothing else, and the screen met no control it does
// not know (a report echoed as it came would be one). For questions whose
// last option fits on a row of the window.
testing::AssertionResult risposta_vista(const Partita& p, int i, const std::string& testo);

// Whether `uscita`, the output on a UTF-8 terminal `colonne` wide of a run
// that played the replies `risposte` (one a question, in order), is the
// bytes `file` the program writes to a file, their line ends made CR LF by
// the terminal, but for the echo of each reply, drawn after its question's
// last option: there the player must see a row holding the reply and
// nothing else, the cursor at the start of the next. Says where the first
// difference is. For questions whose last option fits on a row.
testing::AssertionResult come_un_file(const std::string& uscita, const std::string& file,
                                      const std::vector<std::string>& risposte, int colonne);

// Started, shown the start prompt, and waiting for the key, having asked
// the terminal how it draws characters where the run expects the sonda
// (Avvio::sonda), each within `ms`.
testing::AssertionResult al_primo_tasto(Partita& p, int ms = attesa_ms);

// How a run ends, read as the next state change that is not a resume (see
// fine_o_arresto) within ms. When it is another, each says which.

// Ends killed by signal sig.
testing::AssertionResult muore_di(Partita& p, int sig, int ms = attesa_ms);

// Ends with exit status `codice`.
testing::AssertionResult esce_con(Partita& p, int codice, int ms = attesa_ms);

// Ends within `ms` with exit status 0, with the terminal's settings as they
// were before the run, having written no control but line ends and, where
// the run expects the sonda (Avvio::sonda), its two cursor position
// requests.
testing::AssertionResult finisce_bene(Partita& p, int ms = attesa_ms);

// A status of Partita::stato in words: "exited with status 0", "killed by
// signal 2 (Interrupt)", "stopped by signal 20 (Stopped)", "continued", or
// "no state change in the time waited" for -1.
std::string descrivi_stato(int st);

// In key-wait mode, and still there a while later: the wait waits.
testing::AssertionResult resta_in_attesa(Partita& p);

// Ctrl-Z typed, then, as a shell does, the terminal taken back and given
// again with `fg`: the program has stopped and runs again.
testing::AssertionResult ferma_e_riprendi(Partita& p);

// The shell's `fg` for a stopped program whose terminal it took back: the
// program runs again.
testing::AssertionResult riprendi_con_fg(Partita& p);

// The tests' clock, and the milliseconds since `t` on it.
using orologio = std::chrono::steady_clock;
long long ms_da(orologio::time_point t);

// The next state change that is not a resume, or -1 when none comes in ms:
// a SIGCONT sent with a signal may be reported before the end it leads to.
int fine_o_arresto(Partita& p, int ms = attesa_ms);

// Whether process pid has descriptor fd open, as /proc shows it: -1 where
// there is no /proc to look at.
int descrittore_aperto(pid_t pid, int fd);

// How many descriptors process pid holds open, or -1 where there is no /proc
// to look at.
int descrittori_aperti(pid_t pid);

// A signal mask of /proc/PID/status ("SigCgt", "SigIgn", "SigBlk", ...):
// bit sig-1 for signal sig. False where there is no /proc to look at.
bool maschera(pid_t pid, const std::string& campo, unsigned long long& bit);

// The signal settings of process pid are those it started with: no signal
// caught (exec leaves no handler, and the program has one only while it
// waits for a key) and none blocked, as the harness starts it. SIGSEGV and
// the other signals of a faulting instruction do not count: a sanitized
// build catches them all along. Where there is no /proc to look at, nothing
// can be said.
testing::AssertionResult segnali_come_all_avvio(pid_t pid);

// Whether process pid ignores signal sig, as /proc shows it: -1 where there
// is no /proc to look at.
int ignora(pid_t pid, int sig);

// The environment that has the program run with a fault of the system
// (tests/pty/guasti.cpp names them): the library of faults preloaded, and
// the fault named. Empty where there is no such library (it is built on
// Linux only): the caller skips the test.
std::vector<std::string> con_guasto(const std::string& guasto);

// The processor time process pid has used so far, in clock ticks, as /proc
// shows it: -1 where there is no /proc to look at.
long long tempo_cpu(pid_t pid);

}  // namespace pty
