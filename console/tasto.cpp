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

// Each function below reads what follows the bytes already taken, up to the
// end of the key.

// The rest of the character that begins with `c`.
void prendi_resto_carattere(Sorgente& s, int c, bool utf8) {
    if (!utf8) return;
    for (int i = annunciati(c); i > 0; --i) {
        if (!continuazione(s.byte(resto_ms))) return;  // no byte in time, or one that ends the key
    }
}

// After ESC [: up to the final byte.
void prendi_resto_csi(Sorgente& s) {
    int c = s.byte(resto_ms);
    if (c == '[') {
        s.byte(resto_ms);  // the last byte of ESC [ [ x
        return;
    }
    for (int presi = 1; presi < csi_max; ++presi) {
        bool parametro = c >= 0x20 && c <= 0x3F;
        if (!parametro) return;  // a final byte, no byte, or no sequence
        c = s.byte(resto_ms);
    }
}

// After ESC; `meta` when that ESC was itself a prefix.
void prendi_dopo_esc(Sorgente& s, bool utf8, bool meta) {
    int c = s.byte(resto_ms);
    if (c < 0) return;
    if (c == '[') {
        prendi_resto_csi(s);
    } else if (c == 'O') {
        s.byte(resto_ms);  // the last byte of ESC O x
    } else if (c == esc && !meta) {
        prendi_dopo_esc(s, utf8, true);
    } else {
        prendi_resto_carattere(s, c, utf8);
    }
}

}  // namespace

void prendi_tasto(Sorgente& s, bool utf8) {
    int c = s.byte(-1);
    if (c < 0) return;
    if (c == esc) {
        prendi_dopo_esc(s, utf8, false);
    } else {
        prendi_resto_carattere(s, c, utf8);
    }
}

}  // namespace console
