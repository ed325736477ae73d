// The pseudo-terminal harness and its job-control shell.
#include "tests/pty/partita.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#if __has_include(<pty.h>)
#include <pty.h>
#else
#include <util.h>  // forkpty on the BSDs and macOS
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <sstream>

namespace pty {

std::string esadecimale(unsigned long long bit) {
    std::ostringstream s;
    s << std::hex << bit;
    return s.str();
}

bool modo_tasto(const termios& t) { return !(t.c_lflag & (ICANON | ECHO)); }

testing::AssertionResult stesse_impostazioni(const termios& prima, const termios& dopo) {
    if (prima.c_iflag != dopo.c_iflag) return testing::AssertionFailure() << "c_iflag differs";
    if (prima.c_oflag != dopo.c_oflag) return testing::AssertionFailure() << "c_oflag differs";
    if (prima.c_cflag != dopo.c_cflag) return testing::AssertionFailure() << "c_cflag differs";
    if (prima.c_lflag != dopo.c_lflag) {
        return testing::AssertionFailure() << "c_lflag " << esadecimale(prima.c_lflag) << " became "
                                           << esadecimale(dopo.c_lflag);
    }
    for (int i = 0; i < NCCS; ++i) {
        if (prima.c_cc[i] != dopo.c_cc[i]) {
            return testing::AssertionFailure() << "c_cc[" << i << "] " << int(prima.c_cc[i])
                                               << " became " << int(dopo.c_cc[i]);
        }
    }
    return testing::AssertionSuccess();
}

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

namespace {

using orologio = std::chrono::steady_clock;

// The harness's go to the shell: the terminal is set up, start the program.
constexpr char via_libera = '!';

// The slave side of the other terminal (Avvio::altro_terminale), for the
// program's standard output, while a run starts.
int altro_schiavo = -1;

// The program itself, in a child of the shell or in the shell's place: its
// signals and descriptors as the run asks, then exec. Every signal starts at
// its default action and none is blocked, whatever the suite was started
// with (a background job of a script has SIGINT and SIGQUIT ignored), and
// then those of `ignorati` are ignored.
[[noreturn]] void esegui(const Avvio& a, int ingresso) {
    std::vector<std::string> amb = {"LC_ALL=" + a.locale};
    if (a.term) amb.push_back(std::string("TERM=") + a.term);
    amb.insert(amb.end(), a.ambiente.begin(), a.ambiente.end());
    std::vector<char*> argv, envp;
    for (const std::string& s : a.argv) argv.push_back(const_cast<char*>(s.c_str()));
    for (const std::string& s : amb) envp.push_back(const_cast<char*>(s.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    for (int s = 1; s < NSIG; ++s) {
        if (s != SIGKILL && s != SIGSTOP) signal(s, SIG_DFL);
    }
    sigset_t nessuno_bloccato;
    sigemptyset(&nessuno_bloccato);
    sigprocmask(SIG_SETMASK, &nessuno_bloccato, nullptr);
    for (int s : a.ignorati) signal(s, SIG_IGN);
    if (ingresso >= 0 && dup2(ingresso, STDIN_FILENO) < 0) _exit(126);
    if (altro_schiavo >= 0) {
        if (dup2(altro_schiavo, a.risposte_altrove ? STDIN_FILENO : STDOUT_FILENO) < 0) _exit(126);
        close(altro_schiavo);
    }
    if (!a.file_uscita.empty()) {
        int fd = open(a.file_uscita.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(126);
        close(fd);
    }
    for (int fd : a.chiusi) close(fd);
    rlimit niente{0, 0};
    setrlimit(RLIMIT_CORE, &niente);  // no core files from the dumping signals
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

// The job-control shell's side, in the child of forkpty: waits for the go,
// starts the program as a job, reports the program's pid and then every
// change of its state (stopped, continued, ended) on `stati`, and carries
// out the harness's commands that come on `via`. As the session leader the
// program reports its own pid and takes the shell's place; the harness then
// watches its state itself.
[[noreturn]] void shell(int via, int stati, int ingresso, const Avvio& a) {
    // Like a shell, it changes the terminal's foreground group while it is
    // itself in the background. A hang-up of the terminal sends SIGHUP to
    // the session leader, this shell: it outlives it, to report how the job
    // ends.
    signal(SIGTTOU, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    char go;
    if (read(via, &go, 1) != 1 || go != via_libera) _exit(1);

    if (a.capo_sessione) {
        pid_t io = getpid();
        if (write(stati, &io, sizeof io) != sizeof io) _exit(1);
        esegui(a, ingresso);  // `stati` and `via` close on exec
    }

    pid_t job = fork();
    if (job < 0) _exit(1);
    if (job == 0) {
        setpgid(0, 0);
        if (!a.sfondo) tcsetpgrp(STDIN_FILENO, getpid());
        esegui(a, ingresso);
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

}  // namespace

Partita::Partita(int colonne, int righe, const char* locale)
    : Partita([&] {
          Avvio a;
          a.colonne = colonne;
          a.righe = righe;
          a.locale = locale;
          return a;
      }()) {}

Partita::Partita(const Avvio& a)
    : avvio_(a),
      vista_(std::max(a.colonne, 1), std::max(a.righe, 1), a.schermo_utf8, a.larghe_ambigue),
      risponde_(a.risponde),
      diretto_(a.capo_sessione) {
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
    if (a.altro_terminale) {
        if (openpty(&altro_master_, &altro_schiavo, nullptr, nullptr, &ws) != 0) return;
        fcntl(altro_master_, F_SETFD, FD_CLOEXEC);
        // The other terminal is a session's own, as another window's is;
        // the run starts once it is.
        int pronta[2];
        if (pipe2(pronta, O_CLOEXEC) != 0) return;
        altra_sessione_ = fork();
        if (altra_sessione_ == 0) {
            close(pronta[0]);
            if (setsid() < 0 || ioctl(altro_schiavo, TIOCSCTTY, 0) != 0) _exit(1);
            if (write(pronta[1], "!", 1) != 1) _exit(1);
            for (;;) pause();
        }
        close(pronta[1]);
        char c;
        const bool sua = read(pronta[0], &c, 1) == 1;
        close(pronta[0]);
        if (!sua) return;
    }
    shell_ = forkpty(&master_, nullptr, nullptr, &ws);
    if (altro_schiavo >= 0 && shell_ != 0) {
        close(altro_schiavo);
        altro_schiavo = -1;
    }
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
    if (a.impostazioni) a.impostazioni(t);
    if (tcsetattr(master_, TCSANOW, &t) != 0 || tcgetattr(master_, &prima_) != 0) return;
    if (!a.battuto_prima.empty()) batti(a.battuto_prima);
    if (write(via_, &via_libera, 1) != 1) return;
    raccogli(attesa_ms, [&] { return job_ > 0; });
}

Partita::~Partita() {
    if (job_ > 0 && !finito_) {
        kill(-job_, SIGKILL);
        raccogli(attesa_ms, [&] { return finito_; });
    }
    if (via_ >= 0) close(via_);  // a shell still waiting for the go gives up
    if (shell_ > 0) {
        if (!finito_) kill(shell_, SIGKILL);
        waitpid(shell_, nullptr, 0);
    }
    if (stati_fd_ >= 0) close(stati_fd_);
    if (master_ >= 0) close(master_);
    if (altro_master_ >= 0) close(altro_master_);
    if (altra_sessione_ > 0) {
        kill(altra_sessione_, SIGKILL);
        waitpid(altra_sessione_, nullptr, 0);
    }
}

termios Partita::impostazioni() const {
    termios t{};
    tcgetattr(master_, &t);
    return t;
}

bool Partita::imposta(const termios& t) { return tcsetattr(master_, TCSANOW, &t) == 0; }

void Partita::rispondi(size_t quanti) {
    const std::string parte = dovute_.substr(0, quanti);
    if (parte.empty()) return;
    batti(parte);
    dovute_.erase(0, parte.size());
}

bool Partita::ridimensiona(int colonne, int righe) {
    vista_.ridimensiona(std::max(colonne, 1), std::max(righe, 1));
    winsize ws{};
    ws.ws_col = static_cast<unsigned short>(colonne);
    ws.ws_row = static_cast<unsigned short>(righe);
    return ioctl(master_, TIOCSWINSZ, &ws) == 0;
}

pid_t Partita::primo_piano() const { return tcgetpgrp(master_); }

void Partita::batti(const std::string& tasti) {
    ASSERT_EQ(write(master_, tasti.data(), tasti.size()), static_cast<ssize_t>(tasti.size()));
}

void Partita::batti_altrove(const std::string& tasti) {
    ASSERT_EQ(write(altro_master_, tasti.data(), tasti.size()), static_cast<ssize_t>(tasti.size()));
}

void Partita::alla_shell(char cmd) {
    ASSERT_EQ(write(via_, &cmd, 1), 1);
    // The shell carries a command out between its looks at the job; the
    // terminal taken back can be seen from here, so it is waited for, and
    // whatever the test does next happens with the job in the background.
    if (cmd == riprendi_terminale) raccogli(attesa_ms, [&] { return primo_piano() != job_; });
}

void Partita::riattacca() {
    close(master_);
    master_ = -1;
    aperto_ = false;
}

bool Partita::aspetta(const std::string& testo, int ms) {
    size_t dove = std::string::npos;
    raccogli(ms, [&] { return (dove = uscita_.find(testo, letto_)) != std::string::npos; });
    if (dove == std::string::npos) return false;
    letto_ = dove + testo.size();
    return true;
}

bool Partita::aspetta_modo_tasto(int ms) {
    return raccogli(ms, [&] { return modo_tasto(impostazioni()); });
}

bool Partita::aspetta_modo_tasto_altrove(int ms) {
    return raccogli(ms, [&] {
        termios t{};
        return tcgetattr(altro_master_, &t) == 0 && modo_tasto(t);
    });
}

int Partita::stato(int ms) {
    if (!raccogli(ms, [&] { return !eventi_.empty(); })) return -1;
    int st = eventi_.front();
    eventi_.pop_front();
    return st;
}

void Partita::raccogli(int ms) {
    raccogli(ms, [] { return false; });
}

void Partita::prendi_stato(int st) {
    eventi_.push_back(st);
    if (WIFEXITED(st) || WIFSIGNALED(st)) finito_ = true;
}

bool Partita::raccogli(int ms, const std::function<bool()>& fatto) {
    auto fine = orologio::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (fatto()) return true;
        auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fine - orologio::now());
        if (resta.count() <= 0) return false;
        // Settings changes raise no event, and the session leader's state
        // is asked for, so look again every 10 ms.
        pollfd p[3] = {{aperto_ ? master_ : -1, POLLIN, 0}, {stati_fd_, POLLIN, 0}, {altro_master_, POLLIN, 0}};
        int n = poll(p, 3, static_cast<int>(std::min<long long>(resta.count(), 10)));
        if (n < 0 && errno != EINTR) return fatto();
        if (diretto_ && job_ > 0 && !finito_) {
            int st;
            if (waitpid(job_, &st, WNOHANG | WUNTRACED | WCONTINUED) == job_) prendi_stato(st);
        }
        if (n <= 0) continue;
        if (p[0].revents) {
            char buf[4096];
            ssize_t k = read(master_, buf, sizeof buf);
            if (k > 0) {
                uscita_.append(buf, static_cast<size_t>(k));
                vista_.scrivi(std::string(buf, static_cast<size_t>(k)));
                for (const std::string& r : vista_.prendi_risposte()) {
                    ++richieste_;
                    if (risponde_ == Avvio::Risponde::subito) batti(r);
                    else if (risponde_ == Avvio::Risponde::a_comando) dovute_ += r;
                }
            } else if (k == 0 || errno != EINTR) {
                aperto_ = false;  // EIO: slave closed
            }
        }
        if (p[2].revents) {
            char buf[4096];
            ssize_t k = read(altro_master_, buf, sizeof buf);
            if (k > 0) {
                uscita_altra_.append(buf, static_cast<size_t>(k));
            } else if (k == 0 || errno != EINTR) {
                close(altro_master_);  // EIO: the program's output closed
                altro_master_ = -1;
            }
        }
        if (p[1].revents) {
            int v;
            if (read(stati_fd_, &v, sizeof v) != sizeof v) {
                close(stati_fd_);  // the shell is gone, or became the program
                stati_fd_ = -1;
            } else if (job_ <= 0) {
                job_ = v;
            } else {
                prendi_stato(v);
            }
        }
    }
}

}  // namespace pty
