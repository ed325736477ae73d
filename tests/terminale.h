// A terminal's screen as the reply line is drawn on it, for the tests of
// the line editor: what a player would see of the bytes the editor draws
// with, and where the cursor would be. The fuzz target has a model of its
// own, so that the two do not share a fault.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace aiuti {

// The screen from the line's first row down, as xterm shows what is
// written to it. A character takes the cells `celle` gives it (a UTF-8
// sequence when `utf8`, otherwise each byte); one written in the last
// column leaves the cursor there with a wrap pending, and the next
// character wraps first, as does a two-cell one that does not fit in what
// is left of the row. CR, LF, cursor up (CSI n A) and forward (CSI n C)
// drop the pending wrap; erase below (CSI J) clears from the cursor to the
// end of the screen. A character written over half of a two-cell one
// blanks its other half. `colonne` 0 is a row without end, where nothing
// wraps. The screen is as tall as what is written to it.
//
// Anything else is noted as foreign and shown nowhere: another control or
// sequence, a move above the line's first row, a byte of no character, a
// character of no cells, an erase with a wrap pending (where terminals
// differ). A two-cell character on a one-cell window, which terminals
// draw each their own way, is noted apart, as `indefinito`.
class Terminale {
public:
    Terminale(int colonne, std::function<int(std::string_view)> celle, bool utf8 = true)
        : colonne_(colonne), celle_(std::move(celle)), utf8_(utf8) {}

    void scrivi(std::string_view byte) {
        for (char c : byte) prendi(static_cast<unsigned char>(c));
    }

    // A new width, as xterm takes it: rows keep their cells up to the new
    // width and nothing is wrapped again; the cursor stays on its row, at
    // the last column at most.
    void ridimensiona(int colonne) {
        colonne_ = colonne;
        sospeso_ = false;
        if (colonne_ <= 0) return;
        for (std::vector<Cella>& r : schermo_) {
            if (static_cast<int>(r.size()) <= colonne_) continue;
            r.resize(static_cast<std::size_t>(colonne_));
            if (!r.back().testo.empty() && celle_(r.back().testo) == 2) r.back() = Cella{};
        }
        if (colonna_ >= colonne_) colonna_ = colonne_ - 1;
    }

    // Text put into the cells of row `riga` from column `colonna` by
    // something else than the line, one cell a byte, the cursor left where
    // it is.
    void sporca(int riga, int colonna, const std::string& testo) {
        for (char c : testo) cella(riga, colonna++) = Cella{std::string(1, c), false};
    }

