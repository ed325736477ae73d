// Signals and jobs on a real terminal: the signals that end the program
// during a key wait, stops and resumes, the background, and the terminal
// lost or never the program's to stop on.
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/tasto.h"
#include "quiz/domande.h"
#include "tests/aiuti.h"
#include "tests/pty/passi.h"

namespace pty {
namespace {

using pty::operator<<;  // found for the parameters when gtest prints them

// ===========================================================================
// Replies, and what a player sees of them
// ===========================================================================

// Every question from `da` on skipped, the replies typed in one go.
std::string saltate_da(int da) {
    std::string tasti;
    for (int i = da; i <= numero_domande; ++i) tasti += "0\n";
    return tasti;
}

std::string tutte_saltate() { return saltate_da(1); }

// From a wait for a reply or the start key (`tasto`, typed first), every
// question skipped; then the box for their 34 points, as a terminal that
// draws the nine in `celle` cells shows it, the last key wait, and a good
// end.
testing::AssertionResult saltate_fino_alla_fine(Partita& p, const std::string& tasto, int celle) {
    p.batti(tasto + tutte_saltate());
    // 1 point to start and 1 for each skipped question: 34.
    if (!p.aspetta(aiuti::riquadro_di(34, 80, aiuti::in_celle(aiuti::in_utf8, celle, celle)).back()))
        return testing::AssertionFailure() << "no box for 34 points in " << celle << "-cell lines";
    if (!p.aspetta_modo_tasto()) return testing::AssertionFailure() << "no last key wait";
    p.batti(" ");
    return finisce_bene(p);
}

// Waits until the row the cursor is on shows `testo`, the cursor just
// after it, as a reply line being typed shows it.
bool aspetta_al_cursore(Partita& p, const std::string& testo) {
    for (const auto inizio = orologio::now(); ms_da(inizio) < attesa_ms; p.raccogli(10)) {
        const auto [colonna, riga] = p.vista().cursore();
        if (p.vista().schermo().at(static_cast<size_t>(riga)) == testo &&
            colonna == static_cast<int>(testo.size()))
            return true;
    }
    return false;
}

// Question i's right reply, as the answer key's script has it.
std::string giusta(int i) { return copione("tutte-giuste.txt").risposte.at(static_cast<size_t>(i - 1)); }

// The row a player sees question i's reply on, the row after that of its
// last option, for the ASCII-only questions 1 and 2, whose rows fit an
// 80-column window: "" where that row is not there, or nothing follows it.
std::string risposta_mostrata(const Partita& p, int i) {
    const std::vector<std::string> storia = p.vista().storia();
    const std::string ultima = std::string("3) ") + domanda(i).opzioni[2];
    const auto riga = std::find(storia.rbegin(), storia.rend(), ultima);
    if (riga == storia.rend() || riga == storia.rbegin()) return "";
    return *riga.base();
}

// ===========================================================================
// Signals during the key wait
// ===========================================================================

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
    ASSERT_TRUE(al_primo_tasto(p));
    if (GetParam().dopo_fg) {
        ASSERT_TRUE(ferma_e_riprendi(p));
        ASSERT_TRUE(p.aspetta_modo_tasto()) << "fg did not bring back key-wait mode";
    }
    if (GetParam().byte) {
        p.batti(GetParam().byte);
    } else {
        ASSERT_EQ(kill(p.pid(), GetParam().numero), 0);
    }
    EXPECT_TRUE(muore_di(p, GetParam().numero));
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

INSTANTIATE_TEST_SUITE_P(Pty, Fine, testing::ValuesIn(segnali_di_fine), PerNome());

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
    // While it is stopped, the shell changes the settings and does not put
    // them back before `fg` (dash leaves them as it last had them); the job
    // is continued in the background first (`bg`), where it stops again on
    // the terminal, and only then `fg`.
    bool sfondo_con_altre = false;
};

class Sospensione : public testing::TestWithParam<Arresto> {};

// Settings a shell may leave on the terminal, unlike those found when the
// wait began: echo off, as `stty -echo` typed at it leaves them, and another
// VTIME. Line editing stays on, so they are not key-wait mode, and the test
// can see when the program has set that mode again.
termios della_shell(termios t) {
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    t.c_cc[VTIME] = 3;
    return t;
}

// Stopped during the start key wait and continued: while stopped the
// terminal is as before (Ctrl-Z: put back by the program; SIGSTOP, which
// cannot be caught: put back by the shell, as bash does); once continued
// the program is in key-wait mode again, each time, and a key moves on
// unseen. The reply after it is read in key-wait mode too, with the echo
// the player's settings from the start of the run call for, whatever the
// shell left on the terminal meanwhile: the program draws it, and a
// Backspace mends it. The run ends with the settings as they were before
// it. The terminal never answers the sonda, so that a Ctrl-Z, which
// throws away what the terminal holds, never cuts a report short and
// leaves its ESC to be taken for a key (the stops amid the reports are
// RispostePerStrada's); the first Ctrl-Z waits out the second after the
// sonda for them.
TEST_P(Sospensione, StopsRestoredAndResumesTheWait) {
    const Arresto& a = GetParam();
    Avvio avvio;
    avvio.ignorati = a.ignorati;
    Partita p(avvio);
    ASSERT_TRUE(al_primo_tasto(p));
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
        }
        if (a.sfondo_con_altre) {
            ASSERT_TRUE(p.imposta(della_shell(p.prima())));
            ASSERT_EQ(kill(p.pid(), SIGCONT), 0);
            st = fine_o_arresto(p);
            ASSERT_TRUE(st != -1 && WIFSTOPPED(st)) << "continued in the background, it did not stop";
            // It stops on setting key-wait mode again; or, where SIGSTOP
            // came between seeing a byte (the sonda's reports come at once)
            // and reading it, on that read, which a job in the background
            // cannot make either.
            EXPECT_TRUE(WSTOPSIG(st) == SIGTTOU || WSTOPSIG(st) == SIGTTIN)
                << "stopped by " << WSTOPSIG(st);
        } else if (!a.byte) {
            ASSERT_TRUE(p.imposta(p.prima()));
        }

