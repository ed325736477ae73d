#include "console/tasto.h"

namespace console {

namespace {

constexpr int esc = 0x1B;

// A CSI sequence longer than this is no key any terminal sends: the key
// ends there rather than swallowing whatever is typed next.
constexpr int csi_max = 32;

bool continuazione(int c) { return c >= 0x80 && c <= 0xBF; }

// How many continuation bytes a UTF-8 lead byte announces; 0 for a byte
// that does not lead a character of two or more bytes.
int annunciati(int c) {
    if (c >= 0xC2 && c <= 0xDF) return 1;
    if (c >= 0xE0 && c <= 0xEF) return 2;
    if (c >= 0xF0 && c <= 0xF4) return 3;
    return 0;
}

// Each function below reads what follows the bytes already taken and
// returns how many more it took.

// The rest of the character that begins with `c`.
int resto_carattere(Sorgente& s, int c, bool utf8) {
    if (!utf8) return 0;
    int presi = 0;
    for (int i = annunciati(c); i > 0; --i) {
        int d = s.byte(resto_ms);
        if (d < 0) break;
        ++presi;
        if (!continuazione(d)) break;
    }
    return presi;
}

// One byte, if one comes: the last of ESC O x and ESC [ [ x.
int un_byte(Sorgente& s) { return s.byte(resto_ms) >= 0 ? 1 : 0; }

// After ESC [: up to the final byte.
int resto_csi(Sorgente& s) {
    int c = s.byte(resto_ms);
    if (c < 0) return 0;
    if (c == '[') return 1 + un_byte(s);
    for (int presi = 1;; ++presi) {
        bool parametro = c >= 0x20 && c <= 0x3F;
        if (!parametro || presi == csi_max) return presi;  // a final byte, or no sequence
        c = s.byte(resto_ms);
        if (c < 0) return presi;
    }
}

// After ESC; `meta` when that ESC was itself a prefix.
int dopo_esc(Sorgente& s, bool utf8, bool meta) {
    int c = s.byte(resto_ms);
    if (c < 0) return 0;
    if (c == '[') return 1 + resto_csi(s);
    if (c == 'O') return 1 + un_byte(s);
    if (c == esc && !meta) return 1 + dopo_esc(s, utf8, true);
    return 1 + resto_carattere(s, c, utf8);
}

}  // namespace

int prendi_tasto(Sorgente& s, bool utf8) {
    int c = s.byte(-1);
    if (c < 0) return 0;
    if (c == esc) return 1 + dopo_esc(s, utf8, false);
    return 1 + resto_carattere(s, c, utf8);
}

}  // namespace console
