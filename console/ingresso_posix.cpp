// POSIX terminals: the terminal's input, for the key waits and the replies
// typed at it, read through one reader of its bytes (console/tasto.h), with
// the reply line edited by the program (console/riga.h).
//
// Key-wait mode is a stretch of time in which the terminal is ours, one key
// at a time, without echo: a Sessione. Where the replies are typed at the
// controlling terminal, one Sessione lasts from the first key wait to the
// end of the run, so that no byte of a key or of a late report ever meets
// the driver's line editing or echo; the replies are edited by the program
// in it. Where they come from elsewhere (a file, a pipe), each key wait is
// a Sessione of its own, and so is each reply line typed at a terminal that
// standard input is and that is not the controlling one.
//
//   opened --entra--> in the foreground --> key-wait mode
//            (a background job stops     (settings saved once; handlers
//             on SIGTTOU until `fg`,      and the changed copy set, then
//             as the driver stops any     in_modo_tasto_)
//             job touching the terminal)
//
//   key-wait mode --Ctrl-Z-------------> reports still owed to the sonda
//                                        read first, up to a second after
//                                        it; then normal mode, stopped
//                                        (fermati); on SIGCONT entra again,
//                                        and the reply line is drawn again
//   key-wait mode --ending signal------> the same wait for the reports, then
//                                        normal mode, then death by it
//   key-wait mode --a stop not caught--> normal mode if the terminal is
//      (SIGSTOP; SIGTTIN or SIGTTOU      ours, then entra again: whoever
//      from kill, or the driver's at a   took over meanwhile may have put
//      read), then SIGCONT; or SIGCONT   other settings in place
//      alone
//   key-wait mode --the end------------> the same wait for the reports, then
//                                        normal mode
//
// The signals of a Sessione are held off everywhere but where it blocks: in
// pselect, and while stopped. The handlers only note what came; the reading
// hands it back as a stop (sorgente_fermata), and Stato::esegui, the one
// place for it, carries it out. So the settings and `in_modo_tasto_` always
// change together, and what a handler asks is done with all the program's
// state at hand: the reports waited for, the reply line left and drawn
// again. The terminal is read without blocking, so that a key the driver
// throws away after pselect saw it (Ctrl-Z does, with all the input it
// holds) leaves the wait in pselect, where the stop is let through, not in
// a read that waits for another key.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "console/piattaforma.h"
#include "console/posix.h"
#include "console/riga.h"
#include "console/tasto.h"

namespace console::piattaforma {

namespace {

// ===========================================================================
// Signals
// ===========================================================================

// What the handlers note, for the reading to hand back.
volatile sig_atomic_t fermata_chiesta = 0;  // Ctrl-Z came
volatile sig_atomic_t fine_chiesta = 0;     // the ending signal that came, or 0
volatile sig_atomic_t ripreso = 0;          // SIGCONT came
volatile sig_atomic_t ridimensionata = 0;   // the window's size changed

// Whether a stop or an end was asked for.
bool chiesta_fermata_o_fine() { return fermata_chiesta || fine_chiesta; }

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

void alla_fine(int sig) { fine_chiesta = sig; }

void alla_fermata(int) { fermata_chiesta = 1; }

void alla_ripresa(int) { ripreso = 1; }

void alla_finestra(int) { ridimensionata = 1; }

// The signals of one Sessione, from its start to its end: held off but where
// it blocks, SIGCONT caught all along, and the handlers for the ending
// signals, Ctrl-Z and a new window size in place only while armed. At the
// end, the old actions and then the old mask: a signal that came meanwhile
// is then taken as it would have been without the Sessione.
class Segnali {
public:
    Segnali() {
        sigemptyset(&gestiti_);
        for (int s : segnali_fine()) sigaddset(&gestiti_, s);
        sigaddset(&gestiti_, SIGTSTP);
        sigaddset(&gestiti_, SIGCONT);
        sigaddset(&gestiti_, SIGWINCH);
        sigprocmask(SIG_BLOCK, &gestiti_, &aperti_);
        installa(SIGCONT, alla_ripresa, ripresa_);
    }

