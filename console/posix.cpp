// POSIX terminals: the key wait on the controlling terminal, the character
// set from the locale, and the width from the terminal driver.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "console/piattaforma.h"

namespace console {

// ===========================================================================
// Output
// ===========================================================================

// Without this a write to a pipe whose reader has gone would kill the
// program with SIGPIPE; ignored, the write fails like any other output error
// and the quiz goes on to its end and its exit status 0.
void prepara_uscita() { signal(SIGPIPE, SIG_IGN); }

// ===========================================================================
// Character set
// ===========================================================================

namespace {

bool nome_utf8(const char* s) {
    std::string n;
    for (; *s; ++s) {
        if (*s != '-' && *s != '_') n += static_cast<char>(*s >= 'A' && *s <= 'Z' ? *s - 'A' + 'a' : *s);
    }
    return n == "utf8";
}

// A locale name such as "it_IT.UTF-8" or "C.utf8": is its character set UTF-8?
bool locale_utf8(const char* nome) {
    const char* punto = std::strchr(nome, '.');
    if (!punto) return false;
    std::string set(punto + 1);
    set = set.substr(0, set.find('@'));
    return nome_utf8(set.c_str());
}

}  // namespace

bool uscita_utf8() {
    if (std::setlocale(LC_CTYPE, "")) {
        bool utf8 = nome_utf8(nl_langinfo(CODESET));
        std::setlocale(LC_CTYPE, "C");
        return utf8;
    }
    // The locale named by the environment is not installed: take its name's
    // word for the character set, as the terminal was set up from it too.
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return locale_utf8(v);
    }
    return false;
}

// ===========================================================================
// Width
// ===========================================================================

int larghezza() {
    if (!isatty(STDOUT_FILENO)) return 0;
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return 0;
    return ws.ws_col;
}

// ===========================================================================
// Key wait
// ===========================================================================

namespace {

// The terminal being waited on, for the signal handlers. `attivo` is set
// only while the terminal is in key-wait mode.
int tty = -1;
termios originale;
termios grezzo;
volatile sig_atomic_t attivo = 0;

constexpr int segnali_fine[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Ctrl-C and the like: put the terminal back, then die of the same signal.
// The handler was installed with SA_RESETHAND, so the re-raised signal,
// delivered when the handler returns, takes its usual course.
void alla_fine(int sig) {
    int salvato = errno;
    if (attivo) tcsetattr(tty, TCSANOW, &originale);
    raise(sig);
    errno = salvato;
}

// Ctrl-Z: put the terminal back and stop; once resumed, key-wait mode again.
// If resumed in the background, tcsetattr stops the program with SIGTTOU
// until it is brought to the foreground, so nothing spins and the shell's
// terminal settings are not touched meanwhile.
void alla_sospensione(int) {
    int salvato = errno;
    if (attivo) tcsetattr(tty, TCSANOW, &originale);
    signal(SIGTSTP, SIG_DFL);
    sigset_t tstp;
    sigemptyset(&tstp);
    sigaddset(&tstp, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
    raise(SIGTSTP);
    // Here after SIGCONT.
    sigprocmask(SIG_BLOCK, &tstp, nullptr);
    struct sigaction sa{};
    sa.sa_handler = alla_sospensione;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTSTP, &sa, nullptr);
    if (attivo) tcsetattr(tty, TCSANOW, &grezzo);
    errno = salvato;
}

// Resumed after a stop that was not ours (SIGSTOP): the shell may have put
// its own settings back meanwhile.
void alla_ripresa(int) {
    int salvato = errno;
    if (attivo) tcsetattr(tty, TCSANOW, &grezzo);
    errno = salvato;
}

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

// One byte, waiting at most `ms` milliseconds; -1 when none came.
int byte_entro(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        int n = poll(&p, 1, ms);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0 || !(p.revents & POLLIN)) return -1;
        unsigned char c;
        ssize_t r = read(fd, &c, 1);
        if (r < 0 && errno == EINTR) continue;
        return r == 1 ? c : -1;
    }
}

// Blocks for the first byte of a key; -1 when the terminal is gone.
int primo_byte(int fd) {
    for (;;) {
        unsigned char c;
        ssize_t r = read(fd, &c, 1);
        if (r == 1) return c;
        if (r < 0 && errno == EINTR) continue;
        return -1;
    }
}

