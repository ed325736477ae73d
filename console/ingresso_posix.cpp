// POSIX terminals: the terminal's input, for the key waits and the replies
// typed at it, read through one reader of its bytes (console/tasto.h) for
// the whole run.
//
// One key wait goes through these states; all its terminal state is
// `tastiera`, and the moves are the member functions of Attesa:
//
//   opened --entra--> in the foreground --> key-wait mode
//            (a background job stops     (settings saved once; handlers
//             on SIGTTOU until `fg`,      and the changed copy set, then
//             as the driver stops any     in_modo_tasto; a SIGCONT noted
//             job touching the terminal)  so far is answered by them)
//
//   key-wait mode --a key--------------> normal mode (esci) --> closed
//   key-wait mode --Ctrl-Z-------------> reports still owed to the sonda
//                                        read first, up to a second after
//                                        it; then normal mode, stopped
//                                        (fermati); on SIGCONT, or at once
//                                        where the stop is dropped, entra
//                                        again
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
// note a stop or a resume for the loop to act on. The terminal is read
// without blocking, so that a key the driver throws away after pselect saw
// it (Ctrl-Z does, with all the input it holds) leaves the wait in pselect,
// where the stop is let through, not in a read that waits for another key.
//
// Replies are read in the terminal's own settings, a line at a time. While
// reports are still owed to the sonda, up to a second after it, Ctrl-Z is
// caught there too, so that the stop reads them first, with echo off: what
// comes after the stop would be the shell's, typed at its prompt.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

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

    // Lets through the signals of the wait that came while they were held
    // off, if any did: pselect that finds a byte ready returns without
    // them, and one that waits for nothing lets them through.
    void lascia_passare() const {
        const timespec subito{0, 0};
        pselect(0, nullptr, nullptr, nullptr, &subito, &aperti_);
    }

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
// Reading the terminal
// ===========================================================================

