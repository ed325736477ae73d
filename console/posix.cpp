// POSIX terminals: standard output, its character set and its window. The
// terminal's input, for the key waits and the replies, is in
// ingresso_posix.cpp.
#include <iconv.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <streambuf>
#include <string>

#include "console/piattaforma.h"
#include "console/posix.h"

namespace console::piattaforma {

// ===========================================================================
// Output
// ===========================================================================

// Without this a write to a pipe whose reader has gone would kill the
// program with SIGPIPE; ignored, the write fails like any other output error
// and the quiz goes on to its end and its exit status 0.
void prepara_uscita() { signal(SIGPIPE, SIG_IGN); }

size_t scrivi_tutto(int fd, const char* s, size_t n) {
    size_t fatti = 0;
    while (fatti < n) {
        ssize_t k = write(fd, s + fatti, n - fatti);
        if (k > 0) fatti += static_cast<size_t>(k);
        else if (k < 0 && errno == EINTR) continue;
        else break;  // a closed pipe or a full disk: the rest is lost
    }
    return fatti;
}

namespace {

// Standard output straight to its descriptor. The output filter already
// gathers text and hands it over when the program flushes, so the C
// library's buffer in between (the one std::cout shares with stdio) would
// only copy it once more.
class SuDescrittore : public std::streambuf {
public:
    explicit SuDescrittore(int fd) : fd_(fd) {}

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        return static_cast<std::streamsize>(scrivi_tutto(fd_, s, static_cast<size_t>(n)));
    }

    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        char ch = traits_type::to_char_type(c);
        return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
    }

private:
    int fd_;
};

}  // namespace

std::streambuf* buffer_uscita() {
    static SuDescrittore uscita(STDOUT_FILENO);
    return &uscita;
}

// ===========================================================================
// Character set
// ===========================================================================

namespace {

// The locale the environment names for characters: the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty, as setlocale takes it.
const char* nome_locale() {
    for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v) return v;
    }
    return nullptr;
}

// The locale's character set. Where the locale named by the environment is
// not installed, its name has the last word: the terminal was most likely
// set up from the same name.
std::string insieme_locale() {
    if (std::setlocale(LC_CTYPE, "")) {
        std::string insieme = nl_langinfo(CODESET);
        // Back to the C locale every program starts in: only the set's name
        // was wanted. The rest of the program reads and writes bytes, and
        // none of it may change with the user's locale.
        std::setlocale(LC_CTYPE, "C");
        return insieme_del_locale(insieme.c_str(), nome_locale());
    }
    return insieme_del_locale(nullptr, nome_locale());
}

// `utf8` in the character set `insieme`, or "" where it has no such
// character or the C library cannot convert to it.
std::string converti(const std::string& utf8, const std::string& insieme) {
    iconv_t cd = iconv_open(insieme.c_str(), "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "";
    std::string da = utf8;
    char uscita[16];
    char* in = da.data();
    size_t resto_in = da.size();
    char* out = uscita;
    size_t resto_out = sizeof uscita;
    bool ok = iconv(cd, &in, &resto_in, &out, &resto_out) != static_cast<size_t>(-1) &&
              iconv(cd, nullptr, nullptr, &out, &resto_out) != static_cast<size_t>(-1);
    iconv_close(cd);
    return ok ? std::string(uscita, static_cast<size_t>(out - uscita)) : "";
}

// What the settings of standard output's terminal say of UTF-8. A window of
// GNU screen (STY set) has the flag screen found on the terminal it was
// started on, not one of its own: screen shows a window in UTF-8 only when
// it was started under a UTF-8 locale (which the window then has too) or
// with -U, and otherwise takes the bytes 0x80-0x9F for control codes. Under
// the C locale there the flag proves nothing, so it counts as off.
Iutf8 leggi_iutf8(int fd) {
    if (std::getenv("STY")) return Iutf8::spento;
#ifdef IUTF8
    termios t;
    if (tcgetattr(fd, &t) != 0) return Iutf8::ignoto;
    return t.c_iflag & IUTF8 ? Iutf8::acceso : Iutf8::spento;
#else
    return Iutf8::ignoto;
#endif
}

}  // namespace

Codifica codifica_uscita() {
    std::string insieme = insieme_locale();
    const bool terminale = isatty(STDOUT_FILENO) == 1;
    switch (insieme_di_uscita(insieme, terminale, terminale ? leggi_iutf8(STDOUT_FILENO) : Iutf8::ignoto)) {
        case Insieme::utf8: return codifica_utf8();
        case Insieme::ascii: return codifica_ascii();
        case Insieme::del_locale:
            return codifica_convertita([&](const std::string& c) { return converti(c, insieme); });
        case Insieme::cp850: break;
    }
    return codifica_cp850();
}

// A terminal's keys come in UTF-8 where it would be written to in UTF-8,
// or in its ASCII stand-ins, which are for a terminal of today too: by the
// locale and the terminal's own flag, as standard output's set is chosen,
// wherever standard output goes.
bool tasti_utf8(int fd) {
    const Insieme i = insieme_di_uscita(insieme_locale(), true, leggi_iutf8(fd));
    return i == Insieme::utf8 || i == Insieme::ascii;
}

// ===========================================================================
// The sonda
// ===========================================================================

// The terminal can be asked where its cursor is when standard output is the
// controlling terminal itself, which is where the key wait reads the answer
// (not another terminal, nor a file while the keyboard is a terminal), and
// TERM names a terminal that understands the question: a dumb one, or none
// named (a scheduler, an editor's shell buffer), would show it as text or
// never answer.
bool sondabile() {
    const char* nome = std::getenv("TERM");
    if (!nome || !*nome || std::string(nome) == "dumb") return false;
    return di_controllo(STDOUT_FILENO);
}

// Only the controlling terminal tells its foreground process group: for any
// other, tcgetpgrp fails.
bool di_controllo(int fd) { return tcgetpgrp(fd) != -1; }

// ===========================================================================
// Window size
// ===========================================================================

Dimensioni dimensioni() {
    winsize ws{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) return {};
    return {ws.ws_col, ws.ws_row};
}

// A terminal here leaves the cursor at the right edge after a character in
// the last column until the next one comes: a line end there ends the row
// with no empty row after it, so the row holds all the window's columns.
const bool a_capo_subito = false;

}  // namespace console::piattaforma
