// The UTF-16 converter on arbitrary bytes, written in pieces of arbitrary
// size with flushes between some of them. Held against the C library's iconv
// as the model: where iconv takes the whole input as UTF-8, the converter's
// UTF-16 must be iconv's to the unit; where iconv refuses it, the converter
// must have written U+FFFD. Whatever the input: the flushes change nothing of
// the text, no surrogate is left unpaired, and no byte makes more than one
// code unit.
#include <iconv.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>

#include "console/convertitore.h"

namespace {

// The converter's output for `testo`, flushed after the pieces whose lengths
// `tagli` gives (one byte a piece, 0 to 255 bytes long).
std::u16string converti(const std::string& testo, const std::string& tagli) {
    std::u16string uscita;
    {
        console::Convertitore c([&](const char16_t* t, size_t n) {
            if (n == 0) std::abort();  // a write of nothing
            uscita.append(t, n);
            return true;
        });
        std::ostream out(&c);
        size_t da = 0;
        for (char t : tagli) {
            const size_t n = std::min(testo.size() - da, static_cast<size_t>(static_cast<unsigned char>(t)));
            out.write(testo.data() + da, static_cast<std::streamsize>(n)) << std::flush;
            da += n;
        }
        out.write(testo.data() + da, static_cast<std::streamsize>(testo.size() - da));
    }
    return uscita;
}

// iconv's UTF-16 (in the machine's order) for `testo`, false where it is not
// UTF-8 as a whole.
bool modello(const std::string& testo, std::u16string& uscita) {
    static iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) std::abort();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string in = testo;
    std::string out(testo.size() * 2 + 4, '\0');
    char* p = in.data();
    size_t resta = in.size();
    char* q = out.data();
    size_t spazio = out.size();
    if (iconv(cd, &p, &resta, &q, &spazio) == static_cast<size_t>(-1)) return false;
    uscita.clear();
    for (char* r = out.data(); r + 1 < q; r += 2) {
        uscita += static_cast<char16_t>(static_cast<unsigned char>(r[0]) | static_cast<unsigned char>(r[1]) << 8);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n) {
    // The first byte says how many of the next ones are cut lengths.
    if (n == 0) return 0;
    const size_t k = std::min<size_t>(dati[0] % 16, n - 1);
    const std::string tagli(reinterpret_cast<const char*>(dati + 1), k);
    const std::string testo(reinterpret_cast<const char*>(dati + 1 + k), n - 1 - k);

    const std::u16string a_pezzi = converti(testo, tagli);
    const std::u16string intero = converti(testo, "");
    if (a_pezzi != intero) std::abort();
    if (intero.size() > testo.size()) std::abort();
    for (size_t i = 0; i < intero.size(); ++i) {
        const char16_t c = intero[i];
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 == intero.size() || intero[i + 1] < 0xDC00 || intero[i + 1] > 0xDFFF) std::abort();
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            std::abort();
        }
    }
    std::u16string atteso;
    if (modello(testo, atteso)) {
        if (intero != atteso) std::abort();
    } else if (intero.find(u'\uFFFD') == std::u16string::npos) {
        std::abort();
    }
    return 0;
}