        if (a.con_fg) {
            p.alla_shell(in_primo_piano_cmd);
        } else {
            ASSERT_EQ(kill(p.pid(), SIGCONT), 0);
        }
        st = p.stato();
        ASSERT_TRUE(st != -1 && WIFCONTINUED(st)) << "not continued: " << descrivi_stato(st);
        ASSERT_TRUE(p.aspetta_modo_tasto()) << "echo or canonical mode still on after SIGCONT";
    }

    size_t da = p.uscita().size();
    p.batti(a.tasto);
    if (a.non_prima_di_ms) {
        p.raccogli(a.non_prima_di_ms);
        EXPECT_EQ(p.uscita().size(), da) << "the wait ended before the rest of a key could come";
    }
    ASSERT_TRUE(p.aspetta(blocco_ascii(1)));
    EXPECT_EQ(p.uscita().substr(da), blocco_ascii(1)) << "the key was echoed";
    EXPECT_TRUE(modo_tasto(p.impostazioni())) << "no key-wait mode at the reply";
    // A wrong digit rubbed out, then the right one.
    const std::string sbagliata = giusta(1) == "3" ? "2" : "3";
    p.batti(sbagliata + "\x7f" + giusta(1) + "\n");
    ASSERT_TRUE(aspetta_blocco(p, 2));
    EXPECT_EQ(risposta_mostrata(p, 1), giusta(1)) << "the reply was not echoed and edited";
    // 1 point to start, 3 for question 1 and 1 for each of the 32 skipped: 36.
    p.batti(saltate_da(2));
    EXPECT_TRUE(p.aspetta(aiuti::riga_punteggio(36))) << "the reply did not count as mended";
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "no last key wait";
    p.batti(" ");
    EXPECT_TRUE(finisce_bene(p));
}

INSTANTIATE_TEST_SUITE_P(Pty, Sospensione,
                         testing::Values(Arresto{"ctrl_z", "\x1a"}, Arresto{"sigstop", nullptr},
                                         Arresto{"ctrl_z_twice_fg", "\x1a", 2, true},
                                         Arresto{"sigstop_twice_fg", nullptr, 2, true},
                                         // A bare Esc waits its 200 ms for the rest of a key.
                                         Arresto{"ctrl_z_fg_bare_esc", "\x1a", 1, true, "\x1b", 150},
                                         // Ignored or not, SIGCONT continues a stopped process.
                                         Arresto{"ctrl_z_fg_sigcont_ignored", "\x1a", 1, true, "2", 0, {SIGCONT}},
                                         Arresto{"sigstop_fg_sigcont_ignored", nullptr, 1, true, "2", 0, {SIGCONT}},
                                         Arresto{"sigstop_shell_settings_bg_fg", nullptr, 1, true, "2", 0, {}, true},
                                         Arresto{"ctrl_z_shell_settings_bg_fg", "\x1a", 1, true, "2", 0, {}, true}),
                         PerNome());

// ===========================================================================
// Jobs: the background, stops, and signals meanwhile
// ===========================================================================

// Started in the background: stopped by SIGTTOU at the first key wait, the
// terminal untouched, the prompt shown; then brought to the foreground, the
// wait takes the terminal and waits for its key.
testing::AssertionResult dallo_sfondo_in_primo_piano(Partita& p) {
    if (!p.avviata()) return testing::AssertionFailure() << "not started";
    int st = p.stato();
    if (st == -1 || !WIFSTOPPED(st)) return testing::AssertionFailure() << "did not stop in the background";
    if (WSTOPSIG(st) != SIGTTOU) return testing::AssertionFailure() << "stopped by signal " << WSTOPSIG(st);
    if (!stesse_impostazioni(p.prima(), p.impostazioni()))
        return testing::AssertionFailure() << "settings changed from the background";
    if (!p.aspetta(prompt)) return testing::AssertionFailure() << "no prompt";
    p.alla_shell(in_primo_piano_cmd);
    st = p.stato();
    if (st == -1 || !WIFCONTINUED(st)) return testing::AssertionFailure() << "not continued: " << descrivi_stato(st);
    if (!p.aspetta_modo_tasto()) return testing::AssertionFailure() << "the wait did not take the terminal";
    p.raccogli(silenzio_ms);
    if (p.uscita().find(blocco_ascii(1)) != std::string::npos)
        return testing::AssertionFailure() << "the first wait was skipped";
    return testing::AssertionSuccess();
}

// `telequiz &`, then `fg`: in the background it stops before it touches the
// terminal; in the foreground the first wait waits for a key, and the
// replies are read in key-wait mode, echoed and editable.
TEST(Lavoro, StartedInTheBackgroundThenFg) {
    Avvio a;
    a.sfondo = true;
    Partita p(a);
    ASSERT_TRUE(dallo_sfondo_in_primo_piano(p));

    p.batti("2");
    ASSERT_TRUE(p.aspetta(blocco_ascii(1)));
    EXPECT_TRUE(modo_tasto(p.impostazioni())) << "no key-wait mode at the reply";
    p.batti("3\x7f" "1\n");  // a Backspace mends the reply
    ASSERT_TRUE(aspetta_blocco(p, 2));
    EXPECT_EQ(risposta_mostrata(p, 1), "1") << "the reply was not echoed and edited";

    p.batti("\x03");
    EXPECT_TRUE(muore_di(p, SIGINT));
    EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni()));
}

// Ctrl-Z at a reply, and at the shell's prompt the erase character made
// ^H, as `stty erase ^H` does; then `fg`. The settings the run found at
// its first key wait are the player's for all of it: they are those while
// stopped, key-wait mode comes back after `fg`, every reply counts, and
// the run ends with them put back, not with those the shell left, as it
// ends after any stop.
TEST(Lavoro, SettingsChangedWhileStoppedAreNotKept) {
    Partita p(Avvio{});
    ASSERT_TRUE(al_primo_tasto(p));
    p.batti("x");
    ASSERT_TRUE(aspetta_blocco(p, 1));
    p.batti("\x1a");
    int st = p.stato(console::sonda_ms + attesa_ms);
    ASSERT_TRUE(st != -1 && WIFSTOPPED(st)) << "Ctrl-Z did not stop it: " << descrivi_stato(st);
    p.alla_shell(riprendi_terminale);
    EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni())) << "stopped in other settings";
    termios cambiate = p.prima();
    cambiate.c_cc[VERASE] = '\b';
    ASSERT_TRUE(p.imposta(cambiate));
    ASSERT_TRUE(riprendi_con_fg(p));
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "fg did not bring back key-wait mode";
    EXPECT_TRUE(saltate_fino_alla_fine(p, "", 1));
}

