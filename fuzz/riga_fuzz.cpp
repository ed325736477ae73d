// The reply line's editor on any keys, on windows of any width whose
// characters take any cells, resized now and then, left for a stop and
// taken up again. The input is cut into whole keys by a rule of this
// file's own (prossimo_tasto). After each key, resize and stop:
//  - the line holds no control byte, and is whole characters, each of one
//    or two cells as the window has them;
//  - the cursor is within the line, on a character's first byte or at
//    the end;
//  - the line and the cursor are those of a plain model of the editing
//    keys (Linea);
//  - a screen of this file's own (Schermo), fed every byte drawn since the
//    line began, shows the line wrapped at the width and nothing else,
//    and the cursor where the next character goes; after Enter and before
//    a stop, at the start of the row after the line. Without echo nothing
//    is drawn.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/riga.h"
#include "fuzz/verifica.h"

namespace {

using console::Caratteri;
using console::Chiusura;
using console::Riga;

using Misura = std::function<int(std::string_view)>;

constexpr unsigned char esc = 0x1B;

// ===========================================================================
// A screen, as xterm shows what is written to it
// ===========================================================================

// The screen from the line's first row down. A character takes the cells
// `celle` gives it (UTF-8 when `utf8`, otherwise one byte each). Written
// into the last column it leaves the cursor there, a wrap pending: the
// next character goes to the next row first; so does a two-cell one that
// does not fit in what is left of a row. Written over half of a two-cell
// one, it blanks the other half. CR, LF (CR LF with `onlcr`), cursor up
// and forward drop a pending wrap; erase below clears from the cursor on.
// Width 0 is a row without end.
//
// Anything else is wrong of the editor, and noted: another control or
// sequence, a C1 byte to an 8-bit terminal, a byte of no character, a
// character of no cells, a move above the first row, an erase with a wrap
// pending (terminals differ there). A character wider than the window,
// which terminals draw each their own way, is noted apart.
class Schermo {
public:
    Schermo(int colonne, Misura celle, bool utf8, bool onlcr)
        : colonne_(colonne), celle_(std::move(celle)), utf8_(utf8), onlcr_(onlcr) {}

    void scrivi(std::string_view byte) {
        for (char b : byte) prendi(static_cast<unsigned char>(b));
    }

    // The window made `colonne` wide, as xterm takes it: nothing wraps
    // again, rows are cut at the new width, a two-cell character cut in
    // half is blanked, the cursor stays on its row.
    void ridimensiona(int colonne) {
        colonne_ = colonne;
        sospeso_ = false;
        if (colonne_ <= 0) return;
        const std::size_t n = static_cast<std::size_t>(colonne_);
        for (std::vector<Cella>& r : righe_) {
            if (r.size() <= n) continue;
            if (r[n].destra) r[n - 1] = Cella{};
            r.resize(n);
        }
        if (colonna_ >= colonne_) colonna_ = colonne_ - 1;
    }

    // The rows as text, blanks at their ends and empty rows at the end
    // left out.
    std::vector<std::string> righe() const {
        std::vector<std::string> v;
        for (const std::vector<Cella>& r : righe_) {
            std::string t;
            for (const Cella& c : r) {
                if (!c.destra) t += c.testo.empty() ? std::string(" ") : c.testo;
            }
            t.erase(t.find_last_not_of(' ') + 1);
            v.push_back(t);
        }
        while (!v.empty() && v.back().empty()) v.pop_back();
        return v;
    }

    int riga() const { return riga_; }
    int colonna() const { return colonna_; }
    bool sospeso() const { return sospeso_; }
    bool sbagliato() const { return sbagliato_; }
    bool troppo_largo() const { return troppo_largo_; }

private:
    struct Cella {
        std::string testo;    // the character, empty where blank
        bool destra = false;  // the right half of a two-cell character
    };

    Cella& cella(int r, int c) {
        const std::size_t ri = static_cast<std::size_t>(r), ci = static_cast<std::size_t>(c);
        if (righe_.size() <= ri) righe_.resize(ri + 1);
        if (righe_[ri].size() <= ci) righe_[ri].resize(ci + 1);
        return righe_[ri][ci];
    }

