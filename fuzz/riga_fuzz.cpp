// The reply line's editor on any keys, on windows of any width, resized
// now and then, left for a stop and taken up again. After each key:
//  - the line holds no control byte (0x00-0x1F, 0x7F) and, with UTF-8,
//    nothing but whole valid characters of one or two cells (no C1, no
//    byte of no character); in 8-bit mode no byte of 0x80-0x9F;
//  - the cursor is on a character's first byte, or at the end;
//  - the line is Riga::massimo bytes at most;
//  - a key that is no editing key leaves the line as it was, but a
//    character of one or two cells, which goes in at the cursor where the
//    line has room for it;
//  - a terminal's screen (tests/terminale.h) fed every byte drawn since
//    the line began, from a fresh screen at its origin, shows the line
//    wrapped at the width as the cell function says, nothing else, and the
//    cursor where the next character goes; after Enter, the cursor at the
//    start of the row after the line; before a stop, on a row of its own
//    below it. Without echo nothing is drawn.
// The screen is followed while the line is a few hundred cells at most
// and its characters fit the window's width.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "console/riga.h"
#include "fuzz/verifica.h"
#include "tests/terminale.h"

namespace {

using console::Caratteri;
using console::Celle;
using console::Chiusura;
using console::Riga;

// The editing keys, in the forms terminals send them, and the keys the
// terminal's own characters may be set to.
const std::string_view modifica[] = {
    "\x1b[D", "\x1bOD", "\x02",  "\x1b[C", "\x1bOC", "\x06",  "\x1b[H", "\x1b[1~", "\x1b[7~", "\x1bOH",
    "\x01",   "\x1b[F", "\x1b[4~", "\x1b[8~", "\x1bOF", "\x05",  "\x1b[3~", "\x04",  "\x7f",   "\x08",
    "\x0b",   "\x15",   "\x17",  "\x18",   "#",      "@",      "\x0c",  "\x1a",   "\r",     "\n",
};

// Keys that are no editing keys.
const std::string_view altri[] = {
    "\x1bOP", "\x1b[15~", "\x1b[2~", "\x1b[5~", "\x1b[6~", "\x1b[A", "\x1b[B", "\x1bx", "\x1b", "\x1b\x1b",
    "\x1b[1;5D", "\x1b[1;5C", "\x1b[12;3R", "\x1b[[A", "\x1b[Z", "\x1b\x1b[D", "\x1b\x7f", "\x1b\xc3\xa8",
    "\t", "\x16",
};

// Characters and what looks like them.
const std::string_view caratteri[] = {
    "\xc3\xa8", "\xc3\xa0", "\xc3\xb9", "\xc3\xa9", "\xe2\x95\x91", "\xe2\x95\x90", "\xe4\xb8\xad", "\xe6\x97\xa5",
    "\xf0\x9f\x98\x80", "\xc3\xb1", "\xc2\xb0", "\xc2\xa0", "\xcc\x81", "\xe2\x80\x8b", "\xc2\x85", "\xc2\x9b",
    "\xc3", "\xe4\xb8", "\xa8", "\xed\xa0\x80", "\xc0\xaf", "\xe8", "\x9b", "\xff", "\xef\xbc\xa1",
};

const Caratteri insiemi[] = {
    {},
    {0x08, 0x18, -1, 0x04},
    {'#', '@', -1, 0x1A},
    {0x7F, -1, 0x17, -1},
};

constexpr std::size_t celle_seguite = 300;  // the longest line the screen follows, in cells

// The bytes of the code point `cp` as UTF-8 writes them, for any value up
// to 21 bits: surrogates and values past U+10FFFF too.
std::string utf8_di(std::uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | ((cp >> 18) & 0x07));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// A width of 0-120 columns, half the time one of 0-7, where rows wrap
// often.
int larghezza(std::uint8_t b) { return b < 128 ? b % 8 : b % 121; }

struct Prova {
    int colonne;
    bool eco;
    bool utf8;
    Celle ambigui;
    Caratteri terminale;
    std::function<int(std::string_view)> celle;
    Riga riga;
    aiuti::Terminale schermo;
    bool seguito = true;  // the screen still follows the line
    std::size_t lavoro = 0;  // the bytes of the line at each key, added up

