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
#include <sys/resource.h>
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
#include <functional>
#include <ostream>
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

// The job-control shell's side, in the child of forkpty: waits for the go,
// starts the program as a foreground job, and reports the program's pid and
// then every change of its state (stopped, continued, ended) on `stati`.
[[noreturn]] void shell(int via, int stati, const char* locale) {
    char go;
    if (read(via, &go, 1) != 1) _exit(1);

    pid_t job = fork();
    if (job < 0) _exit(1);
    if (job == 0) {
        signal(SIGTTOU, SIG_IGN);  // a background group may not take the terminal otherwise
        setpgid(0, 0);
        tcsetpgrp(STDIN_FILENO, getpid());
        signal(SIGTTOU, SIG_DFL);
        rlimit nessuno{0, 0};
        setrlimit(RLIMIT_CORE, &nessuno);  // no core file from the SIGQUIT case
        std::string lc = std::string("LC_ALL=") + locale;
        char* const argv[] = {const_cast<char*>(TELEQUIZ), nullptr};
        char* const envp[] = {const_cast<char*>(lc.c_str()), const_cast<char*>("TERM=xterm"),
                              nullptr};
        execve(TELEQUIZ, argv, envp);
        _exit(127);
    }
    setpgid(job, job);
    if (write(stati, &job, sizeof job) != sizeof job) _exit(1);
    for (;;) {
        int st;
        pid_t w = waitpid(job, &st, WUNTRACED | WCONTINUED);
        if (w < 0 && errno == EINTR) continue;
        if (w < 0) _exit(1);
        if (write(stati, &st, sizeof st) != sizeof st) _exit(1);
        if (WIFEXITED(st) || WIFSIGNALED(st)) _exit(0);
    }
}

// One run of the program on a terminal of the given size and locale. Every
// wait is bounded; whatever is still running at the end is killed.
class Partita {
public:
    Partita(int colonne, int righe, const char* locale) {
        int via[2], stati[2];
        if (pipe2(via, O_CLOEXEC) != 0 || pipe2(stati, O_CLOEXEC) != 0) return;
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(colonne);
        ws.ws_row = static_cast<unsigned short>(righe);
        shell_ = forkpty(&master_, nullptr, nullptr, &ws);
        if (shell_ == 0) {
            close(via[1]);
            close(stati[0]);
            shell(via[0], stati[1], locale);
        }
        close(via[0]);
        close(stati[1]);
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
        if (tcsetattr(master_, TCSANOW, &t) != 0 || tcgetattr(master_, &prima_) != 0) return;
        if (write(via_, "g", 1) != 1) return;
        attendi(attesa_ms, [&] { return job_ > 0; });
    }