    // Cell c about to change: the two-cell character it is half of goes.
    void libera(int r, int c) {
        Cella& x = cella(r, c);
        if (x.destra) {
            cella(r, c - 1) = Cella{};
        } else if (!x.testo.empty() && celle_(x.testo) == 2) {
            cella(r, c + 1) = Cella{};
        }
        cella(r, c) = Cella{};
    }

    void prendi(unsigned char b) {
        if (!sequenza_.empty()) {
            sequenza_ += static_cast<char>(b);
            if (sequenza_.size() == 2) {
                sbagliato_ = sbagliato_ || b != '[';
                if (b != '[') sequenza_.clear();
            } else if (b >= 0x40 && b <= 0x7E) {
                esegui();
                sequenza_.clear();
            } else if (b < '0' || b > '9' || sequenza_.size() > 8) {
                sbagliato_ = true;
                sequenza_.clear();
            }
            return;
        }
        if (!carattere_.empty()) {
            if ((b & 0xC0) == 0x80) {
                carattere_ += static_cast<char>(b);
                if (carattere_.size() == lunghezza_) {
                    stampa(carattere_);
                    carattere_.clear();
                }
                return;
            }
            sbagliato_ = true;  // a character cut
            carattere_.clear();
        }
        if (b == esc) {
            sequenza_ = "\x1b";
        } else if (b == '\r') {
            colonna_ = 0;
            sospeso_ = false;
        } else if (b == '\n') {
            ++riga_;
            if (onlcr_) colonna_ = 0;
            sospeso_ = false;
        } else if (b < 0x20 || b == 0x7F || (!utf8_ && b >= 0x80 && b < 0xA0)) {
            sbagliato_ = true;
        } else if (utf8_ && b >= 0x80) {
            lunghezza_ = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
            if (lunghezza_ == 0) {
                sbagliato_ = true;
            } else {
                carattere_ = std::string(1, static_cast<char>(b));
            }
        } else {
            stampa(std::string(1, static_cast<char>(b)));
        }
    }

    void stampa(const std::string& c) {
        const int w = celle_(c);
        if (w <= 0) {
            sbagliato_ = true;
            return;
        }
        if (colonne_ > 0) {
            if (sospeso_) {
                ++riga_;
                colonna_ = 0;
                sospeso_ = false;
            }
            if (w > colonne_) {
                troppo_largo_ = true;
                return;
            }
            if (colonna_ + w > colonne_) {
                ++riga_;
                colonna_ = 0;
            }
        }
        for (int i = 0; i < w; ++i) libera(riga_, colonna_ + i);
        cella(riga_, colonna_) = Cella{c, false};
        if (w == 2) cella(riga_, colonna_ + 1) = Cella{"", true};
        colonna_ += w;
        if (colonne_ > 0 && colonna_ >= colonne_) {
            colonna_ = colonne_ - 1;
            sospeso_ = true;
        }
    }

    // CSI n A, CSI n C, CSI J: a count missing or 0 is 1.
    void esegui() {
        const char finale = sequenza_.back();
        const std::string p = sequenza_.substr(2, sequenza_.size() - 3);
        const int n = p.empty() || std::stoi(p) == 0 ? 1 : std::stoi(p);
        if (finale == 'A') {
            riga_ -= n;
            if (riga_ < 0) {
                sbagliato_ = true;
                riga_ = 0;
            }
            sospeso_ = false;
        } else if (finale == 'C') {
            colonna_ += n;
            if (colonne_ > 0 && colonna_ >= colonne_) colonna_ = colonne_ - 1;
            sospeso_ = false;
        } else if (finale == 'J' && (p.empty() || p == "0")) {
            sbagliato_ = sbagliato_ || sospeso_;
            if (righe_.size() > static_cast<std::size_t>(riga_)) {
                righe_.resize(static_cast<std::size_t>(riga_) + 1);
                if (static_cast<std::size_t>(colonna_) < righe_.back().size()) {
                    libera(riga_, colonna_);
                    righe_.back().resize(static_cast<std::size_t>(colonna_));
                }
            }
        } else {
            sbagliato_ = true;
        }
    }