// strace attached to a running process, writing the ioctl calls it makes to
// a file, until the process ends.
class Traccia {
public:
    explicit Traccia(pid_t pid) {
#ifdef TELEQUIZ_STRACE
        char nome[] = "/tmp/telequiz-strace.XXXXXX";
        const int fd = mkstemp(nome);
        char nome_errori[] = "/tmp/telequiz-strace-errori.XXXXXX";
        const int errori = mkstemp(nome_errori);
        if (fd < 0 || errori < 0) return;
        close(fd);
        file_ = nome;
        errori_ = nome_errori;
        strace_ = fork();
        if (strace_ == 0) {
            dup2(errori, STDERR_FILENO);
            const std::string chi = std::to_string(pid);
            execl(TELEQUIZ_STRACE, TELEQUIZ_STRACE, "-e", "trace=ioctl", "-o", file_.c_str(), "-p", chi.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(errori);
#else
        (void)pid;
#endif
    }

    ~Traccia() {
        if (strace_ > 0) {
            kill(strace_, SIGKILL);
            waitpid(strace_, nullptr, 0);
        }
        if (!file_.empty()) unlink(file_.c_str());
        if (!errori_.empty()) unlink(errori_.c_str());
    }

    Traccia(const Traccia&) = delete;
    Traccia& operator=(const Traccia&) = delete;

    // Waits until strace says it is attached; false when it gives up first.
    bool attaccata() {
        for (int i = 0; strace_ > 0 && i < attesa_ms / 10; ++i) {
            if (errori().find("attached") != std::string::npos) return true;
            if (waitpid(strace_, nullptr, WNOHANG) == strace_) strace_ = -1;
            usleep(10000);
        }
        return false;
    }

    // What strace said of itself.
    std::string errori() const { return aiuti::leggi_file(errori_); }

    // Once the process has ended and strace with it, what strace wrote.
    std::string chiamate() {
        for (int i = 0; strace_ > 0 && i < attesa_ms / 10; ++i) {
            if (waitpid(strace_, nullptr, WNOHANG) == strace_) {
                strace_ = -1;
                return aiuti::leggi_file(file_);
            }
            usleep(10000);
        }
        return "";
    }

private:
    pid_t strace_ = -1;
    std::string file_, errori_;
};

// Back in key-wait mode after `fg`, the wait stays there: the settings are
// changed once to enter key-wait mode and once to leave it when the key is
// whole, however the key's bytes come (here one a write), as strace counts
// the calls that change them; and none of them is echoed.
TEST(Lavoro, AfterFgTheModeIsSetOnce) {
#ifndef TELEQUIZ_STRACE
    GTEST_SKIP() << "no strace";
#endif
    Avvio a;
    a.sfondo = true;
    Partita p(a);
    ASSERT_TRUE(p.avviata());
    int st = p.stato();
    ASSERT_TRUE(st != -1 && WIFSTOPPED(st)) << "did not stop in the background";
    ASSERT_TRUE(p.aspetta(prompt));
    Traccia traccia(p.pid());
    if (!traccia.attaccata()) {
        // Where only a parent may trace its children (Yama's ptrace_scope 1).
        if (traccia.errori().find("Operation not permitted") != std::string::npos)
            GTEST_SKIP() << "strace may not attach here: " << traccia.errori();
        FAIL() << "strace did not attach: " << traccia.errori();
    }
    p.alla_shell(in_primo_piano_cmd);
    st = p.stato();
    ASSERT_TRUE(st != -1 && WIFCONTINUED(st)) << "not continued: status " << st;
    ASSERT_TRUE(p.aspetta_modo_tasto());
    // The question to the terminal follows key-wait mode: what comes after
    // it is the key's.
    ASSERT_TRUE(p.aspetta(sonda)) << "no question to the terminal";

    const size_t da = p.uscita().size();
    for (char c : std::string("\x1b[A")) {
        p.batti(std::string(1, c));
        p.raccogli(20);
    }
    ASSERT_TRUE(p.aspetta(blocco_ascii(1)));
    EXPECT_EQ(p.uscita().substr(da), blocco_ascii(1)) << "the key was echoed";
    p.batti("\x03");
    st = fine_o_arresto(p);
    ASSERT_TRUE(st != -1 && WIFSIGNALED(st)) << "status " << st;

    std::istringstream righe(traccia.chiamate());
    int cambi = 0;
    for (std::string riga; std::getline(righe, riga);) cambi += riga.find("TCSETS") != std::string::npos;
    EXPECT_EQ(cambi, 2) << "settings changes, as strace sees them";
}

// The same with SIGCONT ignored from the start: the first wait still waits
// once in the foreground, and a resume is heard all the same at a reply:
// Ctrl-Z there leaves the line on a row of its own, `fg` draws it again
// with what was typed of it, the cursor after it, and the reply counts.
TEST(Lavoro, StartedInTheBackgroundWithSigcontIgnoredThenFg) {
    Avvio a;
    a.sfondo = true;
    a.ignorati = {SIGCONT};
    a.risponde = Avvio::Risponde::subito;  // nothing owed to the sonda at the reply
    Partita p(a);
    ASSERT_TRUE(dallo_sfondo_in_primo_piano(p));
    p.batti("2");
    ASSERT_TRUE(aspetta_blocco(p, 1));
    p.batti(giusta(1));
    ASSERT_TRUE(aspetta_al_cursore(p, giusta(1))) << "the reply's digit not drawn";
    p.batti("\x1a");
    const int st = p.stato();
    ASSERT_TRUE(st != -1 && WIFSTOPPED(st)) << "Ctrl-Z did not stop it: " << descrivi_stato(st);
    EXPECT_TRUE(aspetta_al_cursore(p, "")) << "the line not left on a row of its own";
    p.alla_shell(riprendi_terminale);
    ASSERT_TRUE(riprendi_con_fg(p));
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "fg did not bring back key-wait mode";
    EXPECT_TRUE(aspetta_al_cursore(p, giusta(1))) << "the line not drawn again after fg";
    p.batti("\n" + saltate_da(2));
    // 1 point to start, 3 for question 1 and 1 for each of the 32 skipped: 36.
    EXPECT_TRUE(p.aspetta(aiuti::riga_punteggio(36))) << "the reply did not count";
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "no last key wait";
    p.batti(" ");
    EXPECT_TRUE(finisce_bene(p));
}

// Started in the background with SIGTTOU ignored, the program cannot be
// stopped until it is in the foreground, so it does not wait; it leaves the
// settings of the shell in the foreground as they are, all of them, and with
// replies piped in it runs to its end.
TEST(Lavoro, BackgroundWithSigttouIgnoredNeverWaits) {
    const std::string tutte_giuste = percorso_risposte("tutte-giuste.txt");
    Avvio a;
    a.sfondo = true;
    a.ignorati = {SIGTTOU};
    a.con_risposte = true;
    a.risposte = aiuti::leggi_file(tutte_giuste);
    ASSERT_FALSE(a.risposte.empty()) << tutte_giuste;
    Partita p(a);
    ASSERT_TRUE(p.avviata());
    ASSERT_TRUE(esce_con(p, 0)) << "the program waited, or did not run to its end";
    EXPECT_TRUE(p.aspetta(riga_punteggio("tutte-giuste.txt")));
    EXPECT_TRUE(stesse_in_tutto(p.prima(), p.impostazioni()));
}

// Key-wait mode made from the settings `t`: no line editing, no echo, no
// Ctrl-V or Ctrl-O (IEXTEN), Ctrl-S and Ctrl-Q keys (IXON off), a byte at a
// time with no timer; all else, the signal keys too, as in `t`.
termios tasto_da(termios t) {
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return t;
}

// Started in the background with SIGTTOU ignored, the first key wait
// cannot stop until the terminal is its own, so it gives up; here `fg`
// comes at that very moment, once the SIGTTOU that stopped nothing is sent
// and the program's signals are held off again (a fault of the system
// stops the program there). The wait gives up all the same, having
// changed nothing: the player's settings, never saved by it, are not its
// to put back. The reply is then read in key-wait mode made from the
// player's settings, and the run ends with them as they were.
TEST(Lavoro, FgAsTheFirstWaitGivesUpInTheBackgroundChangesNothing) {
    Avvio a;
    a.sfondo = true;
    a.ignorati = {SIGTTOU};
    a.ambiente = con_guasto("fermo_dopo_sigttou");
    if (a.ambiente.empty()) GTEST_SKIP() << "no library of faults to preload here";
    a.sonda = false;  // the start key wait, which sends it, gave up
    Partita p(a);
    ASSERT_TRUE(p.avviata());
    int st = p.stato();
    ASSERT_TRUE(st != -1 && WIFSTOPPED(st) && WSTOPSIG(st) == SIGSTOP)
        << "not stopped just after the SIGTTOU: " << descrivi_stato(st);
    EXPECT_TRUE(stesse_in_tutto(p.prima(), p.impostazioni())) << "settings changed from the background";
    ASSERT_TRUE(riprendi_con_fg(p));
    ASSERT_TRUE(aspetta_blocco(p, 1)) << "the start key wait did not give up, the settings: "
                                      << stesse_in_tutto(p.prima(), p.impostazioni()).message();
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "no key-wait mode at the reply";
    EXPECT_TRUE(stesse_impostazioni(tasto_da(p.prima()), p.impostazioni()))
        << "key-wait mode not made from the player's settings";
    EXPECT_TRUE(saltate_fino_alla_fine(p, "", 1));
}

// Started as the session leader of its terminal, with no shell, as
// `xterm -e telequiz` starts it: its process group is orphaned, and the
// kernel throws away the stop that Ctrl-Z asks for. The wait goes on: in
// key-wait mode again at once, so the next key moves on unseen, with no
// Enter, and the reply after it is the program's to echo.
TEST(Lavoro, CtrlZStopsNoSessionLeader) {
    Avvio a;
    a.capo_sessione = true;
    Partita p(a);
    ASSERT_TRUE(al_primo_tasto(p));
    p.batti("\x1a");
    p.raccogli(silenzio_ms);
    EXPECT_EQ(p.stato(0), -1) << "Ctrl-Z stopped or ended the session leader";
    EXPECT_TRUE(modo_tasto(p.impostazioni())) << "not in key-wait mode again after Ctrl-Z";
    size_t da = p.uscita().size();
    p.batti("2");
    ASSERT_TRUE(p.aspetta(blocco_ascii(1))) << "the key did not end the wait";
    EXPECT_EQ(p.uscita().substr(da), blocco_ascii(1)) << "the key was echoed";
    EXPECT_TRUE(modo_tasto(p.impostazioni())) << "no key-wait mode at the reply";
    p.batti("1\n");
    ASSERT_TRUE(aspetta_blocco(p, 2));
    EXPECT_EQ(risposta_mostrata(p, 1), "1") << "the reply was not echoed";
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
    // Continued in the background first (`bg`), where it stops again on
    // the terminal before the signal comes; meanwhile the shell, which holds
    // the terminal, has changed a setting of its own (erase ^H, as
    // `stty erase ^H` at its prompt leaves it), which is no business of the
    // program's.
    bool bg = false;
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
        ASSERT_TRUE(al_primo_tasto(p));
        if (u.come == ComeFermo::ctrl_z) p.batti("\x1a");
        else ASSERT_EQ(kill(p.pid(), SIGSTOP), 0);
    }
    int st = p.stato();
    ASSERT_TRUE(st != -1 && WIFSTOPPED(st)) << "did not stop";
    p.alla_shell(riprendi_terminale);
    // The shell puts back its settings, as shells do after a stop.
    termios della_shell = p.prima();
    if (u.bg) della_shell.c_cc[VERASE] = '\b';
    ASSERT_TRUE(p.imposta(della_shell));
    p.raccogli(50);
    if (u.bg) {
        ASSERT_EQ(kill(p.pid(), SIGCONT), 0);
        st = fine_o_arresto(p);
        ASSERT_TRUE(st != -1 && WIFSTOPPED(st)) << "continued in the background, it did not stop: "
                                                << descrivi_stato(st);
        EXPECT_TRUE(WSTOPSIG(st) == SIGTTOU || WSTOPSIG(st) == SIGTTIN) << "stopped by " << WSTOPSIG(st);
    }

    ASSERT_EQ(kill(p.pid(), u.segnale), 0);
    if (u.poi == sigcont) {
        ASSERT_EQ(kill(p.pid(), SIGCONT), 0);
    } else {
        p.raccogli(50);
        p.alla_shell(u.poi);
    }
    EXPECT_TRUE(muore_di(p, u.segnale));
    EXPECT_TRUE(stesse_impostazioni(della_shell, p.impostazioni()));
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
                                         // Pending when `fg` continues it, stopped again after
                                         // `bg`: SIGSTOP left key-wait mode on, and the settings
                                         // the wait began with would undo the shell's erase.
                                         Uccisione{"sigstop_bg_int_then_fg", ComeFermo::sigstop, SIGINT,
                                                   in_primo_piano_cmd, true},
                                         Uccisione{"sigstop_bg_term", ComeFermo::sigstop, SIGTERM, sigcont, true},
                                         Uccisione{"ctrl_z_bg_int_then_fg", ComeFermo::ctrl_z, SIGINT,
                                                   in_primo_piano_cmd, true},
                                         Uccisione{"background_term", ComeFermo::sfondo, SIGTERM, sigcont},
                                         Uccisione{"background_hup", ComeFermo::sfondo, SIGHUP, sigcont},
                                         Uccisione{"background_int", ComeFermo::sfondo, SIGINT, sigcont},
                                         Uccisione{"background_quit", ComeFermo::sfondo, SIGQUIT, sigcont},
                                         Uccisione{"background_term_then_fg", ComeFermo::sfondo, SIGTERM,
                                                   in_primo_piano_cmd}),
                         PerNome());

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
    EXPECT_TRUE(esce_con(p, 124, 2000 + attesa_ms));
    EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni()));
}