    Prova(int c, bool e, bool u, Celle a, Caratteri t)
        : colonne(c), eco(e), utf8(u), ambigui(a), terminale(t),
          celle([u, a](std::string_view k) { return console::celle_carattere(k, u, a); }),
          riga(celle, t, c, e), schermo(c, celle, u) {}

    // The line's characters, one string each.
    static std::vector<std::string_view> pezzi(std::string_view t, bool utf8) {
        std::vector<std::string_view> v;
        for (std::size_t i = 0; i < t.size();) {
            std::size_t n = 1;
            if (utf8) {
                while (i + n < t.size() && (static_cast<unsigned char>(t[i + n]) & 0xC0) == 0x80) ++n;
            }
            v.push_back(t.substr(i, n));
            i += n;
        }
        return v;
    }

    // The line wrapped at the width: its rows (blanks at their ends, and
    // empty rows at the end, left out), how many rows it takes (an empty
    // line one), and where the cursor at character `k` is. A character that
    // does not fit in what is left of a row goes to the next; after one
    // that fills the last column, the cursor is at the start of the next.
    struct Posa {
        std::vector<std::string> righe;
        int quante = 1;
        int riga = 0, colonna = 0;
    };
    Posa posa(const std::vector<std::string_view>& car, std::size_t k) const {
        Posa p;
        std::vector<std::string> righe(1);
        int r = 0, c = 0;
        for (std::size_t i = 0; i <= car.size(); ++i) {
            const int w = i < car.size() ? celle(car[i]) : 0;
            if (colonne > 0 && c > 0 && (c + w > colonne || (i == car.size() && c >= colonne))) {
                ++r;
                c = 0;
                righe.emplace_back();
            }
            if (i == k) p.riga = r, p.colonna = c;
            if (i == car.size()) break;
            righe[static_cast<std::size_t>(r)] += car[i];
            c += w;
        }
        p.quante = static_cast<int>(righe.size());
        if (colonne > 0 && c == 0 && p.quante > 1) --p.quante;  // the row after a full one
        for (std::string& t : righe) t.erase(t.find_last_not_of(' ') + 1);
        while (!righe.empty() && righe.back().empty()) righe.pop_back();
        p.righe = righe;
        return p;
    }

    // What the last action drew, to the screen; `lunga`, about the line's
    // bytes, to the work done.
    void disegna(std::size_t lunga) {
        lavoro += lunga + 1;
        const std::string d = riga.prendi_disegno();
        if (!eco) VERIFICA(d.empty());
        if (seguito) schermo.scrivi(d);
    }

    void nuovo_schermo() {
        schermo = aiuti::Terminale(colonne, celle, utf8);
        seguito = true;
    }

    // What must hold of the line and the screen after every key.
    void verifica() {
        const std::string t = riga.testo();
        const std::size_t k = riga.cursore();
        VERIFICA(t.size() <= Riga::massimo);
        VERIFICA(k <= t.size());
        for (char b : t) {
            const unsigned char c = static_cast<unsigned char>(b);
            VERIFICA(c >= 0x20 && c != 0x7F);
            VERIFICA(utf8 || c < 0x80 || c >= 0xA0);
        }
        const std::vector<std::string_view> car = pezzi(t, utf8);
        std::size_t inizio = 0, cursore = car.size() + 1, celle_riga = 0;
        bool larghi = false;
        for (std::size_t i = 0; i < car.size(); ++i) {
            const int w = celle(car[i]);
            VERIFICA(w == 1 || w == 2);  // whole valid characters, each with cells of its own
            if (inizio == k) cursore = i;
            inizio += car[i].size();
            celle_riga += static_cast<std::size_t>(w);
            larghi = larghi || w == 2;
        }
        if (k == t.size()) cursore = car.size();
        VERIFICA(cursore <= car.size());  // on a character's first byte
        if (celle_riga > celle_seguite || (colonne == 1 && larghi)) seguito = false;
        if (!eco || !seguito || schermo.indefinito()) return;
        const Posa p = posa(car, cursore);
        VERIFICA(schermo.estranei().empty());
        VERIFICA(schermo.righe() == p.righe);
        VERIFICA(schermo.riga() == p.riga);
        VERIFICA(schermo.colonna() == p.colonna);
        VERIFICA(!schermo.sospeso());
    }