// The bytes of a key sent as an escape sequence or as a UTF-8 character
// arrive together, so after the first byte the rest is read with a short
// time-out: a lone Esc, or a stray lead byte, is not kept waiting on.
constexpr int resto_ms = 50;
constexpr int sequenza_max = 32;

void leggi_resto(int fd, int c) {
    if (c == 0x1B) {
        int d = byte_entro(fd, resto_ms);
        if (d == '[') {
            // CSI: parameters and intermediates up to a final byte 0x40-0x7E.
            // Arrow and function keys, whatever the terminal adds to them.
            for (int i = 0; i < sequenza_max; ++i) {
                int f = byte_entro(fd, resto_ms);
                if (f < 0 || (f >= 0x40 && f <= 0x7E)) break;
            }
        } else if (d == 'O') {
            byte_entro(fd, resto_ms);  // SS3: one more byte (F1-F4, keypad)
        }
        // Otherwise d was the key of Alt+key, or nothing came: a bare Esc.
        return;
    }
    int seguono = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
    for (int i = 0; i < seguono; ++i) {
        if (byte_entro(fd, resto_ms) < 0) break;
    }
}

// Key-wait mode for as long as it lives: settings saved once, a changed copy
// set, the signal handlers in place; all undone by the destructor.
class Modo {
public:
    explicit Modo(int fd) {
        tty = fd;
        if (tcgetattr(fd, &originale) != 0) return;
        grezzo = originale;
        // One key at a time, not a line, and not shown. ISIG stays on so
        // that Ctrl-C, Ctrl-\ and Ctrl-Z keep their usual meaning.
        grezzo.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
        // Block until at least one byte is there, with no timer.
        grezzo.c_cc[VMIN] = 1;
        grezzo.c_cc[VTIME] = 0;

        for (size_t i = 0; i < std::size(segnali_fine); ++i) {
            gestisci(segnali_fine[i], alla_fine, SA_RESETHAND, vecchi_[i]);
        }
        gestisci(SIGTSTP, alla_sospensione, 0, vecchio_tstp_);
        gestisci(SIGCONT, alla_ripresa, 0, vecchio_cont_);

        attivo = 1;
        // TCSANOW, not TCSAFLUSH: a key typed ahead is the key waited for.
        if (tcsetattr(fd, TCSANOW, &grezzo) != 0) {
            attivo = 0;
            ripristina_segnali();
            return;
        }
        pronto_ = true;
    }

    ~Modo() {
        if (!pronto_) return;
        tcsetattr(tty, TCSANOW, &originale);
        attivo = 0;
        ripristina_segnali();
    }

    Modo(const Modo&) = delete;
    Modo& operator=(const Modo&) = delete;

    bool pronto() const { return pronto_; }

private:
    // Installs `gestore` for `sig`, keeping the old action in `vecchia`. A
    // signal the program was started with ignored (SIGINT and SIGQUIT under
    // nohup or `&` in a script, SIGTSTP where there is no job control) stays
    // ignored: ending or stopping on it would surprise whoever started us.
    static void gestisci(int sig, void (*gestore)(int), int flag, struct sigaction& vecchia) {
        sigaction(sig, nullptr, &vecchia);
        if (vecchia.sa_handler == SIG_IGN) return;
        struct sigaction sa{};
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = flag;
        sa.sa_handler = gestore;
        sigaction(sig, &sa, nullptr);
    }

    void ripristina_segnali() {
        for (size_t i = 0; i < std::size(segnali_fine); ++i) {
            sigaction(segnali_fine[i], &vecchi_[i], nullptr);
        }
        sigaction(SIGTSTP, &vecchio_tstp_, nullptr);
        sigaction(SIGCONT, &vecchio_cont_, nullptr);
    }

    bool pronto_ = false;
    struct sigaction vecchi_[std::size(segnali_fine)];
    struct sigaction vecchio_tstp_;
    struct sigaction vecchio_cont_;
};

}  // namespace

void attendi_tasto() {
    // No controlling terminal (a script, a scheduler, CI): there is no key to
    // wait for, and waiting would hang the run, so the wait ends at once.
    int fd = apri_terminale();
    if (fd < 0) return;
    {
        // A terminal whose settings cannot be read or changed cannot be read
        // one key at a time without echo; the wait ends at once there too.
        Modo modo(fd);
        if (modo.pronto()) {
            int c = primo_byte(fd);
            if (c >= 0) leggi_resto(fd, c);
        }
    }
    close(fd);
}

}  // namespace console
