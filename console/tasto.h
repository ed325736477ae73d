// How the bytes a terminal sends for one keystroke make one key: the escape
// sequences of the terminals in use, Alt- and Meta-prefixed keys, and one
// character of the terminal's character set. Pure logic: the bytes come from
// a source the caller gives, so a test drives it with byte strings and a
// clock of its own.
#pragma once

namespace console {

// Where the bytes of a key come from.
class Sorgente {
public:
    virtual ~Sorgente() = default;

    // The next byte (0-255), waiting for it at most `ms` milliseconds, or for
    // ever when `ms` is negative. nessun_byte when none came in time,
    // sorgente_chiusa when none can come any more.
    virtual int byte(int ms) = 0;
};

inline constexpr int nessun_byte = -1;
inline constexpr int sorgente_chiusa = -2;

// How long the next byte of a key that has begun is waited for. A slow remote
// link can put tens of milliseconds between the bytes of one key; a person
// pressing Esc and then another key takes longer than this.
inline constexpr int resto_ms = 200;

// Takes one whole key from `s`, or nothing when the source closes before a
// key. A key is one of:
//  - a lone ESC (nothing follows within resto_ms);
//  - ESC [, parameters (0x30-0x3F) and intermediates (0x20-0x2F), and a final
//    byte (0x40-0x7E): arrows, Home, F5 and up on most terminals;
//  - ESC [ [ and one byte: F1-F5 on the Linux console;
//  - ESC O and one byte: F1-F4 and the keypad in application mode;
//  - ESC and one of the above: the same keys with Meta (rxvt's Alt+arrow);
//  - ESC and one character: Alt and that key;
//  - one character: with `utf8`, a lead byte and the continuation bytes
//    (0x80-0xBF) it announces; otherwise one byte.
// Only after an ESC, and inside a sequence, is the next byte waited for. A
// byte that cannot continue the key it arrives in ends that key and is taken
// with it: a terminal cannot take a byte back.
void prendi_tasto(Sorgente& s, bool utf8);

}  // namespace console