    ~Partita() {
        if (job_ > 0 && !finito_) {
            kill(job_, SIGKILL);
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

    void batti(const std::string& tasti) {
        ASSERT_EQ(write(master_, tasti.data(), tasti.size()), static_cast<ssize_t>(tasti.size()));
    }

    // Waits for `testo` in the output after what earlier waits matched, and
    // moves past it.
    bool aspetta(const std::string& testo) {
        size_t dove = std::string::npos;
        attendi(attesa_ms, [&] { return (dove = uscita_.find(testo, letto_)) != std::string::npos; });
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

// ===========================================================================
// The start key
// ===========================================================================

struct Tasto {
    const char* nome;
    const char* byte;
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

    ASSERT_TRUE(p.aspetta(blocco_ascii(1)));
    p.osserva(silenzio_ms);
    EXPECT_EQ(p.uscita().substr(da), blocco_ascii(1))
        << "the key was echoed, or question 1 did not stay waiting";
    termios t = p.impostazioni();
    EXPECT_TRUE((t.c_lflag & ICANON) && (t.c_lflag & ECHO)) << "replies are not read as lines";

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
                                         Tasto{"utf8_e_grave", "\xC3\xA8"}),
                         [](const testing::TestParamInfo<Tasto>& i) { return std::string(i.param.nome); });

// ===========================================================================
// Signals during the key wait
// ===========================================================================

struct Segnale {
    const char* nome;
    const char* byte;  // typed on the terminal, or nullptr to send with kill
    int numero;
};

class Fine : public testing::TestWithParam<Segnale> {};

// The program dies of the signal as usual, with the terminal put back first.
TEST_P(Fine, DiesOfTheSignalWithSettingsRestored) {
    Partita p(80, 24, "C");
    ASSERT_TRUE(p.avviata());
    ASSERT_TRUE(p.aspetta(prompt));
    ASSERT_TRUE(p.aspetta_modo_tasto());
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

INSTANTIATE_TEST_SUITE_P(Pty, Fine,
                         testing::Values(Segnale{"ctrl_c", "\x03", SIGINT},
                                         Segnale{"ctrl_backslash", "\x1c", SIGQUIT},
                                         Segnale{"kill_term", nullptr, SIGTERM},
                                         Segnale{"kill_hup", nullptr, SIGHUP}),
                         [](const testing::TestParamInfo<Segnale>& i) { return std::string(i.param.nome); });

struct Arresto {
    const char* nome;
    const char* byte;  // Ctrl-Z typed, or nullptr for SIGSTOP sent with kill
};

class Sospensione : public testing::TestWithParam<Arresto> {};

// Stopped during the start key wait and continued: while stopped the
// terminal is as before (Ctrl-Z: put back by the program; SIGSTOP, which
// cannot be caught: put back by the shell, as shells do); once continued the
// program is in key-wait mode again, and a key moves on unseen.
TEST_P(Sospensione, StopsRestoredAndResumesTheWait) {
    Partita p(80, 24, "C");
    ASSERT_TRUE(p.avviata());
    ASSERT_TRUE(p.aspetta(prompt));
    ASSERT_TRUE(p.aspetta_modo_tasto());
    if (GetParam().byte) {
        p.batti(GetParam().byte);
    } else {
        ASSERT_EQ(kill(p.pid(), SIGSTOP), 0);
    }
    int st = p.stato();
    ASSERT_TRUE(st != -1 && WIFSTOPPED(st)) << "the program did not stop";
    if (GetParam().byte) {
        EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni()));
    } else {
        ASSERT_TRUE(p.imposta(p.prima()));
    }

    ASSERT_EQ(kill(p.pid(), SIGCONT), 0);
    st = p.stato();
    ASSERT_TRUE(st != -1 && WIFCONTINUED(st)) << "status " << st;
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "echo or canonical mode still on after SIGCONT";

    size_t da = p.uscita().size();
    p.batti("2");
    ASSERT_TRUE(p.aspetta(blocco_ascii(1)));
    EXPECT_EQ(p.uscita().substr(da), blocco_ascii(1)) << "the key was echoed";
    p.batti("1\n");
    EXPECT_TRUE(p.aspetta(blocco_ascii(2)));
}

INSTANTIATE_TEST_SUITE_P(Pty, Sospensione,
                         testing::Values(Arresto{"ctrl_z", "\x1a"}, Arresto{"sigstop", nullptr}),
                         [](const testing::TestParamInfo<Arresto>& i) { return std::string(i.param.nome); });

// ===========================================================================
// A whole quiz and the result box
// ===========================================================================

// The screen of a terminal of `colonne` x `righe` after `byte` were written
// to it, row by row, as xterm shows it: each character takes one cell (a
// UTF-8 sequence when `utf8`, otherwise each byte); a character written in
// the last column leaves the cursor there with a wrap pending, and the next
// character wraps first, while CR and LF drop the pending wrap; past the
// last row the screen scrolls. The program writes no other controls.
std::vector<std::string> schermo(const std::string& byte, int colonne, int righe, bool utf8) {
    std::deque<std::vector<std::string>> celle(static_cast<size_t>(righe),
                                               std::vector<std::string>(static_cast<size_t>(colonne)));
    int y = 0, x = 0;
    bool a_capo = false;
    auto scendi = [&] {
        if (++y == righe) {
            celle.pop_front();
            celle.emplace_back(static_cast<size_t>(colonne));
            y = righe - 1;
        }
    };
    for (size_t i = 0; i < byte.size();) {
        unsigned char c = static_cast<unsigned char>(byte[i]);
        if (c == '\r' || c == '\n') {
            if (c == '\r') x = 0;
            else scendi();
            a_capo = false;
            ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            ++i;
            continue;
        }
        size_t n = 1;
        if (utf8 && c >= 0xC0) n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        while (n > 1 && i + n > byte.size()) --n;
        if (a_capo) {
            x = 0;
            scendi();
            a_capo = false;
        }
        celle[static_cast<size_t>(y)][static_cast<size_t>(x)] = byte.substr(i, n);
        i += n;
        if (x == colonne - 1) a_capo = true;
        else ++x;
    }
    std::vector<std::string> righe_testo;
    for (const auto& r : celle) {
        std::string t;
        for (const auto& cella : r) t += cella;
        righe_testo.push_back(t);
    }
    return righe_testo;
}

struct Terminale {
    const char* nome;
    int colonne;
    int righe;
    const char* locale;
};

class Risultato : public testing::TestWithParam<Terminale> {};

// A whole quiz: 21 right and 12 wrong replies, the last line "1 3" holding a
// reply typed ahead. The result box stands as a box on the screen, the typed
// ahead text does not end the last key wait, a new key does, with status 0
// and the terminal as before.
TEST_P(Risultato, BoxOnSevenLinesAndTheLastKeyWait) {
    const Terminale& term = GetParam();
    const bool utf8 = std::string(term.locale) == "C.UTF-8";
    Partita p(term.colonne, term.righe, term.locale);
    ASSERT_TRUE(p.avviata());
    ASSERT_TRUE(p.aspetta(prompt));
    ASSERT_TRUE(p.aspetta_modo_tasto());
    p.batti("x");

    ASSERT_NE(domanda(numero_domande).giusta, 1) << "the last reply, 1, is meant to be wrong";
    for (int i = 1; i <= numero_domande; ++i) {
        ASSERT_TRUE(aspetta_blocco(p, i)) << "question " << i;
        int giusta = domanda(i).giusta;
        if (i == numero_domande) p.batti("1 3\n");
        else p.batti(std::to_string(i <= 21 ? giusta : giusta % 3 + 1) + "\n");
    }

    // The box characters as this locale's terminal receives them.
    auto g = [&](const char* cp850, const char* u8) { return std::string(utf8 ? u8 : cp850); };
    auto ripeti = [](const std::string& s, int n) {
        std::string t;
        for (int i = 0; i < n; ++i) t += s;
        return t;
    };
    const std::string lato = g("\xBA", "║");
    const std::string uno = " Non c'", due = " male, anche se potresti impegnarti di pi";
    const std::vector<std::string> box = {
        g("\xC9", "╔") + ripeti(g("\xCD", "═"), 78) + g("\xBB", "╗"),
        lato + std::string(78, ' ') + lato,
        lato + " Hai totalizzato 64 punti su 100" + std::string(46, ' ') + lato,
        lato + std::string(78, ' ') + lato,
        lato + uno + g("\x8A", "è") + due + g("\x97", "ù") + "!" +
            std::string(78 - uno.size() - due.size() - 3, ' ') + lato,
        lato + std::string(78, ' ') + lato,
        g("\xC8", "╚") + ripeti(g("\xCD", "═"), 78) + g("\xBC", "╝"),
    };

    ASSERT_TRUE(p.aspetta(box.back() + ripeti("\r\n", 16))) << "no result box";
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "no last key wait";
    p.osserva(silenzio_ms);
    EXPECT_EQ(p.stato(0), -1) << "the typed-ahead \" 3\" ended the last key wait";

    // On a terminal wider than 80 columns a line end follows each row; on
    // one exactly 80 wide the rows are written back to back.
    const std::string tra = term.colonne > 80 ? "\r\n" : "";
    std::string scritto;
    for (const std::string& riga : box) scritto += (scritto.empty() ? "" : tra) + riga;
    EXPECT_NE(p.uscita().find(scritto), std::string::npos) << "the box's bytes";

    std::vector<std::string> righe = schermo(p.uscita(), term.colonne, term.righe, utf8);
    size_t k = 0;
    while (k < righe.size() && righe[k].compare(0, box[0].size(), box[0]) != 0) ++k;
    ASSERT_LE(k + box.size(), righe.size()) << "no top row of the box on the screen";
    for (size_t j = 0; j < box.size(); ++j) EXPECT_EQ(righe[k + j], box[j]) << "box row " << j + 1;

    p.batti(" ");
    int st = p.stato();
    ASSERT_NE(st, -1) << "a key did not end the last wait";
    ASSERT_TRUE(WIFEXITED(st)) << "status " << st;
    EXPECT_EQ(WEXITSTATUS(st), 0);
    EXPECT_TRUE(stesse_impostazioni(p.prima(), p.impostazioni()));
}

INSTANTIATE_TEST_SUITE_P(Pty, Risultato,
                         testing::Values(Terminale{"80x24_C", 80, 24, "C"},
                                         Terminale{"80x24_UTF8", 80, 24, "C.UTF-8"},
                                         Terminale{"120x40_C", 120, 40, "C"},
                                         Terminale{"120x40_UTF8", 120, 40, "C.UTF-8"}),
                         [](const testing::TestParamInfo<Terminale>& i) { return std::string(i.param.nome); });

}  // namespace