    // Whether `tasto` edits the line: an editing key, or one the terminal's
    // own characters are set to.
    bool modifica_riga(std::string_view tasto) const {
        for (std::string_view m : modifica) {
            if (m == tasto && m != "#" && m != "@" && m != "\x18" && m != "\x1a" && m != "\x15" && m != "\x17") {
                return true;
            }
        }
        if (tasto.size() != 1) return false;
        const int c = static_cast<unsigned char>(tasto[0]);
        return c == terminale.cancella || c == terminale.uccidi || c == terminale.parola || c == terminale.fine;
    }

    void premi(const std::string& tasto) {
        const std::string prima = riga.testo();
        const std::size_t k = riga.cursore();
        const bool a_capo = tasto == "\r" || tasto == "\n";
        const bool segue = a_capo && seguito && eco && !schermo.indefinito();
        const Posa p = segue ? posa(pezzi(prima, utf8), 0) : Posa{};
        const Chiusura c = riga.premi(tasto);
        disegna(prima.size());
        VERIFICA((c == Chiusura::invio) == a_capo);
        VERIFICA(c != Chiusura::fine || prima.empty());
        if (c != Chiusura::aperta) {
            VERIFICA(riga.testo().empty() && riga.cursore() == 0);
            if (c == Chiusura::invio) {
                // On the row after the line, where the next line starts.
                if (segue && seguito && !schermo.indefinito()) {
                    VERIFICA(schermo.estranei().empty());
                    VERIFICA(schermo.righe() == p.righe);
                    VERIFICA(schermo.riga() == p.quante && schermo.colonna() == 0);
                }
                nuovo_schermo();
            }
            verifica();
            return;
        }
        if (!modifica_riga(tasto)) {
            const int w = celle(tasto);
            if (w > 0 && prima.size() + tasto.size() <= Riga::massimo) {
                VERIFICA(riga.testo() == prima.substr(0, k) + tasto + prima.substr(k));
                VERIFICA(riga.cursore() == k + tasto.size());
            } else {
                VERIFICA(riga.testo() == prima);
                VERIFICA(riga.cursore() == k);
            }
        }
        verifica();
    }

    // A run of characters pasted, a key each: checked as a whole at its
    // end, each character in at the cursor where the line still has room
    // for it; the screen followed while the line is short.
    void incolla(const std::vector<std::string>& run) {
        const std::string prima = riga.testo();
        std::string atteso = prima;
        std::size_t k = riga.cursore();
        for (const std::string& c : run) {
            riga.premi(c);
            if (atteso.size() + c.size() <= Riga::massimo) {
                atteso.insert(k, c);
                k += c.size();
            }
            if (atteso.size() > 2 * celle_seguite) seguito = false;
            disegna(atteso.size());
        }
        VERIFICA(riga.testo() == atteso);
        VERIFICA(riga.cursore() == k);
        verifica();
    }

    void ridimensiona(int c) {
        colonne = c;
        if (seguito) schermo.ridimensiona(c);
        riga.ridimensiona(c);
        disegna(riga.testo().size());
        verifica();
    }

    // A stop and the resume: before it, the cursor on a row of its own
    // below the line; after it, the line drawn anew from there.
    void fermati() {
        const std::string t = riga.testo();
        const std::size_t k = riga.cursore();
        const Posa p = posa(pezzi(t, utf8), pezzi(std::string_view(t).substr(0, k), utf8).size());
        riga.lascia();
        disegna(t.size());
        if (eco && seguito && !schermo.indefinito()) {
            VERIFICA(schermo.estranei().empty());
            VERIFICA(schermo.righe() == p.righe);
            VERIFICA(schermo.riga() == p.quante && schermo.colonna() == 0);
        }
        nuovo_schermo();
        riga.riprendi();
        disegna(t.size());
        VERIFICA(riga.testo() == t && riga.cursore() == k);
        verifica();
    }
};

}  // namespace

