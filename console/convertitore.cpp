/*
 * Gathers UTF-8 bytes in byte_, decodes them into testo_ and hands the result to scrivi_. A full
 * buffer, a flush and the destructor all go through converti(). It empties byte_ except for a
 * character cut off at the end, so the next pass starts on that character's first byte.
 */
#include "console/convertitore.h"

#include <cstring>
#include <utility>

#include "console/utf8.h"

namespace console {

namespace {

constexpr char16_t sostituto = 0xFFFD;  // the replacement character

}  // namespace

Convertitore::Convertitore(ScriviUtf16 scrivi) : scrivi_(std::move(scrivi)) {
    setp(byte_, byte_ + capienza);
}

Convertitore::~Convertitore() { converti(true); }

Convertitore::int_type Convertitore::overflow(int_type c) {
    if (!converti(false)) return traits_type::eof();
    // There is room for c: converti() keeps at most three bytes.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int Convertitore::sync() { return converti(false) ? 0 : -1; }

bool Convertitore::converti(bool fine) {
    const auto* p = reinterpret_cast<const unsigned char*>(pbase());
    const auto* const ultimo = reinterpret_cast<const unsigned char*>(pptr());
    size_t k = 0;       // code units made
    size_t tenuti = 0;  // bytes of an incomplete last character
    while (p != ultimo) {
        if (*p < 0x80) {
            testo_[k++] = *p++;
            continue;
        }
        const InizioUtf8 i = inizio_utf8(*p);
        if (i.lunghezza == 0) {
            testo_[k++] = sostituto;
            ++p;
            continue;
        }
        unsigned punto = i.bit;
        int letti = 1;
        unsigned minimo = i.minimo, massimo = i.massimo;
        // The lead byte's bounds hold for the second byte alone. A byte out of range is not
        // consumed: the outer loop reads it as a new start.
        while (letti < i.lunghezza && p + letti != ultimo && p[letti] >= minimo && p[letti] <= massimo) {
            punto = punto << 6 | (p[letti] & 0x3Fu);
            ++letti;
            minimo = 0x80;
            massimo = 0xBF;
        }
        if (letti < i.lunghezza && p + letti == ultimo && !fine) {
            // The rest of the character may come with the next write.
            tenuti = static_cast<size_t>(letti);
            break;
        }
        p += letti;
        if (letti < i.lunghezza) {
            testo_[k++] = sostituto;
        } else if (punto < 0x10000) {
            testo_[k++] = static_cast<char16_t>(punto);
        } else {
            // U+1F600 leaves 0xF600, which gives the pair 0xD83D 0xDE00.
            punto -= 0x10000;
            testo_[k++] = static_cast<char16_t>(0xD800 + (punto >> 10));
            testo_[k++] = static_cast<char16_t>(0xDC00 + (punto & 0x3FF));
        }
    }
    // The kept bytes may overlap their new place, hence memmove; setp() resets pptr(), so pbump()
    // must follow it.
    std::memmove(byte_, p, tenuti);
    setp(byte_, byte_ + capienza);
    pbump(static_cast<int>(tenuti));
    return k == 0 || scrivi_(testo_, k);
}

}  // namespace console