    ~Segnali() {
        disarma();
        if (ripresa_.installata) sigaction(SIGCONT, &ripresa_.azione, nullptr);
        sigprocmask(SIG_SETMASK, &aperti_, nullptr);
    }

    Segnali(const Segnali&) = delete;
    Segnali& operator=(const Segnali&) = delete;

    // The handlers for the ending signals, Ctrl-Z and SIGWINCH in place, once.
    void arma() {
        if (armato_) return;
        vecchie_.resize(segnali_fine().size() + 2);
        for (size_t i = 0; i < segnali_fine().size(); ++i) installa(segnali_fine()[i], alla_fine, vecchie_[i]);
        installa(SIGTSTP, alla_fermata, vecchie_[vecchie_.size() - 2]);
        installa(SIGWINCH, alla_finestra, vecchie_.back());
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

    // The mask the Sessione was started with, which lets its signals through.
    const sigset_t* aperti() const { return &aperti_; }

    // Lets through the signals that came while they were held off, if any
    // did: pselect that finds a byte ready returns without them, and one
    // that waits for nothing lets them through.
    void lascia_passare() const {
        const timespec subito{0, 0};
        pselect(0, nullptr, nullptr, nullptr, &subito, &aperti_);
    }

    // Sends `sig` to `chi` (the process group, or this process) with the
    // signals let through: a stop happens before kill returns, and an ending
    // signal that came before or while stopped is taken here (disarmed, as
    // the Sessione is when it stops: by its default action).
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
    // the Sessione must hear of it to set its mode again.
    void installa(int sig, void (*gestore)(int), Vecchia& v) {
        v.segnale = sig;
        v.installata = false;
        if (sigaction(sig, nullptr, &v.azione) != 0) return;
        if (v.azione.sa_handler == SIG_IGN && sig != SIGCONT) return;
        struct sigaction sa{};
        sa.sa_handler = gestore;
        sa.sa_mask = gestiti_;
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

// tcsetattr, tried again when a signal interrupts it, and only then: a
// terminal hung up fails with EIO for good.
bool imposta(int fd, const termios& t) {
    while (tcsetattr(fd, TCSANOW, &t) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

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

// ===========================================================================
// Key-wait mode
// ===========================================================================

// A stretch in key-wait mode on the terminal `fd`, and the source of its
// bytes. Its signals are armed only while the terminal is in key-wait mode,
// so that outside it (waiting to be in the foreground, stopped by Ctrl-Z) a
// signal takes its default action: a stopped program dies of it as soon as
// it runs again (at once with the SIGCONT that bash's `kill` and `timeout`
// send, on `fg` after dash's), and nothing of it touches the terminal.
class Sessione : public Sorgente {
public:
    // `di_controllo`: `fd` is the controlling terminal, whose job control
    // says when it is ours; any other terminal always is.
    Sessione(int fd, bool di_controllo) : fd_(fd), di_controllo_(di_controllo) {
        fermata_chiesta = 0;
        fine_chiesta = 0;
        ripreso = 0;
        ridimensionata = 0;
    }

    // Normal mode, then the signals as they were (segnali_ goes after).
    ~Sessione() override { esci(); }

    Sessione(const Sessione&) = delete;
    Sessione& operator=(const Sessione&) = delete;

    int fd() const { return fd_; }

    // The settings found when key-wait mode was first set: the player's.
    const termios& normale() const { return normale_; }

    // Key-wait mode, from wherever the Sessione is: in the foreground first,
    // then the settings saved (only the first time: once changed they are
    // no longer the ones to go back to), then the handlers and the changed
    // copy set together. False when the terminal cannot be had or read.
    bool entra() {
        if (in_modo_tasto_) return true;
        if (!aspetta_primo_piano()) return false;
        if (!salvate_) {
            if (tcgetattr(fd_, &normale_) != 0) return false;
            salvate_ = true;
        }
        segnali_.arma();
        if (!imposta(fd_, per_un_tasto(normale_))) {
            segnali_.disarma();
            return false;
        }
        in_modo_tasto_ = true;
        ripreso = 0;  // a SIGCONT noted so far is answered by these settings
        return true;
    }

    // Normal mode if the terminal is ours to change (in the background the
    // settings are another job's), and the ending signals back to their old
    // actions.
    void esci() {
        if (in_modo_tasto_ && in_primo_piano()) imposta(fd_, normale_);
        in_modo_tasto_ = false;
        segnali_.disarma();
    }

    // The next byte; sorgente_fermata while a stop, an end, a new window
    // size or key-wait mode set again after a resume waits to be seen to
    // (Stato::esegui).
    int byte(int ms) override {
        const long long fine = fine_tra(ms);
        for (;;) {
            if (chiesta_fermata_o_fine() || ridimensionata || rientrata_) return sorgente_fermata;
            if (ripreso || !in_modo_tasto_) {
                // After a stop or a SIGCONT, as the diagram at the top has
                // it: out of key-wait mode as far as the terminal is ours,
                // then in again from the start, which in the background
                // stops until `fg`.
                esci();
                if (!entra()) return sorgente_chiusa;
                rientrata_ = true;
                continue;
            }
            // The signals are let through in pselect only, so the wait
            // always goes there first, and what came meanwhile is answered
            // before anything is read.
            const int pronto = aspetta_byte(fd_, fine, segnali_.aperti());
            if (pronto == 0) return nessun_byte;
            if (pronto == -2) return sorgente_chiusa;
            if (pronto < 0) continue;
            segnali_.lascia_passare();
            if (chiesta_fermata_o_fine() || ripreso || ridimensionata) continue;
            const int c = leggi_byte(fd_);
            if (c != nessun_byte) return c;
        }
    }

    // Whether key-wait mode was set again after a resume since last asked.
    bool rientrata() {
        const bool r = rientrata_;
        rientrata_ = false;
        return r;
    }

    // Ctrl-Z: normal mode, then stopped as Ctrl-Z stops any program; on
    // SIGCONT, key-wait mode again, in the foreground. False where the
    // terminal cannot be had so any more.
    bool fermati() {
        esci();
        segnali_.manda(SIGTSTP, getpid());
        rientrata_ = false;
        return entra();
    }

    // An ending signal: normal mode, then the death it brings.
    void muori(int sig) {
        esci();
        segnali_.manda(sig, getpid());
    }

    // Whether the terminal is ours: where it is another job's, nothing is
    // read or drawn, and its settings are left alone.
    bool in_primo_piano() const { return !di_controllo_ || tcgetpgrp(fd_) == getpgrp(); }

private:

    // Returns once this process group owns the terminal. In the background it
    // stops as the terminal driver would stop a job that changes the
    // terminal (SIGTTOU to the process group). False when it cannot stop that
    // way: SIGTTOU ignored or held off by whoever started us, or an orphaned
    // process group, which the kernel does not stop.
    bool aspetta_primo_piano() {
        while (!in_primo_piano()) {
            if (tcgetpgrp(fd_) < 0) return false;
            ripreso = 0;
            segnali_.manda(SIGTTOU, 0);
            if (!ripreso) return false;  // never stopped, so never continued
        }
        return true;
    }

    int fd_;
    bool di_controllo_;
    termios normale_{};
    bool salvate_ = false;
    bool in_modo_tasto_ = false;
    bool rientrata_ = false;
    Segnali segnali_;
};

// The terminal in the settings it has, where key-wait mode cannot be had: a
// byte at a time, waiting for it as long as it takes. It is read first, as
// a read that blocks would be, so that from the background it stops the
// program on SIGTTIN, or fails where that is ignored, before any wait.
class Diretta : public Sorgente {
public:
    explicit Diretta(int fd) : fd_(fd) {}

    int byte(int ms) override {
        const long long fine = fine_tra(ms);
        for (;;) {
            const int c = leggi_byte(fd_);
            if (c != nessun_byte) return c;
            const int pronto = aspetta_byte(fd_, fine, nullptr);
            if (pronto == 0) return nessun_byte;
            if (pronto == -2) return sorgente_chiusa;
        }
    }

private:
    int fd_;
};

// The bytes another source gives, counted.
class Contata : public Sorgente {
public:
    explicit Contata(Sorgente& s) : s_(s) {}

    int byte(int ms) override {
        const int c = s_.byte(ms);
        if (c >= 0) ++dati_;
        return c;
    }

    std::size_t dati() const { return dati_; }

private:
    Sorgente& s_;
    std::size_t dati_ = 0;
};

// What the terminal's driver holds unread on `fd`, in key-wait mode just
// set: typed while the driver had the terminal, and so shown already by its
// echo where the player's settings echo.
std::size_t gia_mostrati(int fd, const termios& normale) {
    int n = 0;
    if ((normale.c_lflag & ECHO) == 0 || ioctl(fd, FIONREAD, &n) != 0 || n < 0) return 0;
    return static_cast<std::size_t>(n);
}

// The terminal's own editing characters, from its settings.
Caratteri caratteri_di(const termios& t) {
    const auto c = [&](int i) {
        const cc_t v = t.c_cc[i];
#ifdef _POSIX_VDISABLE
        if (v == static_cast<cc_t>(_POSIX_VDISABLE)) return -1;
#endif
        return static_cast<int>(v);
    };
    Caratteri car;
    car.cancella = c(VERASE);
    car.uccidi = c(VKILL);
#ifdef VWERASE
    car.parola = c(VWERASE);
#else
    car.parola = -1;
#endif
    car.fine = c(VEOF);
    return car;
}

// The width of the terminal `fd`'s window, 0 where unknown.
int colonne_di(int fd) {
    winsize ws{};
    return ioctl(fd, TIOCGWINSZ, &ws) == 0 ? ws.ws_col : 0;
}

// ===========================================================================
// The terminal
// ===========================================================================

// Opens a terminal on a descriptor above the standard three, so that a
// closed standard input or output never ends up being it; it is read
// without blocking (the flag is this descriptor's own, not standard
// input's).
int apri_terminale(const char* nome) {
    if (!nome) return -1;
    int fd = open(nome, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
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
    // Replies a line at a time, from the line the player edited.
    class Righe : public std::streambuf {
    public:
        explicit Righe(Stato& stato) : stato_(stato) {}

    protected:
        int_type underflow() override {
            if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
            if (!stato_.leggi_riga(riga_)) return traits_type::eof();
            riga_ += '\n';
            setg(riga_.data(), riga_.data(), riga_.data() + riga_.size());
            return traits_type::to_int_type(*gptr());
        }

    private:
        Stato& stato_;
        std::string riga_;
    };

    Stato()
        : fd(apri_terminale("/dev/tty")),
          qui(fd >= 0 && isatty(STDIN_FILENO) && di_controllo(STDIN_FILENO)),
          fd_altro(!qui && isatty(STDIN_FILENO) ? apri_terminale(ttyname(STDIN_FILENO)) : -1),
          utf8(fd >= 0 && tasti_utf8(fd)),
          utf8_altro(fd_altro >= 0 && tasti_utf8(fd_altro)),
          lettore(utf8, adesso_ms),
          lettore_altro(utf8_altro, adesso_ms),
          righe(*this) {}

    // The end: the reports still owed waited for, as at any way out, then
    // the terminal back as the player had it.
    ~Stato() {
        if (sessione) {
            aspetta_ultimi(*sessione);
        } else if (fd >= 0 && rimandabile()) {
            Sessione s(fd, true);
            if (s.entra()) aspetta_ultimi(s);
        }
        sessione.reset();
        if (fd >= 0) close(fd);
        if (fd_altro >= 0) close(fd_altro);
    }

    // While reports are owed to the sonda, within its second, a way out
    // waits for them.
    bool rimandabile() const {
        return lettore.dovuti() > 0 && sondata >= 0 && adesso_ms() < sondata + sonda_ms;
    }

    // The reports owed waited for up to a second after the sonda, all else
    // read meanwhile kept; only a stop or an end asked for ends the wait
    // sooner. A new window size that comes meanwhile stays noted for
    // later; what follows a resume meanwhile is a stop, which draws all
    // again anyway.
    void aspetta_dovuti(Sessione& s) {
        bool finestra = false;
        while (rimandabile() && lettore.aspetta_rapporti(s, sondata + sonda_ms) == Esito::fermata) {
            if (chiesta_fermata_o_fine()) break;
            finestra = finestra || ridimensionata;
            ridimensionata = 0;
            s.rientrata();
        }
        if (finestra) ridimensionata = 1;
    }

    void aspetta_ultimi(Sessione& s) {
        while (rimandabile() && lettore.aspetta_rapporti(s, sondata + sonda_ms) == Esito::fermata) esegui(s, nullptr);
    }

    // What the handlers noted, carried out: the one place for it. A stop or
    // an end waits for the reports owed first, with echo off, so that none
    // reaches the shell's prompt; Ctrl-Z throws away what the terminal
    // holds unread, and with it the rest of a report that was coming in:
    // what came of it is thrown away too, or it would be taken for a key.
    // The reply line being edited, where there is one, is left on a row of
    // its own before, and drawn again after a resume and for a new window.
    void esegui(Sessione& s, Riga* riga) {
        if (chiesta_fermata_o_fine()) {
            const int fine = fine_chiesta;
            fermata_chiesta = 0;
            fine_chiesta = 0;
            // In the background (a SIGCONT from kill, or bg) the terminal
            // and what it sends are another job's.
            const bool nostro = s.in_primo_piano();
            if (nostro) aspetta_dovuti(s);
            if (lettore.dovuti() > 0) lettore.scarta_rapporto_troncato();
            if (riga && nostro) {
                riga->lascia();
                disegna(s, *riga);
            }
            if (fine || fine_chiesta) s.muori(fine ? fine : fine_chiesta);
            fermata_chiesta = 0;
            if (!s.fermati()) return;
            if (riga) riga->riprendi();
        }
        if (s.rientrata() && riga) riga->riprendi();
        if (ridimensionata) {
            ridimensionata = 0;
            if (riga) riga->ridimensiona(colonne_di(s.fd()));
        }
        if (riga) disegna(s, *riga);
    }

    void disegna(Sessione& s, Riga& riga) {
        const std::string d = riga.prendi_disegno();
        scrivi_tutto(s.fd(), d.data(), d.size());
    }

    // The cells the window draws the nine in, as far as the reports `l`
    // took tell.
    static Celle celle_di(const Lettore& l) {
        Celle c;
        return celle_dai_rapporti(l.rapporti(), c) ? c : Celle{};
    }

    // One reply line edited at the terminal of `s`, read through `l`: false
    // at the end of input. The cells of the characters typed are those the
    // reports taken so far tell, and a report taken while the line is
    // edited counts for the characters typed after it. The keys of the
    // next `mostrati` bytes from the terminal were shown by its driver's
    // echo as they were typed, before the line was the program's: the line
    // takes them as the driver showed them, and draws nothing for them.
    bool modifica_riga(Sessione& s, Lettore& l, bool in_utf8, std::string& testo, std::size_t mostrati = 0) {
        const termios& n = s.normale();
        Celle celle = celle_di(l);
        Contata contata(s);
        const std::size_t prima = mostrati > 0 ? l.avanti().size() : 0;
        Riga riga([in_utf8, &celle](std::string_view c) { return celle_carattere(c, in_utf8, celle); },
                  caratteri_di(n), colonne_di(s.fd()), (n.c_lflag & ECHO) != 0,
                  (n.c_oflag & OPOST) && (n.c_oflag & ONLCR) ? "\n" : "\r\n");
        for (;;) {
            std::string tasto;
            const Esito e = l.prendi_tasto(contata, &tasto);
            if (e == Esito::fermata) {
                esegui(s, &riga);
                continue;
            }
            if (e == Esito::chiusa) return false;
            celle = celle_di(l);
            const Chiusura c = riga.premi(tasto);
            // The bytes taken from the terminal so far, this key's last.
            const std::size_t presi = mostrati > 0 ? prima + contata.dati() - l.avanti().size() : 0;
            if (presi > prima && presi <= prima + mostrati) {
                riga.prendi_disegno();
            } else {
                disegna(s, riga);
            }
            if (c == Chiusura::fine) return false;
            if (c == Chiusura::invio) {
                testo = riga.inviata();
                return true;
            }
        }
    }

    // One reply line as the terminal's driver gave it, where key-wait mode
    // cannot be had: its own line editing and echo, and the keys of no
    // editing passed over all the same.
    static bool riga_come_viene(int fd, Lettore& l, std::string& testo) {
        Diretta d(fd);
        Riga riga([](std::string_view c) { return celle_carattere(c, true, Celle{}); }, Caratteri{}, 0, false);
        for (;;) {
            std::string tasto;
            if (l.prendi_tasto(d, &tasto) != Esito::fatto) return false;
            const Chiusura c = riga.premi(tasto);
            if (c == Chiusura::fine) return false;
            if (c == Chiusura::invio) {
                testo = riga.inviata();
                return true;
            }
        }
    }

    // Key-wait mode for the rest of the run, where the replies are typed at
    // the controlling terminal: set at the first key wait. Where it cannot
    // be had again (continued in the background with SIGTTOU ignored) it is
    // given up, and the next wait or line tries a new one: meanwhile a line
    // is the driver's, whose read stops a background job on SIGTTIN.
    Sessione* sessione_di_corsa() {
        if (sessione && !sessione->entra()) sessione.reset();
        if (!sessione) {
            sessione.emplace(fd, true);
            if (!sessione->entra()) sessione.reset();
        }
        return sessione ? &*sessione : nullptr;
    }

    bool leggi_riga(std::string& testo) {
        if (qui) {
            if (Sessione* s = sessione_di_corsa()) return modifica_riga(*s, lettore, utf8, testo);
            return riga_come_viene(fd, lettore, testo);
        }
        if (fd_altro < 0) return riga_come_viene(STDIN_FILENO, lettore_altro, testo);
        Sessione altra(fd_altro, false);
        if (altra.entra()) {
            return modifica_riga(altra, lettore_altro, utf8_altro, testo, gia_mostrati(fd_altro, altra.normale()));
        }
        return riga_come_viene(fd_altro, lettore_altro, testo);
    }

    // The key wait, in key-wait mode: the Sessione of the run, or one of
    // its own.
    bool aspetta_tasto(Sessione& s, Celle* celle) {
        // The sonda goes out in key-wait mode, so that the reports are read
        // here without echo, and the key and the reports are told apart as
        // they come: the player may be quicker.
        const bool chiesto = celle && scrivi_sonda(fd);
        if (chiesto) {
            sondata = adesso_ms();
            lettore.aggiungi_dovuti(rapporti_sonda);
        }
        while (lettore.prendi_tasto(s) == Esito::fermata) esegui(s, nullptr);
        if (chiesto) {
            while (lettore.aspetta_rapporti(s, sondata + rapporti_ms) == Esito::fermata) esegui(s, nullptr);
        }
        return chiesto && celle_dai_rapporti(lettore.rapporti(), *celle);
    }

    int fd;
    bool qui;  // the replies are typed at the controlling terminal
    // Replies from a terminal that is not the keyboard's: no sonda is
    // answered there.
    int fd_altro;
    bool utf8, utf8_altro;  // each terminal's keys come in UTF-8
    Lettore lettore;
    Lettore lettore_altro;
    long long sondata = -1;  // when the sonda was written, in ms
    std::optional<Sessione> sessione;
    Righe righe;
};

Ingresso::Ingresso() : stato_(std::make_unique<Stato>()) {}

Ingresso::~Ingresso() = default;

std::streambuf* Ingresso::risposte() {
    if (!isatty(STDIN_FILENO)) return nullptr;
    return &stato_->righe;
}

bool Ingresso::celle_imparate(Celle& celle) const { return celle_dai_rapporti(stato_->lettore.rapporti(), celle); }

bool Ingresso::aspetta_tasto(Celle* celle) {
    // No controlling terminal (a script, a scheduler, CI): there is no key to
    // wait for, and waiting would hang the run, so the wait ends at once.
    // The same where the terminal cannot be had in the foreground or its
    // settings cannot be read or changed: it cannot be read one key at a
    // time without echo.
    Stato& s = *stato_;
    if (s.fd < 0) return false;
    if (s.qui) {
        Sessione* corsa = s.sessione_di_corsa();
        return corsa && s.aspetta_tasto(*corsa, celle);
    }
    Sessione attesa(s.fd, true);
    if (!attesa.entra()) return false;
    return s.aspetta_tasto(attesa, celle);
}

}  // namespace console::piattaforma
