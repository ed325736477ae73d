// POSIX terminals: the key wait on the controlling terminal.
//
// One wait goes through these states; all its terminal state is
// `tastiera`, and the moves are the member functions of Attesa:
//
//   opened --entra--> in the foreground --> key-wait mode
//            (a background job stops     (settings saved once; handlers
//             on SIGTTOU until `fg`,      and the changed copy set, then
//             as the driver stops any     in_modo_tasto; a SIGCONT noted
//             job touching the terminal)  so far is answered by them)
//
//   key-wait mode --a key--------------> normal mode (esci) --> closed
//   key-wait mode --Ctrl-Z-------------> normal mode, stopped (fermati); on
//                                        SIGCONT, or at once where the stop
//                                        is dropped, entra again
//   key-wait mode --a stop not caught--> normal mode if the terminal is
//      (SIGSTOP; SIGTTIN or SIGTTOU      ours, then entra again: whoever
//      from kill, or the driver's at a   took over meanwhile may have put
//      read), then SIGCONT; or SIGCONT   other settings in place
//      alone
//   key-wait mode --ending signal------> normal mode if the terminal is ours,
//                                        then death by that signal
//   any other state --ending signal----> death by it, the default action
//
// The signals of the wait are held off everywhere but where the wait blocks:
// in pselect, and while stopped. So the settings and `in_modo_tasto` always
// change together, and the handlers only put the terminal back and die, or
// note a stop or a resume for the loop to act on.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "console/celle.h"
#include "console/piattaforma.h"
#include "console/posix.h"
#include "console/tasto.h"

