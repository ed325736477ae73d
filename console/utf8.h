// UTF-8's lead bytes, for every reader of UTF-8 here: the console's
// converter, the key reader and the reply line's editor.
#pragma once

namespace console {

// How many bytes a character that starts with `c` has (0: `c` starts none
// of two bytes or more), its payload bits, and the range its second byte
// must be in: the narrower ranges after E0, ED, F0 and F4 keep out overlong
// forms, surrogates and code points past U+10FFFF.
struct InizioUtf8 {
    int lunghezza;
    unsigned bit;
    unsigned minimo, massimo;
};

inline InizioUtf8 inizio_utf8(unsigned char c) {
    if (c >= 0xC2 && c <= 0xDF) return {2, c & 0x1Fu, 0x80, 0xBF};
    if (c >= 0xE0 && c <= 0xEF) return {3, c & 0x0Fu, c == 0xE0 ? 0xA0u : 0x80u, c == 0xED ? 0x9Fu : 0xBFu};
    if (c >= 0xF0 && c <= 0xF4) return {4, c & 0x07u, c == 0xF0 ? 0x90u : 0x80u, c == 0xF4 ? 0x8Fu : 0xBFu};
    return {0, 0, 0, 0};
}

}  // namespace console
