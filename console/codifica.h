// Which bytes stand for the nine characters beyond ASCII on standard output,
// and how the character set is chosen from the locale and the terminal.
#pragma once

#include <array>
#include <functional>
#include <string>

namespace console {

// One of the nine characters beyond ASCII, in each form it is written in.
struct Carattere {
    char cp850;        // its byte in code page 850, as the quiz writes it
    const char* utf8;  // in UTF-8
    char ascii;        // the one-column ASCII stand-in
};

// The nine: a, e, u, b, b1, b2, b3, b4 and b5, in that order.
extern const std::array<Carattere, 9> nove;

// How the nine characters are written.
struct Codifica {
    bool utf8 = false;  // in UTF-8: the terminal's keys then come in UTF-8 too
    // The bytes written for each of the nine, in the order of `nove`.
    std::array<std::string, 9> testo;
};

// Each of the nine as its own code-page-850 byte.
Codifica codifica_cp850();

// Each of the nine in UTF-8.
Codifica codifica_utf8();

// Each of the nine as its one-column ASCII stand-in (a, e, u for the
// letters, + for the corners, = and | for the lines), for a terminal whose
// character set is not known. Its keys are taken to come in UTF-8 still:
// that is what a terminal of today sends, and a UTF-8 key read as single
// bytes would leave a byte behind for the first reply.
Codifica codifica_ascii();

// Each of the nine as `converti` writes its UTF-8 form in another character
// set. Where that gives nothing, or more than one byte (a character missing
// from the set, or one a multi-byte set may show two columns wide), a
// one-column ASCII stand-in is written instead, so the box keeps its shape:
// a, e and u for the letters, + for the corners, = and | for the lines.
Codifica codifica_convertita(const std::function<std::string(const std::string& utf8)>& converti);

// Where the nine go.
enum class Insieme {
    cp850,       // as their own bytes: files, pipes and non-UTF-8 consoles
    utf8,        // in UTF-8
    del_locale,  // in the locale's own character set, with stand-ins
    ascii,       // as ASCII stand-ins, keys in UTF-8
};

// What a terminal's settings say of UTF-8: its IUTF8 input flag, which
// UTF-8 terminal emulators, tmux and ssh set, on or off; or nothing, where
// the system has no such flag or the settings cannot be read.
enum class Iutf8 { acceso, spento, ignoto };

// The character set of the locale: `codeset` as the C library names it
// where the locale is installed (nullptr where it is not), otherwise what
// the locale's name `nome` says after its dot ("it_IT.ISO-8859-1@euro"),
// otherwise that of the C locale, which the C library falls back to.
std::string insieme_del_locale(const char* codeset, const char* nome);

// The character set to write in for a locale whose character set is
// `insieme` (as insieme_del_locale gives it), with standard output a
// terminal or not, and what the terminal's settings say (`iutf8`). UTF-8
// stays UTF-8. On a terminal, the C locale's ASCII (the locale was never
// set, as after ssh or in a container) means UTF-8 where the terminal says
// it shows UTF-8 or has no way to say it; where it says it does not, the
// ASCII stand-ins, since the bytes 0x80-0x9F of UTF-8 are control codes to
// an 8-bit terminal and one of them mutes it. Any other set is written in
// that set. Output that is not a terminal keeps the code-page-850 bytes for
// every set but UTF-8, so files and pipes get the bytes they always got.
Insieme insieme_di_uscita(const std::string& insieme, bool terminale, Iutf8 iutf8);

}  // namespace console