// ===========================================================================
// Stops just after a key, and while the reports are on their way
// ===========================================================================

// A stop that comes just after the start key, typed (Ctrl-Z, which also
// throws away what the terminal holds unread) or sent with kill, at any
// moment of the key's reading: the program stops, whether the key was read
// or thrown away first, and is never left waiting on a key that is gone
// while the stop is held off; and it stops with the terminal as it was,
// whether the wait put it back for the stop or had put it back at its end.
// Each way is tried at many delays, at the first wait and at the same wait
// once stopped with Ctrl-Z and continued with `fg`, where its signals are
// set up for the second time; no question to the terminal comes into it.
TEST(Lavoro, AStopJustAfterAKeyStops) {
    for (bool dopo_fg : {false, true}) {
        SCOPED_TRACE(dopo_fg ? "after Ctrl-Z and fg" : "at the first wait");
        for (bool ctrl_z : {true, false}) {
            SCOPED_TRACE(ctrl_z ? "Ctrl-Z" : "kill -TSTP");
            for (int ritardo_us = 0; ritardo_us < 200; ritardo_us += 5) {
                SCOPED_TRACE(testing::Message() << ritardo_us << " us after the key");
                Avvio a;
                a.term = "dumb";
                a.sonda = false;
                Partita p(a);
                ASSERT_TRUE(al_primo_tasto(p));
                if (dopo_fg) {
                    ASSERT_TRUE(ferma_e_riprendi(p));
                    ASSERT_TRUE(p.aspetta_modo_tasto()) << "fg did not bring back the start key wait";
                }
                p.batti("x");
                usleep(static_cast<useconds_t>(ritardo_us));
                if (ctrl_z) p.batti("\x1a");
                else ASSERT_EQ(kill(p.pid(), SIGTSTP), 0);
                const int st = p.stato();
                ASSERT_TRUE(st != -1 && WIFSTOPPED(st)) << "no stop: " << descrivi_stato(st);
                EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni())) << "stopped in other settings";
            }
        }
    }
}