    int colonne_;
    Misura celle_;
    bool utf8_;
    bool onlcr_;
    std::vector<std::vector<Cella>> righe_;
    int riga_ = 0;
    int colonna_ = 0;
    bool sospeso_ = false;       // a wrap pending
    std::string sequenza_;       // an escape sequence begun
    std::string carattere_;      // a UTF-8 character begun
    std::size_t lunghezza_ = 0;  // its bytes
    bool sbagliato_ = false;
    bool troppo_largo_ = false;
};

// ===========================================================================
// The line, as the editing keys change it
// ===========================================================================

bool uno_di(std::string_view t, std::initializer_list<std::string_view> forme) {
    for (std::string_view f : forme) {
        if (f == t) return true;
    }
    return false;
}

// The line a character each, and the cursor a character's index. The
// terminal's own characters come first, before the keys they may be set
// to; Backspace is 0x7F and 0x08 whatever erase is, Ctrl-D ends the input
// on an empty line whatever the end of input is.
struct Linea {
    std::vector<std::string> car;
    std::size_t k = 0;
    std::size_t byte = 0;

    void togli(std::size_t da, std::size_t a) {
        for (std::size_t i = da; i < a; ++i) byte -= car[i].size();
        car.erase(car.begin() + static_cast<long>(da), car.begin() + static_cast<long>(a));
        k = da;
    }

    Chiusura premi(std::string_view t, const Caratteri& tc, const Misura& celle) {
        const std::size_t n = car.size();
        const int c = t.size() == 1 ? static_cast<unsigned char>(t[0]) : -2;
        if (t == "\r" || t == "\n" || ((c == tc.fine || c == 0x04) && n == 0)) {
            *this = Linea{};
            return t.size() == 1 && (c == '\r' || c == '\n') ? Chiusura::invio : Chiusura::fine;
        }
        if (c == tc.cancella || c == 0x7F || c == 0x08) {
            if (k > 0) togli(k - 1, k);
        } else if (c == tc.uccidi) {
            togli(0, k);
        } else if (c == tc.parola) {
            std::size_t j = k;
            while (j > 0 && car[j - 1] == " ") --j;
            while (j > 0 && car[j - 1] != " ") --j;
            togli(j, k);
        } else if (uno_di(t, {"\x1b[D", "\x1bOD", "\x02"})) {
            if (k > 0) --k;
        } else if (uno_di(t, {"\x1b[C", "\x1bOC", "\x06"})) {
            if (k < n) ++k;
        } else if (uno_di(t, {"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~", "\x01"})) {
            k = 0;
        } else if (uno_di(t, {"\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~", "\x05"})) {
            k = n;
        } else if (uno_di(t, {"\x1b[3~", "\x04"})) {
            if (k < n) togli(k, k + 1);
        } else if (c == 0x0B) {
            const std::size_t resta = k;
            togli(k, n);
            k = resta;
        } else if (!t.empty() && static_cast<unsigned char>(t[0]) != esc && celle(t) > 0 &&
                   byte + t.size() <= Riga::massimo) {
            car.insert(car.begin() + static_cast<long>(k), std::string(t));
            byte += t.size();
            ++k;
        }
        return Chiusura::aperta;
    }
};

// ===========================================================================
// The editor, its model and the screen, checked together
// ===========================================================================

// The rows the line takes at `colonne`, and where character k is: each
// goes where the last left off, or to the next row where it does not fit
// in what is left of this one. Past the last character, the cursor is at
// the start of the next row where the last row is full.
struct Posa {
    std::vector<std::string> righe;  // blanks at their ends, empty rows at the end, left out
    int riga = 0, colonna = 0;       // character k's place
    int ultima = 0;                  // the last character's row, 0 for none
};

Posa posa(const std::vector<std::string>& car, const std::vector<int>& celle, std::size_t k, int colonne) {
    Posa p;
    std::vector<std::string> righe(1);
    int r = 0, c = 0;
    for (std::size_t i = 0; i < car.size(); ++i) {
        if (colonne > 0 && c > 0 && c + celle[i] > colonne) {
            ++r;
            c = 0;
            righe.emplace_back();
        }
        if (i == k) p.riga = r, p.colonna = c;
        righe.back() += car[i];
        c += celle[i];
        p.ultima = r;
    }
    if (k >= car.size()) {
        p.riga = r, p.colonna = c;
        if (colonne > 0 && c >= colonne) ++p.riga, p.colonna = 0;
    }
    for (std::string& t : righe) t.erase(t.find_last_not_of(' ') + 1);
    while (!righe.empty() && righe.back().empty()) righe.pop_back();
    p.righe = righe;
    return p;
}

struct Prova {
    int colonne;
    bool eco;
    bool utf8;
    bool onlcr;
    Caratteri terminale;
    std::uint16_t tabella;  // the cells of each class of character, 2 bits each
    Misura celle;
    Riga riga;
    Linea linea;
    Schermo schermo;
    bool seguito = true;  // the screen still follows the line