long long adesso_ms() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// A byte of the terminal, taken without waiting for one: nessun_byte when
// none is there yet, sorgente_chiusa when none can come (hung up, or no
// longer our terminal).
int leggi_byte(int fd) {
    for (;;) {
        unsigned char c;
        const ssize_t letti = read(fd, &c, 1);
        if (letti == 1) return c;
        if (letti < 0 && errno == EINTR) continue;
        if (letti < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return nessun_byte;
        return sorgente_chiusa;
    }
}

// The time left until `fine` (ms from adesso_ms, or -1: none), as a wait:
// for ever where there is no end.
timespec* resto_fino(long long fine, timespec& t) {
    if (fine < 0) return nullptr;
    const long long resta = std::max(fine - adesso_ms(), 0LL);
    t = {static_cast<time_t>(resta / 1000), static_cast<long>(resta % 1000) * 1000000L};
    return &t;
}

// The end of a wait of `ms` from now, as resto_fino takes it.
long long fine_tra(int ms) { return ms < 0 ? -1 : adesso_ms() + ms; }

// Waits for `fd` to have a byte until `fine`, with the signal mask `aperti`
// meanwhile (nullptr: the mask as it is): 1 when it has one, 0 when the
// time is over, -1 when a signal came, -2 when the terminal cannot be
// waited on.
int aspetta_byte(int fd, long long fine, const sigset_t* aperti) {
    fd_set pronti;
    FD_ZERO(&pronti);
    FD_SET(fd, &pronti);
    timespec t;
    const int n = pselect(fd + 1, &pronti, nullptr, nullptr, resto_fino(fine, t), aperti);
    if (n < 0) return errno == EINTR ? -1 : -2;
    return n > 0 ? 1 : 0;
}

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
    explicit Attesa(int fd) {
        tastiera.fd = fd;
        tastiera.salvate = false;
        tastiera.in_modo_tasto = 0;
        sospensione_chiesta = 0;
        ripreso = 0;
    }

    // Normal mode, then the signals as they were (segnali_ goes after).
    ~Attesa() override { esci(); }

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

    // The next byte; sorgente_fermata once for each Ctrl-Z, which fermati
    // carries out.
    int byte(int ms) override {
        const long long fine = fine_tra(ms);
        for (;;) {
            if (sospensione_chiesta) {
                sospensione_chiesta = 0;
                return sorgente_fermata;
            }
            if (ripreso || !tastiera.in_modo_tasto) {
                // After a stop or a SIGCONT, as the diagram at the top has
                // it: out of key-wait mode as far as the terminal is ours,
                // then in again from the start, which in the background
                // stops until `fg`.
                esci();
                if (!entra()) return sorgente_chiusa;
            }
            // The signals are let through in pselect only, so the wait
            // always goes there first, and a stop or a SIGCONT that came
            // meanwhile is answered before anything is read.
            const int pronto = aspetta_byte(tastiera.fd, fine, segnali_.aperti());
            if (pronto == 0) return nessun_byte;
            if (pronto == -2) return sorgente_chiusa;
            if (pronto < 0) continue;
            segnali_.lascia_passare();
            if (sospensione_chiesta || ripreso) continue;
            const int c = leggi_byte(tastiera.fd);
            if (c != nessun_byte) return c;
        }
    }

    // Ctrl-Z: normal mode, then stopped as Ctrl-Z stops any program.
    // Key-wait mode comes back on the next byte asked for, in the foreground.
    void fermati() {
        esci();
        segnali_.manda(SIGTSTP, getpid());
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

    Segnali segnali_;
};

// ===========================================================================
// Replies typed at the terminal
// ===========================================================================

// The terminal in the settings it has, as replies are typed at it: a byte
// at a time, waiting for it as long as it takes. It is read first, as a
// read that blocks would be, so that from the background it stops the
// program on SIGTTIN, or fails where that is ignored, before any wait. Up
// to the time `fermabile` gives (while reports are owed to the sonda,
// within its second), a stop asked for (Ctrl-Z) is caught and handed back
// as sorgente_fermata, so that the stop can read them first; otherwise, and
// after that time, a stop is the usual one.
class Riga : public Sorgente {
public:
    Riga(int fd, std::function<long long()> fermabile) : fd_(fd), fermabile_(std::move(fermabile)) {}

    int byte(int ms) override {
        const long long fine = fine_tra(ms);
        for (;;) {
            const int c = leggi_byte(fd_);
            if (c != nessun_byte) return c;
            const long long fino = fermabile_ ? fermabile_() : -1;
            int pronto;
            if (fino > adesso_ms()) {
                Segnali segnali;
                segnali.arma();
                sospensione_chiesta = 0;
                pronto = aspetta_byte(fd_, fine < 0 ? fino : std::min(fine, fino), segnali.aperti());
                if (sospensione_chiesta) {
                    sospensione_chiesta = 0;
                    return sorgente_fermata;
                }
                if (pronto == 0 && (fine < 0 || fino < fine)) continue;  // the stop is the usual one from now on
            } else {
                pronto = aspetta_byte(fd_, fine, nullptr);
            }
            if (pronto == 0) return nessun_byte;
            if (pronto == -2) return sorgente_chiusa;
        }
    }

private:
    int fd_;
    std::function<long long()> fermabile_;
};

// A line that holds what is left of a report (ESC [ 12 ; 3 R rubbed out in
// part) holds nothing that can be told apart from the report: the reader is
// given a reply out of range for it, so that the question is asked again,
// as for any such reply, and the replies that follow are read as usual.
const std::string fuori_gamma = "-1\n";

// Replies from a terminal, a line at a time, through `lettore`. The
// terminal hands a reader whatever is pending when it goes back to line
// mode after a key wait, as one line: keys typed ahead, the replies to
// come, the key for the last wait. Read a byte at a time, nothing past the
// end of the current line leaves the terminal, so what is typed after it
// stays there for the key wait, as the Windows console's line input leaves
// it for _getch. `fermati` carries out a stop that a reading hands back.
class Righe : public std::streambuf {
public:
    Righe(Lettore& lettore, Sorgente& sorgente, std::function<void()> fermati)
        : lettore_(lettore), sorgente_(sorgente), fermati_(std::move(fermati)) {}

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        std::string riga;
        bool resto = false;
        while (lettore_.prendi_riga(sorgente_, sizeof riga_, riga, resto) == Esito::fermata) fermati_();
        if (resto) riga = fuori_gamma;
        const size_t n = riga.copy(riga_, sizeof riga_);
        setg(riga_, riga_, riga_ + n);
        return n ? traits_type::to_int_type(*gptr()) : traits_type::eof();
    }

private:
    Lettore& lettore_;
    Sorgente& sorgente_;
    std::function<void()> fermati_;
    char riga_[4096];
};

// ===========================================================================
// The terminal
// ===========================================================================