// A terminal that answers late, as over a slow link: the reports to the
// question, held back until the test sends them.
Avvio in_ritardo() {
    Avvio a;
    a.locale = "C.UTF-8";
    a.larghe_ambigue = true;
    a.risponde = Avvio::Risponde::a_comando;
    return a;
}

struct InViaggio {
    const char* nome;
    int dopo_us;  // Ctrl-Z, after the question was seen
};

class RispostePerStrada : public testing::TestWithParam<InViaggio> {};

// Ctrl-Z at the start prompt while the reports to the question are on
// their way, with the program a job of an interactive dash: the stop waits
// for them, in key-wait mode, so that nothing of them is echoed or reaches
// the shell, which shows its prompt and nothing else; `fg` brings the quiz
// back to its start key, and it ends with the score of its replies, its box
// drawn for the two-cell lines the reports told of. Ctrl-Z comes a while
// after the question, or within its first milliseconds.
TEST_P(RispostePerStrada, CtrlZWhileTheReportsAreOnTheirWay) {
    if (access("/bin/dash", X_OK) != 0) GTEST_SKIP() << "no /bin/dash";
    Avvio a = in_ritardo();
    a.argv = {"/bin/dash", "-i"};
    a.ambiente = {"PATH=/usr/bin:/bin", "PS1=$ "};
    Partita p(a);
    ASSERT_TRUE(p.avviata());
    ASSERT_TRUE(p.aspetta("$ ")) << "no prompt from dash";
    p.batti(std::string(TELEQUIZ) + "\n");
    ASSERT_TRUE(p.aspetta(prompt + sonda)) << "no question to the terminal";
    usleep(static_cast<useconds_t>(GetParam().dopo_us));
    p.batti("\x1a");
    p.raccogli(100);
    EXPECT_EQ(p.uscita().find("$ ", p.uscita().rfind(sonda)), std::string::npos)
        << "stopped before the reports came";
    const size_t fermato = p.uscita().size();
    p.rispondi();
    ASSERT_TRUE(p.aspetta("Stopped")) << "Ctrl-Z did not stop the quiz";
    ASSERT_TRUE(p.aspetta("$ ")) << "no prompt after the stop";
    p.raccogli(silenzio_ms);
    // The shell names the stopped job by its command, the program's path,
    // which may hold any letter: it is left out of what is looked through.
    std::string alla_shell = p.uscita().substr(fermato);
    for (size_t i; (i = alla_shell.find(TELEQUIZ)) != std::string::npos;) {
        alla_shell.erase(i, std::strlen(TELEQUIZ));
    }
    EXPECT_EQ(alla_shell.find("not found"), std::string::npos) << alla_shell;
    EXPECT_EQ(alla_shell.find("^["), std::string::npos) << "a report echoed: " << alla_shell;
    EXPECT_EQ(alla_shell.find('R'), std::string::npos) << "a report echoed: " << alla_shell;

    p.batti("fg\n");
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "fg did not bring back the start key wait";
    p.batti("x" + tutte_saltate());
    // 1 point to start and 1 for each skipped question: 34.
    ASSERT_TRUE(p.aspetta(aiuti::riquadro_di(34, 80, aiuti::in_celle(aiuti::in_utf8, 2, 2)).back()))
        << "no box for two-cell lines";
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "no last key wait";
    p.batti(" ");
    ASSERT_TRUE(p.aspetta("$ ")) << "no prompt after the quiz";
    p.batti("exit\n");
    EXPECT_TRUE(esce_con(p, 0));
    EXPECT_EQ(p.richieste(), 2);
    EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni()));
}

