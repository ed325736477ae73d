// The output filter on arbitrary bytes, written in pieces of arbitrary size
// with flushes between some of them, against a plain model: the nine
// characters in UTF-8 when asked, everything else unchanged, and a line end
// after every 80th character of a line on a terminal at least as wide as the
// rule in force says (80 columns on POSIX terminals, 81 on the Windows
// console).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <string>

#include "console/caratteri.h"
#include "console/filtro.h"

namespace {

int colonne_79() { return 79; }
int colonne_80() { return 80; }
int colonne_132() { return 132; }

std::string modello(const std::string& testo, bool utf8, bool largo) {
    std::string fuori;
    int colonna = 0;
    for (char c : testo) {
        if (!utf8) {
            fuori += c;
        } else if (c == a) {
            fuori += "\u00e0";
        } else if (c == e) {
            fuori += "\u00e8";
        } else if (c == u) {
            fuori += "\u00f9";
        } else if (c == b) {
            fuori += "\u2550";
        } else if (c == b1) {
            fuori += "\u2554";
        } else if (c == b2) {
            fuori += "\u2557";
        } else if (c == b3) {
            fuori += "\u255a";
        } else if (c == b4) {
            fuori += "\u255d";
        } else if (c == b5) {
            fuori += "\u2551";
        } else {
            fuori += c;
        }
        colonna = c == '\n' || c == '\r' ? 0 : colonna + 1;
        if (colonna == 80) {
            colonna = 0;
            if (largo) fuori += '\n';
        }
    }
    return fuori;
}

}  // namespace

// The first byte chooses the set-up: bit 0 UTF-8 or not, bits 1-2 no width,
// 79, 80 or 132 columns, bit 3 a line end from 80 or from 81 columns; the
// bytes after it are the text. The sizes of the pieces come from the text's
// own bytes, so the fuzzer explores them too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t quanti) {
    if (quanti == 0) return 0;
    const bool utf8 = dati[0] & 1;
    int (*const scelte[])() = {nullptr, colonne_79, colonne_80, colonne_132};
    int (*colonne)() = scelte[(dati[0] >> 1) & 3];
    const int a_capo_da = dati[0] & 8 ? 81 : 80;
    const bool largo = colonne && colonne() >= a_capo_da;
    const std::string testo(reinterpret_cast<const char*>(dati) + 1, quanti - 1);

    std::stringbuf destinazione;
    {
        console::Filtro filtro(&destinazione, utf8 ? console::codifica_utf8() : console::codifica_cp850(),
                               colonne, a_capo_da);
        std::ostream out(&filtro);
        std::size_t i = 0;
        while (i < testo.size()) {
            const unsigned char scelta = static_cast<unsigned char>(testo[i]);
            const std::size_t pezzo = scelta % 4 == 0 ? 1 : scelta * 13 % 1500 + 1;
            const std::size_t n = pezzo < testo.size() - i ? pezzo : testo.size() - i;
            if (n == 1) {
                out.put(testo[i]);
            } else {
                out.write(testo.data() + i, static_cast<std::streamsize>(n));
            }
            if (scelta % 7 == 0) out.flush();
            i += n;
        }
        if (!out.good()) std::abort();
        // The rest reaches the destination when the filter goes.
    }
    if (destinazione.str() != modello(testo, utf8, largo)) {
        std::fprintf(stderr, "filtro_fuzz: output differs from the model\n");
        std::abort();
    }
    return 0;
}