    Prova(int c, bool e, bool u, bool o, Caratteri t, std::uint16_t tab)
        : colonne(c), eco(e), utf8(u), onlcr(o), terminale(t), tabella(tab),
          celle([u, tab](std::string_view k) { return misura(k, u, tab); }),
          riga(celle, t, c, e, o ? "\n" : "\r\n"), schermo(c, celle, u, o) {}

    // A character's cells: none where it is no character (a control, a
    // byte of no character, a mark of no cell of its own); otherwise what
    // the input gives for its class, the sum of its bytes modulo 8, where
    // 3 is the cells a terminal gives it.
    static int misura(std::string_view k, bool utf8, std::uint16_t tabella) {
        const int di_solito = console::celle_carattere(k, utf8, console::Celle{});
        if (di_solito == 0) return 0;
        unsigned somma = 0;
        for (char b : k) somma += static_cast<unsigned char>(b);
        const int v = (tabella >> (2 * (somma % 8))) & 3;
        return v == 3 ? di_solito : v;
    }

    void nuovo_schermo() {
        schermo = Schermo(colonne, celle, utf8, onlcr);
        seguito = true;
    }

    void disegnato() {
        const std::string d = riga.prendi_disegno();
        if (!eco) VERIFICA(d.empty());
        schermo.scrivi(d);
    }

    // The screen shows the line `l`, with the cursor at its character k;
    // or, where `sotto`, at the start of the row after the line.
    void mostra(const Linea& l, bool sotto) {
        if (!eco || !seguito) return;
        std::vector<int> w;
        for (const std::string& c : l.car) {
            w.push_back(celle(c));
            if (colonne > 0 && w.back() > colonne) seguito = false;
        }
        if (!seguito) return;
        VERIFICA(!schermo.troppo_largo());
        VERIFICA(!schermo.sbagliato());
        const Posa p = posa(l.car, w, l.k, colonne);
        VERIFICA(schermo.righe() == p.righe);
        if (sotto) {
            VERIFICA(schermo.riga() == p.ultima + 1 && schermo.colonna() == 0);
        } else {
            VERIFICA(schermo.riga() == p.riga && schermo.colonna() == p.colonna);
        }
        VERIFICA(!schermo.sospeso());
    }

    // The editor's line, held against the model's.
    void verifica() {
        const std::string t = riga.testo();
        const std::size_t k = riga.cursore();
        std::string atteso;
        std::size_t ka = 0;
        for (std::size_t i = 0; i < linea.car.size(); ++i) {
            if (i == linea.k) ka = atteso.size();
            atteso += linea.car[i];
        }
        if (linea.k == linea.car.size()) ka = atteso.size();
        for (char b : t) {
            const unsigned char c = static_cast<unsigned char>(b);
            VERIFICA(c >= 0x20 && c != 0x7F);
        }
        VERIFICA(k <= t.size());
        VERIFICA(k == t.size() || !utf8 || (static_cast<unsigned char>(t[k]) & 0xC0) != 0x80);
        for (const std::string& c : linea.car) VERIFICA(celle(c) == 1 || celle(c) == 2);
        VERIFICA(t == atteso);
        VERIFICA(k == ka);
        mostra(linea, false);
    }

    void premi(const std::string& tasto) {
        const Linea prima = linea;
        const std::string testo_prima = riga.testo();
        const Chiusura c = riga.premi(tasto);
        const Chiusura attesa = linea.premi(tasto, terminale, celle);
        disegnato();
        VERIFICA(c == attesa);
        if (c == Chiusura::invio) {
            VERIFICA(riga.inviata() == testo_prima);
            // The line as it was, the cursor on the row after it; the next
            // line from there, on a screen of its own.
            mostra(prima, true);
            nuovo_schermo();
        }
        verifica();
    }