INSTANTIATE_TEST_SUITE_P(Pty, RispostePerStrada,
                         testing::Values(InViaggio{"after_20_ms", 20000}, InViaggio{"after_2_ms", 2000},
                                         InViaggio{"after_1_ms", 1000}, InViaggio{"after_0_7_ms", 700},
                                         InViaggio{"after_0_5_ms", 500}, InViaggio{"after_0_3_ms", 300}),
                         PerNome());

// Ctrl-Z at the start prompt of a terminal whose reports never come: the
// stop waits for them up to 1 s after the question and no longer, measured
// from before the program starts; `fg` brings back the start key wait, and
// the quiz goes on to its end, laid out for one-cell characters.
TEST(Lavoro, CtrlZWhileTheReportsNeverCome) {
    Avvio a = in_ritardo();
    const auto avvio = orologio::now();
    Partita p(a);
    ASSERT_TRUE(al_primo_tasto(p));
    p.batti("\x1a");
    const int st = p.stato(console::sonda_ms + attesa_ms);
    ASSERT_TRUE(st != -1 && WIFSTOPPED(st)) << "no stop: " << descrivi_stato(st);
    EXPECT_GE(ms_da(avvio), console::sonda_ms) << "stopped before the reports' second was over";
    EXPECT_LT(ms_da(avvio), console::sonda_ms + attesa_ms);
    ASSERT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni())) << "stopped in key-wait mode";
    p.alla_shell(riprendi_terminale);
    ASSERT_TRUE(riprendi_con_fg(p));
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "fg did not bring back the start key wait";
    EXPECT_TRUE(saltate_fino_alla_fine(p, "x", 1));
}

// Ctrl-Z at question 1, once the 250 ms for the reports are over but
// within the second after the question, and the reports come meanwhile:
// the stop waits for them with echo off, so that they are neither echoed
// nor handed to the shell, and stops with the terminal as it was; after
// `fg` question 1 still waits for its reply, and every reply counts. The
// answers, late as they are, teach the cells of all drawn after them: the
// box is drawn for the two-cell lines they told of.
TEST(Lavoro, CtrlZAtAReplyWhileTheReportsAreOnTheirWay) {
    Partita p(in_ritardo());
    ASSERT_TRUE(al_primo_tasto(p));
    p.batti("x");
    ASSERT_TRUE(aspetta_blocco(p, 1));
    const size_t da = p.uscita().size();
    p.batti("\x1a");
    p.raccogli(50);
    EXPECT_EQ(p.stato(0), -1) << "stopped before the reports came";
    p.rispondi();
    int st = p.stato();
    ASSERT_TRUE(st != -1 && WIFSTOPPED(st)) << "no stop: " << descrivi_stato(st);
    EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni())) << "stopped with other settings";
    p.alla_shell(riprendi_terminale);
    p.raccogli(50);
    EXPECT_EQ(p.uscita().find("^[", da), std::string::npos) << "a report was echoed";
    ASSERT_TRUE(riprendi_con_fg(p));
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "fg did not bring back key-wait mode";
    EXPECT_TRUE(saltate_fino_alla_fine(p, "", 2));
}

// Ctrl-Z once the first report to the sonda has come and before the
// second: the stop waits for the second too, and comes once it is there;
// after `fg` the widths both told are those the box is drawn in.
TEST(Lavoro, CtrlZBetweenTheReports) {
    Partita p(in_ritardo());
    ASSERT_TRUE(al_primo_tasto(p));
    p.rispondi(p.dovute().find('R') + 1);
    p.raccogli(20);
    p.batti("\x1a");
    p.raccogli(100);
    EXPECT_EQ(p.stato(0), -1) << "stopped before the second report came";
    p.rispondi();
    const int st = p.stato();
    ASSERT_TRUE(st != -1 && WIFSTOPPED(st)) << "no stop: " << descrivi_stato(st);
    p.alla_shell(riprendi_terminale);
    ASSERT_TRUE(riprendi_con_fg(p));
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "fg did not bring back the start key wait";
    EXPECT_TRUE(saltate_fino_alla_fine(p, "x", 2));
}