// The first byte: the width, 0-120 (larghezza). The second: bit 0 echo, bit 1 the box's
// lines two cells, bit 2 the accented letters two, bit 3 an 8-bit
// terminal, bits 4-5 the terminal's own editing characters. Then one
// action a byte, some taking the bytes after them: an editing key, a
// printable ASCII character, a character from a list, a key that is no
// editing key, a control or C1 byte, a sequence of up to 5 bytes as
// they come, an escape sequence made of the bytes after it, a code point
// of 21 bits as UTF-8, whole or cut, a run of characters pasted, a resize,
// a stop and resume, Enter.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t quanti) {
    if (quanti < 2) return 0;
    std::size_t i = 0;
    const auto prossimo = [&]() -> std::uint8_t { return i < quanti ? dati[i++] : 0; };
    const int colonne = larghezza(prossimo());
    const std::uint8_t modo = prossimo();
    Prova prova(colonne, modo & 1, !(modo & 8), Celle{modo & 2 ? 2 : 1, modo & 4 ? 2 : 1}, insiemi[(modo >> 4) & 3]);
    prova.verifica();
    // The editor's work for a key grows with the line: past about one run
    // to the limit and a few hundred keys on a line that long, the rest of
    // the input is left, so that each input takes a bounded time.
    while (i < quanti && prova.lavoro < 3000000) {
        const std::uint8_t o = prossimo();
        if (o < 60) {
            prova.premi(std::string(modifica[o % std::size(modifica)]));
        } else if (o < 110) {
            prova.premi(std::string(1, static_cast<char>(0x20 + (o - 60) * 19 % 95)));
        } else if (o < 140) {
            prova.premi(std::string(caratteri[prossimo() % std::size(caratteri)]));
        } else if (o < 160) {
            prova.premi(std::string(altri[prossimo() % std::size(altri)]));
        } else if (o < 175) {
            const std::uint8_t b = prossimo();
            prova.premi(std::string(1, static_cast<char>(b & 0x80 ? 0x80 | (b & 0x1F) : b & 0x20 ? 0x7F : b & 0x1F)));
        } else if (o < 190) {
            std::string t;
            for (int n = prossimo() % 5 + 1; n > 0 && i < quanti; --n) t += static_cast<char>(prossimo());
            prova.premi(t);
        } else if (o < 205) {
            // ESC, then '[' or 'O' or neither, parameter bytes, a final byte.
            std::string t = "\x1b";
            const std::uint8_t b = prossimo();
            if (b & 1) t += '[';
            if (b & 2) t += 'O';
            for (int n = (b >> 2) & 3; n > 0; --n) t += static_cast<char>(0x30 + prossimo() % 16);
            t += static_cast<char>(0x40 + prossimo() % 63);
            prova.premi(t);
        } else if (o < 220) {
            const std::uint32_t cp = (prossimo() << 16 | prossimo() << 8 | prossimo()) & 0x1FFFFF;
            std::string t = prova.utf8 ? utf8_di(cp) : std::string(1, static_cast<char>(cp));
            if (cp & 0x100000 && t.size() > 1) t.pop_back();
            prova.premi(t);
        } else if (o < 232) {
            // Mostly short runs of ASCII letters; now and then one to the
            // line's limit and a few past it, of characters of 2 to 4 bytes
            // where the line is UTF-8, so that it takes fewer keys.
            const std::uint8_t b = prossimo(), seme = prossimo();
            std::vector<std::string> run;
            if (o < 230) {
                for (int k = 0; k <= b % 64; ++k) run.emplace_back(1, static_cast<char>('a' + (seme + k) % 26));
            } else {
                const std::string_view lunghi[] = {"\xc3\xa8", "\xe6\x97\xa5", "\xf0\x9f\x98\x80", "\xe2\x95\x91"};
                const std::string c(prova.utf8 ? lunghi[seme % 4] : std::string_view("\xe8"));
                std::size_t n = prova.riga.testo().size();
                for (; n + c.size() <= Riga::massimo && (prova.utf8 || run.size() < 1000); n += c.size()) run.push_back(c);
                for (int k = 0; k < b % 8 + 4; ++k) run.emplace_back(1, static_cast<char>('a' + k));
            }
            prova.incolla(run);
        } else if (o < 242) {
            prova.ridimensiona(larghezza(prossimo()));
        } else if (o < 248) {
            prova.fermati();
        } else {
            prova.premi("\r");
        }
    }
    return 0;
}