// Opens the controlling terminal on a descriptor above the standard three,
// so that a closed standard input or output never ends up being the
// terminal; it is read without blocking (the flag is this descriptor's
// own, not standard input's).
int apri_terminale() {
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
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

// Writes the sonda on the terminal, whole, unless the window is too narrow
// for it to leave nothing behind.
bool scrivi_sonda(int fd) {
    winsize ws{};
    if (ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col < 5) return false;
    return scrivi_tutto(fd, sonda.data(), sonda.size()) == sonda.size();
}

}  // namespace

// The controlling terminal for the whole run, and the replies typed at it
// where standard input is that terminal; or the replies typed at another
// terminal that standard input is.
struct Ingresso::Stato {
    explicit Stato(bool utf8)
        : fd(apri_terminale()),
          lettore(utf8, adesso_ms),
          riga(fd, [this] { return fermata_rimandata() ? sondata + sonda_ms : -1; }),
          righe(lettore, riga, [this] { fermati_a_una_risposta(); }),
          lettore_altro(false, adesso_ms),
          riga_altra(STDIN_FILENO, {}),
          righe_altre(lettore_altro, riga_altra, [] {}) {}

    ~Stato() {
        if (fd >= 0) close(fd);
    }

    // While reports are owed to the sonda, within its second, a stop waits
    // for them.
    bool fermata_rimandata() const {
        return lettore.dovuti() > 0 && sondata >= 0 && adesso_ms() < sondata + sonda_ms;
    }

    // The stop asked for in key-wait mode: the reports owed first, then
    // stopped. Another Ctrl-Z meanwhile stops it at once. Ctrl-Z throws away
    // what the terminal holds unread, and with it the rest of a report that
    // was coming in: what came of it is thrown away too, or it would be
    // taken for a key.
    void fermati(Attesa& attesa) {
        if (fermata_rimandata()) lettore.aspetta_rapporti(attesa, sondata + sonda_ms);
        if (lettore.dovuti() > 0) lettore.scarta_rapporto_troncato();
        attesa.fermati();
    }

    // The stop asked for while a reply is read: in key-wait mode for it, so
    // that the reports are not echoed; where the terminal cannot be had so,
    // stopped as it is.
    void fermati_a_una_risposta() {
        Attesa attesa(fd);
        if (attesa.entra()) {
            fermati(attesa);
        } else {
            kill(getpid(), SIGTSTP);
        }
    }

    int fd;
    Lettore lettore;
    long long sondata = -1;  // when the sonda was written, in ms
    Riga riga;
    Righe righe;
    // Replies from a terminal that is not the keyboard's: no sonda is
    // answered there.
    Lettore lettore_altro;
    Riga riga_altra;
    Righe righe_altre;
};

Ingresso::Ingresso(bool utf8) : stato_(std::make_unique<Stato>(utf8)) {}

Ingresso::~Ingresso() = default;

std::streambuf* Ingresso::risposte() {
    if (!isatty(STDIN_FILENO)) return nullptr;
    return stato_->fd >= 0 && di_controllo(STDIN_FILENO) ? &stato_->righe : &stato_->righe_altre;
}

bool Ingresso::aspetta_tasto(Celle* celle) {
    // No controlling terminal (a script, a scheduler, CI): there is no key to
    // wait for, and waiting would hang the run, so the wait ends at once.
    // The same where the terminal cannot be had in the foreground or its
    // settings cannot be read or changed: it cannot be read one key at a
    // time without echo.
    Stato& s = *stato_;
    if (s.fd < 0) return false;
    Attesa attesa(s.fd);
    if (!attesa.entra()) return false;
    // The sonda goes out in key-wait mode, so that the reports are read here
    // without echo, and the key and the reports are told apart as they
    // come: the player may be quicker.
    const bool chiesto = celle && scrivi_sonda(s.fd);
    if (chiesto) {
        s.sondata = adesso_ms();
        s.lettore.aggiungi_dovuti(rapporti_sonda);
    }
    while (s.lettore.prendi_tasto(attesa) == Esito::fermata) s.fermati(attesa);
    if (chiesto) {
        while (s.lettore.aspetta_rapporti(attesa, s.sondata + rapporti_ms) == Esito::fermata) s.fermati(attesa);
    }
    return chiesto && celle_dai_rapporti(s.lettore.rapporti(), *celle);
}

}  // namespace console::piattaforma