namespace console::piattaforma {

namespace {

// ===========================================================================
// The keyboard of the wait in progress
// ===========================================================================

struct Tastiera {
    int fd = -1;
    termios normale{};  // the settings found when the wait began
    bool salvate = false;
    volatile sig_atomic_t in_modo_tasto = 0;  // the settings for one key are set
};
Tastiera tastiera;

volatile sig_atomic_t sospensione_chiesta = 0;  // Ctrl-Z came
volatile sig_atomic_t ripreso = 0;              // SIGCONT came

// The settings for one key at a time: no line editing and no echo, no
// Ctrl-V or Ctrl-O taken by the driver (IEXTEN), and Ctrl-S and Ctrl-Q are
// keys, not flow control (IXON). ISIG stays on, so that Ctrl-C, Ctrl-\ and
// Ctrl-Z keep their usual meaning. At least one byte, with no timer.
termios per_un_tasto(termios t) {
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    return t;
}

bool in_primo_piano() { return tcgetpgrp(tastiera.fd) == getpgrp(); }

// tcsetattr, tried again when a signal interrupts it.
bool imposta(const termios& t) {
    while (tcsetattr(tastiera.fd, TCSANOW, &t) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// Puts the saved settings back if key-wait mode is on and the terminal is
// ours to change: in the background, the settings are another job's.
// Called with the wait's signals held off, so that it is safe in a handler.
void torna_normale() {
    if (tastiera.in_modo_tasto && in_primo_piano()) imposta(tastiera.normale);
    tastiera.in_modo_tasto = 0;
}

// ===========================================================================
// Signals
// ===========================================================================

// The signals whose default action ends the process and that can be caught.
// SIGPIPE is left out: it is ignored for the whole run.
const std::vector<int>& segnali_fine() {
    static const std::vector<int> segnali = [] {
        std::vector<int> s = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP,   SIGABRT,
                              SIGBUS,  SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,   SIGALRM,
                              SIGTERM, SIGXCPU, SIGXFSZ, SIGSYS,  SIGVTALRM, SIGPROF};
#ifdef __linux__
        // On the BSDs and macOS SIGIO is ignored by default; SIGPWR and
        // SIGSTKFLT are Linux's.
        s.insert(s.end(), {SIGIO, SIGPWR, SIGSTKFLT});
#endif
#ifdef SIGEMT
        s.push_back(SIGEMT);
#endif
#ifdef SIGRTMIN
        for (int r = SIGRTMIN; r <= SIGRTMAX; ++r) s.push_back(r);
#endif
        return s;
    }();
    return segnali;
}

// An ending signal in key-wait mode: the terminal back, then the usual
// death. The handler is installed with SA_RESETHAND, so the signal raised
// again takes its default action as soon as it is let through, here and now.
void alla_fine(int sig) {
    torna_normale();
    raise(sig);
    sigset_t solo;
    sigemptyset(&solo);
    sigaddset(&solo, sig);
    sigprocmask(SIG_UNBLOCK, &solo, nullptr);
}

void alla_sospensione(int) { sospensione_chiesta = 1; }

void alla_ripresa(int) { ripreso = 1; }

// The signals of one wait, from its start to its end: held off but where the
// wait blocks, SIGCONT caught all along, and the handlers for the ending
// signals and Ctrl-Z in place only while armed. At the end, the old actions
// and then the old mask: a signal that came meanwhile is then taken as it
// would have been without the wait.
class Segnali {
public:
    Segnali() {
        sigemptyset(&gestiti_);
        for (int s : segnali_fine()) sigaddset(&gestiti_, s);
        sigaddset(&gestiti_, SIGTSTP);
        sigaddset(&gestiti_, SIGCONT);
        sigprocmask(SIG_BLOCK, &gestiti_, &aperti_);
        installa(SIGCONT, alla_ripresa, 0, ripresa_);
    }

    ~Segnali() {
        disarma();
        if (ripresa_.installata) sigaction(SIGCONT, &ripresa_.azione, nullptr);
        sigprocmask(SIG_SETMASK, &aperti_, nullptr);
    }

    Segnali(const Segnali&) = delete;
    Segnali& operator=(const Segnali&) = delete;

    // The handlers for the ending signals and Ctrl-Z in place, once.
    void arma() {
        if (armato_) return;
        vecchie_.resize(segnali_fine().size() + 1);
        for (size_t i = 0; i < segnali_fine().size(); ++i) {
            installa(segnali_fine()[i], alla_fine, SA_RESETHAND, vecchie_[i]);
        }
        installa(SIGTSTP, alla_sospensione, 0, vecchie_.back());
        armato_ = true;
    }

    // Their old actions back.
    void disarma() {
        if (!armato_) return;
        for (const Vecchia& v : vecchie_) {
            if (v.installata) sigaction(v.segnale, &v.azione, nullptr);
        }
        armato_ = false;
    }

    // The mask the wait was started with, which lets its signals through.
    const sigset_t* aperti() const { return &aperti_; }

    // Sends `sig` to `chi` (the process group, or this process) with the
    // signals let through: a stop happens before kill returns, and an ending
    // signal that came before or while stopped is taken here (disarmed, as
    // the wait is when it stops: by its default action).
    void manda(int sig, pid_t chi) const {
        sigset_t chiusi;
        sigprocmask(SIG_SETMASK, &aperti_, &chiusi);
        kill(chi, sig);
        sigprocmask(SIG_SETMASK, &chiusi, nullptr);
    }

private:
    struct Vecchia {
        int segnale = 0;
        struct sigaction azione{};
        bool installata = false;
    };

    // Installs `gestore` for `sig`, each handler holding off all the others
    // while it runs. A signal the program was started with ignored (SIGINT
    // and SIGQUIT in a script's background job, SIGHUP under nohup) stays
    // ignored: dying of it would surprise whoever started us. SIGCONT is
    // caught even so: ignored or not, it continues a stopped process, and
    // the wait must hear of it to set its mode again.
    void installa(int sig, void (*gestore)(int), int flag, Vecchia& v) {
        v.segnale = sig;
        v.installata = false;
        if (sigaction(sig, nullptr, &v.azione) != 0) return;
        if (v.azione.sa_handler == SIG_IGN && sig != SIGCONT) return;
        struct sigaction sa{};
        sa.sa_handler = gestore;
        sa.sa_mask = gestiti_;
        sa.sa_flags = flag;
        v.installata = sigaction(sig, &sa, nullptr) == 0;
    }

    sigset_t gestiti_;
    sigset_t aperti_;
    Vecchia ripresa_;
    std::vector<Vecchia> vecchie_;
    bool armato_ = false;
};

// ===========================================================================
// One key wait
// ===========================================================================

// A wait from the moment the terminal is open to its end, and the source of
// the key's bytes. Its signals are armed only while the terminal is in
// key-wait mode, so that outside it (waiting to be in the foreground,
// stopped by Ctrl-Z) a signal takes its default action: a stopped program
// dies of it as soon as it runs again (at once with the SIGCONT that bash's
// `kill` and `timeout` send, on `fg` after dash's), and nothing of it
// touches the terminal.
class Attesa : public Sorgente {
public:
    Attesa() {
        sospensione_chiesta = 0;
        ripreso = 0;
    }

    // Normal mode, then the signals as they were (segnali_ goes after).
    ~Attesa() { esci(); }

    Attesa(const Attesa&) = delete;
    Attesa& operator=(const Attesa&) = delete;

    // Key-wait mode, from wherever the wait is: in the foreground first, then
    // the settings saved (only the first time: once changed they are no
    // longer the ones to go back to), then the handlers and the changed copy
    // set together. False when the terminal cannot be had or read.
    bool entra() {
        if (!aspetta_primo_piano()) return false;
        if (!tastiera.salvate) {
            if (tcgetattr(tastiera.fd, &tastiera.normale) != 0) return false;
            tastiera.salvate = true;
        }
        segnali_.arma();
        if (!imposta(per_un_tasto(tastiera.normale))) {
            segnali_.disarma();
            return false;
        }
        tastiera.in_modo_tasto = 1;
        ripreso = 0;  // a SIGCONT noted so far is answered by these settings
        return true;
    }

    // Normal mode, and the ending signals back to their old actions.
    void esci() {
        torna_normale();
        segnali_.disarma();
    }

    int byte(int ms) override {
        for (;;) {
            if (sospensione_chiesta) {
                sospensione_chiesta = 0;
                fermati();
            }
            if (ripreso || !tastiera.in_modo_tasto) {
                // After a stop or a SIGCONT, as the diagram at the top has
                // it: out of key-wait mode as far as the terminal is ours,
                // then in again from the start, which in the background
                // stops until `fg`.
                esci();
                if (!entra()) return sorgente_chiusa;
            }
            fd_set pronti;
            FD_ZERO(&pronti);
            FD_SET(tastiera.fd, &pronti);
            timespec attesa{ms / 1000, (ms % 1000) * 1000000L};
            int n = pselect(tastiera.fd + 1, &pronti, nullptr, nullptr, ms < 0 ? nullptr : &attesa,
                            segnali_.aperti());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return sorgente_chiusa;
            if (n == 0) return nessun_byte;
            unsigned char c;
            ssize_t letti = read(tastiera.fd, &c, 1);
            if (letti == 1) return c;
            if (letti < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            return sorgente_chiusa;  // hung up, or no longer our terminal
        }
    }

private:
    // Returns once this process group owns the terminal. In the background it
    // stops as the terminal driver would stop a job that changes the
    // terminal (SIGTTOU to the process group). False when it cannot stop that
    // way: SIGTTOU ignored or held off by whoever started us, or an orphaned
    // process group, which the kernel does not stop.
    bool aspetta_primo_piano() {
        while (!in_primo_piano()) {
            if (tcgetpgrp(tastiera.fd) < 0) return false;
            ripreso = 0;
            segnali_.manda(SIGTTOU, 0);
            if (!ripreso) return false;  // never stopped, so never continued
        }
        return true;
    }

    // Ctrl-Z: normal mode, then stopped as Ctrl-Z stops any program. Key-wait
    // mode comes back on the next byte asked for, in the foreground.
    void fermati() {
        esci();
        segnali_.manda(SIGTSTP, getpid());
    }

    Segnali segnali_;
};

// Opens the controlling terminal on a descriptor above the standard three,
// so that a closed standard input or output never ends up being the terminal.
int apri_terminale() {
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (fd <= STDERR_FILENO) {
        int alto = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        close(fd);
        fd = alto;
    }
    if (fd >= 0 && !isatty(fd)) {
        close(fd);
        fd = -1;
    }
    return fd;
}

}  // namespace

namespace {

// How long the terminal's reports are waited for after the question, at the
// most: over a slow link they come late, and a terminal that does not know
// the question never sends them.
constexpr int rapporti_ms = 250;

long long adesso_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The bytes a wait read ahead and did not take, then the terminal's.
class ConAvanzi : public Sorgente {
public:
    ConAvanzi(Sorgente& sorgente, std::string& prima) : sorgente_(sorgente), prima_(prima) {}

    int byte(int ms) override {
        if (prima_.empty()) return sorgente_.byte(ms);
        const unsigned char c = static_cast<unsigned char>(prima_.front());
        prima_.erase(0, 1);
        return c;
    }

private:
    Sorgente& sorgente_;
    std::string& prima_;
};

// Writes the question on the terminal, whole, unless the window is too
// narrow for it to leave nothing behind.
bool chiedi_celle(int fd) {
    winsize ws{};
    if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col < 5) return false;
    return scrivi_tutto(fd, sonda_celle.data(), sonda_celle.size()) == sonda_celle.size();
}

}  // namespace

bool leggi_tastiera(bool utf8, Celle* celle) {
    // No controlling terminal (a script, a scheduler, CI): there is no key to
    // wait for, and waiting would hang the run, so the wait ends at once.
    // The same where the terminal cannot be had in the foreground or its
    // settings cannot be read or changed: it cannot be read one key at a
    // time without echo.
    tastiera.salvate = false;
    tastiera.in_modo_tasto = 0;
    tastiera.fd = apri_terminale();
    if (tastiera.fd < 0) return false;
    bool imparato = false;
    {
        Attesa attesa;
        if (attesa.entra()) {
            // The question goes out in key-wait mode, so that the reports
            // are read here without echo, and the key and the reports are
            // told apart as they come: the player may be quicker.
            Avanzi& av = avanzi();
            const bool chiesto = celle && chiedi_celle(tastiera.fd);
            const long long scadenza = adesso_ms() + rapporti_ms;
            if (chiesto) av.rapporti += rapporti_sonda;
            ConAvanzi sorgente(attesa, av.byte);
            Setaccio setaccio(sorgente, av.rapporti, adesso_ms);
            prendi_tasto(setaccio, utf8);
            if (chiesto) setaccio.completa(scadenza);
            av.rapporti = setaccio.attesi();
            av.byte += setaccio.avanzi();
            imparato = chiesto && celle_dai_rapporti(setaccio.rapporti(), *celle);
        }
    }
    close(tastiera.fd);
    tastiera.fd = -1;
    return imparato;
}

}  // namespace console::piattaforma
