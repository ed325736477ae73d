// POSIX terminals: the key wait on the controlling terminal.
//
// One wait goes through these states; all its terminal state is `term`:
//
//   opened --------------------------> in the foreground --> key-wait mode
//     (stopped by SIGTTOU while a        (settings saved      (copy set,
//      background job, as the driver      once, here)          in_modo_tasto)
//      stops any job that touches
//      the terminal)
//
//   key-wait mode --a key--------------> normal mode --> closed
//   key-wait mode --Ctrl-Z-------------> normal mode, stopped; on SIGCONT,
//                                        in the foreground, key-wait again
//   key-wait mode --SIGSTOP, SIGCONT---> key-wait mode set again (whoever
//                                        took over meanwhile may have put
//                                        other settings in place)
//   any state ------ending signal------> normal mode (if the terminal is
//                                        ours), then death by that signal
//
// The signals of the wait are held off everywhere but where the wait
// blocks: in pselect, and while stopped in the background. So the settings
// and `in_modo_tasto` always change together, and the handlers only put the
// terminal back and die, or note a stop or a resume for the loop to act on.
#include <fcntl.h>
#include <signal.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <iterator>
#include <vector>

#include "console/piattaforma.h"
#include "console/tasto.h"

namespace console {

namespace {

// ===========================================================================
// The terminal of the wait in progress
// ===========================================================================

struct Terminale {
    int fd = -1;
    termios normale{};   // the settings found when the wait began
    termios per_tasto{}; // the same, changed to read one key without echo
    bool salvate = false;
    volatile sig_atomic_t in_modo_tasto = 0;  // per_tasto is set
};
Terminale term;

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

bool in_primo_piano() { return tcgetpgrp(term.fd) == getpgrp(); }

// tcsetattr, tried again when a signal interrupts it.
bool imposta(const termios& t) {
    while (tcsetattr(term.fd, TCSANOW, &t) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// Puts the saved settings back if key-wait mode is on and the terminal is
// ours to change: in the background, the settings are another job's.
// Called with the wait's signals held off, so that it is safe in a handler.
void torna_normale() {
    if (term.in_modo_tasto && in_primo_piano()) imposta(term.normale);
    term.in_modo_tasto = 0;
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

// An ending signal: the terminal back, then the usual death. The handler is
// installed with SA_RESETHAND, so the signal raised again takes its default
// action as soon as it is let through, here and now.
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

// For as long as it lives: the handlers of the wait in place, each holding
// off all the others while it runs, and the same signals held off outside
// the points where the wait blocks. `aperti` is the mask found at the
// start, which those points let through. A signal the program was started
// with ignored (SIGINT and SIGQUIT in a script's background job, SIGHUP
// under nohup) stays ignored: dying of it would surprise whoever started us.
class Segnali {
public:
    Segnali() {
        sigemptyset(&gestiti_);
        for (int s : segnali_fine()) sigaddset(&gestiti_, s);
        sigaddset(&gestiti_, SIGTSTP);
        sigaddset(&gestiti_, SIGCONT);
        sigprocmask(SIG_BLOCK, &gestiti_, &aperti_);

        for (int s : segnali_fine()) installa(s, alla_fine, SA_RESETHAND);
        installa(SIGTSTP, alla_sospensione, 0);
        installa(SIGCONT, alla_ripresa, 0);
        sospensione_chiesta = 0;
        ripreso = 0;
    }

    // The old actions first, then the old mask: a signal that came meanwhile
    // is then taken as it would have been without the wait.
    ~Segnali() {
        for (const Vecchia& v : vecchie_) sigaction(v.segnale, &v.azione, nullptr);
        sigprocmask(SIG_SETMASK, &aperti_, nullptr);
    }

    Segnali(const Segnali&) = delete;
    Segnali& operator=(const Segnali&) = delete;

    const sigset_t& aperti() const { return aperti_; }

private:
    void installa(int sig, void (*gestore)(int), int flag) {
        Vecchia v{sig, {}};
        if (sigaction(sig, nullptr, &v.azione) != 0 || v.azione.sa_handler == SIG_IGN) return;
        struct sigaction sa{};
        sa.sa_handler = gestore;
        sa.sa_mask = gestiti_;
        sa.sa_flags = flag;
        if (sigaction(sig, &sa, nullptr) == 0) vecchie_.push_back(v);
    }

    struct Vecchia {
        int segnale;
        struct sigaction azione;
    };
    sigset_t gestiti_;
    sigset_t aperti_;
    std::vector<Vecchia> vecchie_;
};

// ===========================================================================
// Moves between the states
// ===========================================================================

// Returns once this process group owns the terminal. In the background it
// stops as the terminal driver would stop a job that changes the terminal
// (SIGTTOU to the process group), with every signal let through: a `kill`
// and SIGCONT from the shell then end it as usual. False when it cannot
// stop that way: SIGTTOU ignored or held off by whoever started us, or an
// orphaned process group, which the kernel does not stop.
bool aspetta_primo_piano(const sigset_t& aperti) {
    while (!in_primo_piano()) {
        if (tcgetpgrp(term.fd) < 0) return false;
        ripreso = 0;
        sigset_t chiusi;
        sigprocmask(SIG_SETMASK, &aperti, &chiusi);
        kill(0, SIGTTOU);
        sigprocmask(SIG_SETMASK, &chiusi, nullptr);
        if (!ripreso) return false;  // never stopped, so never continued
    }
    return true;
}

// Key-wait mode, from wherever the wait is: in the foreground first, then
// the settings saved (only the first time: once changed they are no longer
// the ones to go back to), then the changed copy set. False when the
// terminal cannot be had or read.
bool entra_in_modo_tasto(const sigset_t& aperti) {
    if (!aspetta_primo_piano(aperti)) return false;
    if (!term.salvate) {
        if (tcgetattr(term.fd, &term.normale) != 0) return false;
        term.per_tasto = per_un_tasto(term.normale);
        term.salvate = true;
    }
    if (!imposta(term.per_tasto)) return false;
    term.in_modo_tasto = 1;
    return true;
}

// Ctrl-Z: the terminal as it was, then stopped as Ctrl-Z stops any program.
// The stop comes when the signal raised here is let through; after SIGCONT,
// signals that came while stopped (a `kill` from the shell) are taken too.
void fermati(const sigset_t& aperti) {
    torna_normale();
    struct sigaction predefinita{}, nostra{};
    predefinita.sa_handler = SIG_DFL;
    sigemptyset(&predefinita.sa_mask);
    sigaction(SIGTSTP, &predefinita, &nostra);
    raise(SIGTSTP);
    sigset_t chiusi;
    sigprocmask(SIG_SETMASK, &aperti, &chiusi);
    sigprocmask(SIG_SETMASK, &chiusi, nullptr);
    sigaction(SIGTSTP, &nostra, nullptr);
}

// ===========================================================================
// The bytes of a key
// ===========================================================================

// The terminal's bytes one at a time. Stops and resumes are acted on
// between them, which is where the signals of the wait get through.
class Tastiera : public Sorgente {
public:
    explicit Tastiera(const sigset_t& aperti) : aperti_(aperti) {}

    int byte(int ms) override {
        for (;;) {
            if (sospensione_chiesta) {
                sospensione_chiesta = 0;
                fermati(aperti_);
            }
            if (ripreso || !term.in_modo_tasto) {
                ripreso = 0;
                if (!entra_in_modo_tasto(aperti_)) return sorgente_chiusa;
            }
            fd_set pronti;
            FD_ZERO(&pronti);
            FD_SET(term.fd, &pronti);
            timespec attesa{ms / 1000, (ms % 1000) * 1000000L};
            int n = pselect(term.fd + 1, &pronti, nullptr, nullptr, ms < 0 ? nullptr : &attesa, &aperti_);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return sorgente_chiusa;
            if (n == 0) return nessun_byte;
            unsigned char c;
            ssize_t letti = read(term.fd, &c, 1);
            if (letti == 1) return c;
            if (letti < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            return sorgente_chiusa;  // hung up, or no longer our terminal
        }
    }

private:
    const sigset_t& aperti_;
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

void attendi_tasto(bool utf8) {
    // No controlling terminal (a script, a scheduler, CI): there is no key to
    // wait for, and waiting would hang the run, so the wait ends at once.
    // The same where the terminal cannot be had in the foreground or its
    // settings cannot be read or changed: it cannot be read one key at a
    // time without echo.
    term.salvate = false;
    term.in_modo_tasto = 0;
    term.fd = apri_terminale();
    if (term.fd < 0) return;
    {
        Segnali segnali;
        if (entra_in_modo_tasto(segnali.aperti())) {
            Tastiera tastiera(segnali.aperti());
            leggi_tasto(tastiera, utf8);
        }
        torna_normale();
    }
    close(term.fd);
    term.fd = -1;
}

}  // namespace console