// Ctrl-Z once the first report has come and the second has begun to, its
// rest never coming, as when the terminal throws away what it holds at the
// Ctrl-Z: the stop waits out the second after the sonda, and what came of
// the second report is thrown away with the stop, so that after `fg` the
// start key wait waits for a key of the player's. One answer teaches
// nothing: the box is drawn for one-cell lines.
TEST(Lavoro, CtrlZCuttingTheSecondReport) {
    Partita p(in_ritardo());
    ASSERT_TRUE(al_primo_tasto(p));
    // The first report, and ESC [ and a digit of the second.
    p.rispondi(p.dovute().find('R') + 4);
    p.raccogli(20);
    p.batti("\x1a");
    const int st = p.stato(console::sonda_ms + attesa_ms);
    ASSERT_TRUE(st != -1 && WIFSTOPPED(st)) << "no stop: " << descrivi_stato(st);
    p.alla_shell(riprendi_terminale);
    ASSERT_TRUE(riprendi_con_fg(p));
    ASSERT_TRUE(resta_in_attesa(p)) << "what came of the second report ended the start key wait";
    EXPECT_TRUE(saltate_fino_alla_fine(p, "x", 1));
}

// The rest of a quiz from question 1's line, its reply typed: Enter, each
// reply of `c` at its question, the score of the script `nome`, the last
// key, and the run's good end.
testing::AssertionResult dalla_seconda_alla_fine(Partita& p, const aiuti::Copione& c, const std::string& nome) {
    p.batti("\n");
    for (int i = 2; i <= numero_domande; ++i) {
        if (!aspetta_blocco(p, i)) return testing::AssertionFailure() << "no question " << i;
        p.batti(c.risposte[static_cast<size_t>(i - 1)] + "\n");
    }
    if (!p.aspetta(riga_punteggio(nome))) return testing::AssertionFailure() << "a reply was lost";
    if (!p.aspetta_modo_tasto()) return testing::AssertionFailure() << "no last key wait";
    p.batti(" ");
    return finisce_bene(p);
}

// At a reply once the second after the sonda is over, its reports never
// come, Ctrl-Z is caught all the same, as at any moment of the run: the
// line is left on a row of its own, the terminal has the player's settings
// while stopped, `fg` brings key-wait mode back and draws the line again,
// and every reply counts.
TEST(Lavoro, AtAReplyTheStopIsCaughtAfterTheSecondToo) {
    const aiuti::Copione c = copione("punti-79.txt");
    ASSERT_EQ(c.risposte.size(), static_cast<size_t>(numero_domande));
    Partita p(Avvio{});
    ASSERT_TRUE(al_primo_tasto(p));
    const auto chiesto = orologio::now();
    p.batti("x");
    ASSERT_TRUE(aspetta_blocco(p, 1));
    const std::string& prima = c.risposte[0];
    p.batti(prima);
    ASSERT_TRUE(aspetta_al_cursore(p, prima)) << "the reply's digit not drawn";
    while (ms_da(chiesto) <= console::sonda_ms) p.raccogli(10);
    p.batti("\x1a");
    const int st = p.stato();
    ASSERT_TRUE(st != -1 && WIFSTOPPED(st)) << "Ctrl-Z did not stop it: " << descrivi_stato(st);
    EXPECT_TRUE(stesse_in_tutto(p.prima(), p.impostazioni())) << "stopped in other settings";
    EXPECT_TRUE(aspetta_al_cursore(p, "")) << "the line not left on a row of its own";
    p.alla_shell(riprendi_terminale);
    ASSERT_TRUE(riprendi_con_fg(p));
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "fg did not bring back key-wait mode";
    EXPECT_TRUE(aspetta_al_cursore(p, prima)) << "the line not drawn again after fg";
    EXPECT_TRUE(dalla_seconda_alla_fine(p, c, "punti-79.txt"));
}

// SIGSTOP at a reply, which cannot be caught, the shell putting its
// settings back as bash does, then `fg`: the program sees it was continued,
// sets key-wait mode again and draws the line again, which whoever had the
// terminal meanwhile may have written over; every reply counts.
TEST(Lavoro, SigstopAtAReplyThenFgDrawsTheLineAgain) {
    const aiuti::Copione c = copione("punti-79.txt");
    ASSERT_EQ(c.risposte.size(), static_cast<size_t>(numero_domande));
    Partita p(Avvio{});
    ASSERT_TRUE(al_primo_tasto(p));
    p.batti("x");
    ASSERT_TRUE(aspetta_blocco(p, 1));
    const std::string& prima = c.risposte[0];
    p.batti(prima);
    ASSERT_TRUE(p.aspetta(prima)) << "the reply's digit not drawn";
    ASSERT_EQ(kill(p.pid(), SIGSTOP), 0);
    const int st = p.stato();
    ASSERT_TRUE(st != -1 && WIFSTOPPED(st)) << "SIGSTOP did not stop it: " << descrivi_stato(st);
    p.alla_shell(riprendi_terminale);
    ASSERT_TRUE(p.imposta(p.prima()));
    ASSERT_TRUE(riprendi_con_fg(p));
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "fg did not bring back key-wait mode";
    EXPECT_TRUE(p.aspetta(prima)) << "the line not drawn again after fg";
    EXPECT_TRUE(aspetta_al_cursore(p, prima)) << "the line not drawn again whole";
    EXPECT_TRUE(dalla_seconda_alla_fine(p, c, "punti-79.txt"));
}

// An Esc, then Ctrl-Z within its pause, on a terminal that answered the
// sonda at once: nothing is owed, and after `fg` the Esc is the start key,
// as it was pressed; no other key is needed.
TEST(Lavoro, AnEscBeforeCtrlZIsTheKeyAfterFg) {
    Avvio a;
    a.risponde = Avvio::Risponde::subito;
    Partita p(a);
    ASSERT_TRUE(al_primo_tasto(p));
    p.raccogli(50);
    p.batti("\x1b");
    p.raccogli(20);
    ASSERT_TRUE(ferma_e_riprendi(p));
    EXPECT_TRUE(aspetta_blocco(p, 1)) << "the Esc was thrown away with the stop";
}