    // The rows from the line's first, as text: blanks at the end of each,
    // and empty rows at the end, left out.
    std::vector<std::string> righe() const {
        std::vector<std::string> v;
        for (const std::vector<Cella>& r : schermo_) {
            std::string t;
            for (const Cella& c : r) {
                if (c.seguito) continue;
                t += c.testo.empty() ? std::string(" ") : c.testo;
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
    const std::vector<std::string>& estranei() const { return estranei_; }
    bool indefinito() const { return indefinito_; }

private:
    struct Cella {
        std::string testo;     // the character, empty where blank
        bool seguito = false;  // the right half of a two-cell character
    };

    Cella& cella(int riga, int colonna) {
        if (schermo_.size() <= static_cast<std::size_t>(riga)) schermo_.resize(static_cast<std::size_t>(riga) + 1);
        std::vector<Cella>& r = schermo_[static_cast<std::size_t>(riga)];
        if (r.size() <= static_cast<std::size_t>(colonna)) r.resize(static_cast<std::size_t>(colonna) + 1);
        return r[static_cast<std::size_t>(colonna)];
    }

    // Cell `colonna` about to be written over: the other half of a
    // two-cell character it is half of is blanked.
    void libera(int riga, int colonna) {
        Cella& c = cella(riga, colonna);
        if (c.seguito && colonna > 0) {
            cella(riga, colonna - 1) = Cella{};
        } else if (!c.testo.empty() && celle_(c.testo) == 2) {
            cella(riga, colonna + 1) = Cella{};
        }
        cella(riga, colonna) = Cella{};
    }

    void estraneo(const std::string& cosa) { estranei_.push_back(cosa); }

    void prendi(unsigned char b) {
        if (!sequenza_.empty()) {
            sequenza_ += static_cast<char>(b);
            if (sequenza_.size() == 2) {
                if (b != '[') {
                    estraneo(sequenza_);
                    sequenza_.clear();
                }
            } else if (b >= 0x40 && b <= 0x7E) {
                esegui();
                sequenza_.clear();
            } else if (b < 0x30 || b > 0x3F) {
                estraneo(sequenza_);
                sequenza_.clear();
            }
            return;
        }
        if (!carattere_.empty()) {
            if ((b & 0xC0) == 0x80) {
                carattere_ += static_cast<char>(b);
                if (carattere_.size() == attesi_) {
                    stampa(carattere_);
                    carattere_.clear();
                }
                return;
            }
            estraneo("cut character " + carattere_);
            carattere_.clear();
        }
        if (b == 0x1B) {
            sequenza_ = "\x1b";
        } else if (b == '\r') {
            colonna_ = 0;
            sospeso_ = false;
        } else if (b == '\n') {
            ++riga_;
            sospeso_ = false;
        } else if (b < 0x20 || b == 0x7F) {
            estraneo("control " + std::to_string(b));
        } else if (utf8_ && b >= 0x80) {
            attesi_ = b >= 0xC0 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xF0 && b < 0xF8 ? 4 : 0;
            if (attesi_ == 0) {
                estraneo("byte " + std::to_string(b));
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
            estraneo("no cells: " + c);
            return;
        }
        if (colonne_ > 0) {
            if (sospeso_) {
                ++riga_;
                colonna_ = 0;
                sospeso_ = false;
            }
            if (w > colonne_) {
                indefinito_ = true;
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

    // CSI n A, CSI n C and CSI J (CSI 0 J), as ECMA-48 has them: a missing
    // or 0 count is 1.
    void esegui() {
        const char finale = sequenza_.back();
        const std::string p = sequenza_.substr(2, sequenza_.size() - 3);
        if (p.find_first_not_of("0123456789") != std::string::npos || p.size() > 6) {
            estraneo(sequenza_);
            return;
        }
        const int n = p.empty() || std::stoi(p) == 0 ? 1 : std::stoi(p);
        if (finale == 'A') {
            riga_ -= n;
            if (riga_ < 0) {
                estraneo("up past the line's first row");
                riga_ = 0;
            }
            sospeso_ = false;
        } else if (finale == 'C') {
            colonna_ += n;
            if (colonne_ > 0 && colonna_ >= colonne_) colonna_ = colonne_ - 1;
            sospeso_ = false;
        } else if (finale == 'J' && (p.empty() || p == "0")) {
            if (sospeso_) estraneo("erase with a wrap pending");
            if (schermo_.size() > static_cast<std::size_t>(riga_)) {
                schermo_.resize(static_cast<std::size_t>(riga_) + 1);
                std::vector<Cella>& r = schermo_.back();
                if (static_cast<std::size_t>(colonna_) < r.size()) {
                    libera(riga_, colonna_);
                    r.resize(static_cast<std::size_t>(colonna_));
                }
            }
        } else {
            estraneo(sequenza_);
        }
    }

    int colonne_;
    std::function<int(std::string_view)> celle_;
    bool utf8_;
    std::vector<std::vector<Cella>> schermo_;
    int riga_ = 0;
    int colonna_ = 0;
    bool sospeso_ = false;  // a wrap pending: the cursor in the last column, a character written there
    std::string sequenza_;  // an escape sequence begun
    std::string carattere_;  // a UTF-8 character begun
    std::size_t attesi_ = 0;  // its bytes
    std::vector<std::string> estranei_;
    bool indefinito_ = false;
};

}  // namespace aiuti