    void ridimensiona(int c) {
        colonne = c;
        schermo.ridimensiona(c);
        riga.ridimensiona(c);
        disegnato();
        verifica();
    }

    // A stop: the cursor to the row after the line; the line drawn anew
    // from there on the way back.
    void fermati() {
        riga.lascia();
        disegnato();
        mostra(linea, true);
        nuovo_schermo();
        riga.riprendi();
        disegnato();
        verifica();
    }
};

// The widths: 0 to 7, where rows wrap at almost every key, or 0 to 63.
int larghezza(std::uint8_t b) {
    b &= 0x7F;
    return b < 0x40 ? b % 8 : b - 0x40;
}

// The terminal's own characters: as most have them, erase ^H and kill ^X,
// printable ones, end of input off, all off, word erase ^T or %, kill on
// Ctrl-K.
const Caratteri insiemi[] = {
    {},
    {0x08, 0x18, -1, 0x04},
    {'#', '@', -1, 0x1A},
    {0x7F, -1, 0x17, -1},
    {-1, -1, -1, -1},
    {0x7F, 0x15, 0x14, 0x04},
    {0x7F, 0x15, '%', 0x04},
    {0x7F, 0x0B, 0x17, 0x04},
};

enum class Azione { tasto, ridimensiona, fermata };

// The next whole key from the input at `i`: ESC with '[' or 'O' and the
// bytes after them to one of 0x40-0x7E, 8 bytes at most in all; ESC and
// one other byte, an Alt key; ESC alone before another or at the end. In
// UTF-8 a byte that begins a character, with the continuation bytes after
// it up to its length. Any other byte alone. 0xFF begins an action
// instead: with 0xFF after it, the key 0xFF; with a byte below 0x80, a
// resize to larghezza of it; with any other, a stop.
Azione prossimo_tasto(const std::uint8_t* d, std::size_t n, std::size_t& i, bool utf8, std::string& tasto, int& colonne) {
    tasto.clear();
    const std::uint8_t b = d[i++];
    if (b == 0xFF && i < n) {
        const std::uint8_t a = d[i++];
        if (a == 0xFF) {
            tasto = "\xff";
            return Azione::tasto;
        }
        if (a < 0x80) {
            colonne = larghezza(a);
            return Azione::ridimensiona;
        }
        return Azione::fermata;
    }
    tasto += static_cast<char>(b);
    if (b == esc) {
        if (i < n && (d[i] == '[' || d[i] == 'O')) {
            tasto += static_cast<char>(d[i++]);
            while (i < n && tasto.size() < 8) {
                const std::uint8_t c = d[i++];
                tasto += static_cast<char>(c);
                if (c >= 0x40 && c <= 0x7E) break;
            }
        } else if (i < n && d[i] != esc) {
            tasto += static_cast<char>(d[i++]);
        }
    } else if (utf8 && b >= 0xC0 && b < 0xF8) {
        const std::size_t lunghezza = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        while (i < n && tasto.size() < lunghezza && (d[i] & 0xC0) == 0x80) tasto += static_cast<char>(d[i++]);
    }
    return Azione::tasto;
}

}  // namespace

// The input: the width (larghezza); the mode: bit 0 no
// echo, bit 1 an 8-bit terminal, bit 2 line ends as LF alone, bits 3-5
// the terminal's own characters; two bytes of the cells of each class of
// character (Prova::misura); then keys, resizes and stops.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t quanti) {
    if (quanti < 4) return 0;
    const int colonne = larghezza(dati[0]);
    const std::uint8_t modo = dati[1];
    const std::uint16_t tabella = static_cast<std::uint16_t>(dati[2] | dati[3] << 8);
    Prova prova(colonne, !(modo & 1), !(modo & 2), modo & 4, insiemi[(modo >> 3) & 7], tabella);
    prova.verifica();
    std::size_t i = 4;
    std::string tasto;
    while (i < quanti) {
        int nuove = 0;
        switch (prossimo_tasto(dati, quanti, i, prova.utf8, tasto, nuove)) {
            case Azione::tasto:
                prova.premi(tasto);
                break;
            case Azione::ridimensiona:
                prova.ridimensiona(nuove);
                break;
            case Azione::fermata:
                prova.fermati();
                break;
        }
    }
    return 0;
}
