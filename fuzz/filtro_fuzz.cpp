// The output filter on arbitrary bytes, written in pieces of arbitrary size
// with flushes between some of them. Where the text is laid out as on the
// console (no terminal, or one of 80 columns or more) it is held against a
// plain model: the nine characters in UTF-8 when asked, the mark that ends
// a line of a paragraph as a line end, everything else unchanged, and a line
// end after every 80th cell of a line on a terminal where a row holds 80
// cells and a line end (80 columns on POSIX terminals, 81 on the Windows
// console), or before a two-cell character that would cross that edge. On a
// narrower terminal, where lines break at blanks, what must hold is checked
// instead: no row is longer in cells than the window allows (but for a
// two-cell character alone on a one-cell row), and every byte but the blanks,
// the marks and line ends comes out, in order. The nine take one cell each,
// or two.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>

#include "console/caratteri.h"
#include "console/filtro.h"
#include "console/finestra.h"
#include "tests/aiuti.h"

namespace {

int colonne_1() { return 1; }
int colonne_20() { return 20; }
int colonne_41() { return 41; }
int colonne_79() { return 79; }
int colonne_80() { return 80; }
int colonne_81() { return 81; }
int colonne_132() { return 132; }

// The longest row: cells between two line ends or carriage returns.
std::size_t riga_massima(const std::string& s, const console::Celle& celle) {
    std::size_t massima = 0, riga = 0;
    for (char c : s) {
        riga = c == '\n' || c == '\r' ? 0 : riga + static_cast<std::size_t>(celle.di(c));
        if (riga > massima) massima = riga;
    }
    return massima;
}

std::string modello(const std::string& testo, bool utf8, bool largo, const console::Celle& celle) {
    std::string fuori;
    int colonna = 0;
    for (char c : testo) {
        const int w = c == '\n' || c == '\r' || c == console::continua ? 0 : celle.di(c);
        if (colonna + w > 80) {
            colonna = 0;
            if (largo) fuori += '\n';
        }
        if (c == console::continua) c = '\n';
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
        colonna = c == '\n' || c == '\r' ? 0 : colonna + w;
        if (colonna == 80) {
            colonna = 0;
            if (largo) fuori += '\n';
        }
    }
    return fuori;
}

}  // namespace

// The first byte chooses the set-up: bit 0 UTF-8 or not, bits 1-3 no width
// or 1, 20, 41, 79, 80, 81 or 132 columns, bit 4 a full last column that
// wraps at once (the Windows console) or not, bit 5 the box characters two
// cells wide, bit 6 the letters; the bytes after it are the text. The sizes of the pieces come from the text's own bytes, so the
// fuzzer explores them too.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t quanti) {
    if (quanti == 0) return 0;
    int (*const scelte[])() = {nullptr,     colonne_1,   colonne_20,  colonne_41,
                               colonne_79, colonne_80, colonne_81, colonne_132};
    int (*colonne)() = scelte[(dati[0] >> 1) & 7];
    const bool a_capo_subito = dati[0] & 16;
    const bool stretta = colonne && console::stretta(colonne());
    // Rows are counted in bytes: on a narrow window, the nine as single bytes.
    const bool utf8 = (dati[0] & 1) && !stretta;
    const bool largo = colonne && console::colonne_utili(colonne(), a_capo_subito) >= 80;
    // Cells count only where a window lays the text out.
    const console::Celle celle = colonne ? console::Celle{dati[0] & 32 ? 2 : 1, dati[0] & 64 ? 2 : 1}
                                         : console::Celle{};
    const std::string testo(reinterpret_cast<const char*>(dati) + 1, quanti - 1);

    // The window as the console tells it the filter, asked at each pass.
    std::function<console::Finestra()> finestra;
    if (colonne) {
        finestra = [&] {
            console::Finestra f;
            f.colonne = colonne();
            f.utili = console::colonne_utili(f.colonne, a_capo_subito);
            f.celle = celle;
            return f;
        };
    }
    std::stringbuf destinazione;
    {
        console::Filtro filtro(&destinazione, utf8 ? console::codifica_utf8() : console::codifica_cp850(), finestra);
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
    const std::string fuori = destinazione.str();
    if (stretta) {
        const int misura = console::colonne_utili(colonne(), a_capo_subito);
        // A character wider than a whole row still takes one.
        const int limite = std::max(misura, std::max(celle.riquadro, celle.lettere));
        if (riga_massima(fuori, celle) > static_cast<std::size_t>(limite)) {
            std::fprintf(stderr, "filtro_fuzz: a row longer than the window allows\n");
            std::abort();
        }
        // The marks become blanks or line ends.
        std::string scritto = testo;
        for (char& c : scritto) {
            if (c == console::continua) c = ' ';
        }
        if (aiuti::sostanza(fuori) != aiuti::sostanza(scritto)) {
            std::fprintf(stderr, "filtro_fuzz: bytes lost, added or out of order\n");
            std::abort();
        }
    } else if (fuori != modello(testo, utf8, largo, celle)) {
        std::fprintf(stderr, "filtro_fuzz: output differs from the model\n");
        std::abort();
    }
    return 0;
}