// SIGSTOP while the bytes typed after the start key are read ahead, the
// terminal then taken back by the shell and the program continued in the
// background (`bg`): it stops again on the terminal, as a job in the
// background must. It stops on setting key-wait mode again (SIGTTOU) once
// it has noticed the SIGCONT; or, where SIGSTOP came between its look at
// the SIGCONTs let through and the read of a byte already seen, on that
// read (SIGTTIN), which a job in the background cannot make either. The
// SIGSTOP comes at some moment of the reading, tried ten times.
TEST(Lavoro, SigstopWhileBytesAreReadAheadThenBg) {
    const std::string molti = aiuti::ripeti("0\n", 1500);
    for (int volta = 1; volta <= 10; ++volta) {
        SCOPED_TRACE(volta);
        Partita p(Avvio{});
        ASSERT_TRUE(al_primo_tasto(p));
        p.batti("x" + molti);
        ASSERT_EQ(kill(p.pid(), SIGSTOP), 0);
        int st = p.stato();
        ASSERT_TRUE(st != -1 && WIFSTOPPED(st)) << "SIGSTOP did not stop it";
        p.alla_shell(riprendi_terminale);
        ASSERT_EQ(kill(p.pid(), SIGCONT), 0);
        st = fine_o_arresto(p);
        ASSERT_TRUE(st != -1 && WIFSTOPPED(st)) << "in the background it did not stop: " << descrivi_stato(st);
        EXPECT_TRUE(WSTOPSIG(st) == SIGTTOU || WSTOPSIG(st) == SIGTTIN) << "stopped by " << WSTOPSIG(st);
    }
}

// With SIGTTOU ignored (`trap '' TTOU` in the shell), Ctrl-Z at the start
// key wait, then `bg`: in the background the wait can neither take the
// terminal nor stop until it has it, so it gives up on the key, and the
// first reply read from the background stops the program on SIGTTIN, as
// any such read does; it does not spin meanwhile. `fg` brings the reply
// back, and the quiz goes on to its end.
TEST(Lavoro, CtrlZThenBgWithSigttouIgnored) {
    Avvio a;
    a.ignorati = {SIGTTOU};
    a.sonda = true;
    Partita p(a);
    ASSERT_TRUE(al_primo_tasto(p));
    p.batti("\x1a");
    int st = p.stato();
    ASSERT_TRUE(st != -1 && WIFSTOPPED(st)) << "Ctrl-Z did not stop it";
    p.alla_shell(riprendi_terminale);
    ASSERT_EQ(kill(p.pid(), SIGCONT), 0);
    st = fine_o_arresto(p);
    ASSERT_TRUE(st != -1 && WIFSTOPPED(st)) << "in the background it did not stop: " << descrivi_stato(st);
    EXPECT_EQ(WSTOPSIG(st), SIGTTIN);
    EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni()));
    ASSERT_TRUE(riprendi_con_fg(p));
    p.batti(tutte_saltate());
    EXPECT_TRUE(p.aspetta(riga_punteggio("tutte-saltate.txt")));
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "no last key wait";
    p.batti(" ");
    EXPECT_TRUE(esce_con(p, 0));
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
    ASSERT_TRUE(al_primo_tasto(p));
    ASSERT_TRUE(ferma_e_riprendi(p));
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "fg did not bring back key-wait mode";
    if (GetParam().riattacca) {
        p.riattacca();
    } else {
        p.alla_shell(riprendi_terminale);
        for (int i = 0; i < attesa_ms / 10 && p.primo_piano() == p.pid(); ++i) p.raccogli(10);
        ASSERT_NE(p.primo_piano(), p.pid()) << "the shell did not take the terminal back";
        p.batti("x");
    }
    EXPECT_TRUE(esce_con(p, 0)) << "without its terminal";
}

INSTANTIATE_TEST_SUITE_P(Pty, TerminalePerso,
                         testing::Values(Perdita{"hang_up_under_nohup", {SIGHUP}, true},
                                         Perdita{"taken_back_read_fails", {SIGTTIN, SIGTTOU}, false}),
                         PerNome());

// Signals ignored when the program starts (nohup; `&` in a script) stay
// ignored at a key wait; ending signals that are not still end it.
TEST(Lavoro, SignalsIgnoredAtStartStayIgnored) {
    Avvio a;
    a.ignorati = {SIGHUP, SIGINT, SIGQUIT};
    Partita p(a);
    ASSERT_TRUE(al_primo_tasto(p));
    for (int s : a.ignorati) ASSERT_EQ(kill(p.pid(), s), 0);
    EXPECT_TRUE(resta_in_attesa(p)) << "after the ignored signals";

    ASSERT_EQ(kill(p.pid(), SIGTERM), 0);
    EXPECT_TRUE(muore_di(p, SIGTERM));
    EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni()));
}

// ===========================================================================
// Calls the system cuts short
// ===========================================================================

// Every write to standard output takes no byte and leaves errno at EINTR,
// as a write that a SIGCONT interrupted before its first byte may leave it:
// the write is given up, not tried for ever, and the text is lost as it is
// where a write fails. The quiz goes on: both key waits wait on the
// terminal, the replies are read, each drawn on the terminal as it is
// typed, and the run ends with status 0. Standard output is a file, which
// the lost text leaves empty; the terminal has the reply lines only.
TEST(Lavoro, AWriteOfNothingIsNotTriedForEver) {
    // Named after this process, as other runs of the suite may be at it too.
    const std::string file = testing::TempDir() + "telequiz-vuota-" + std::to_string(getpid()) + ".txt";
    Avvio a;
    a.ambiente = con_guasto("scrittura_vuota");
    if (a.ambiente.empty()) GTEST_SKIP() << "no library of faults to preload here";
    a.file_uscita = file;
    a.sonda = false;
    Partita p(a);
    ASSERT_TRUE(p.avviata());
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "no start key wait";
    p.batti("x");
    for (int i = 1; i <= numero_domande; ++i) {
        p.batti("0");
        ASSERT_TRUE(p.aspetta("0")) << "no reply line drawn at question " << i;
        p.batti("\n");
    }
    p.batti(" ");
    EXPECT_TRUE(esce_con(p, 0));
    EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni()));
    EXPECT_EQ(aiuti::leggi_file(file), "") << "the writes were not made to take nothing";
    std::remove(file.c_str());
}

}  // namespace
}  // namespace pty
