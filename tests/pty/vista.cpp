// The screen model.
#include "tests/pty/vista.h"

#include <algorithm>

namespace pty {

namespace {

// The second cell of a two-cell character.
const std::string meta = std::string(1, '\0');

// UTF-8 continuation bytes have the bit form 10xxxxxx, so masking the top two bits tells them from
// ASCII and lead bytes.
bool continuazione(unsigned char c) { return (c & 0xC0) == 0x80; }

// The code point of the UTF-8 sequence s[i..i+n).
char32_t codice(const std::string& s, size_t i, size_t n) {
    // The cast to unsigned keeps bytes from 0x80 up from turning negative. For à, the bytes C3 A0,
    // the lead gives 3, and 3 << 6 | 0x20 is 0xE0.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp = n == 1 ? c : n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
    for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

}  // namespace

bool ambigua(char32_t c) { return c == 0xE0 || c == 0xE8 || c == 0xF9 || (c >= 0x2550 && c <= 0x2573); }

Vista::Vista(int colonne, int righe, bool utf8, bool larghe_ambigue)
    : colonne_(colonne), righe_(righe), utf8_(utf8), larghe_(larghe_ambigue) {
    // cima() subtracts righe_ from the number of rows, unsigned, so there must be at least righe_
    // rows from the start.
    for (int i = 0; i < righe; ++i) nuova_riga();
}

void Vista::scrivi(const std::string& byte) {
    for (size_t i = 0; i < byte.size();) {
        unsigned char c = static_cast<unsigned char>(byte[i]);
        // sospeso_ outlives the call, so a sequence split between two writes is still joined.
        if (!sospeso_.empty()) {
            // Inside ESC [ ...: up to its final byte.
            sospeso_ += static_cast<char>(c);
            ++i;
            // The '[' is itself in the range of final bytes; without the size check ESC [ would
            // end there, before its number.
            const bool finale = sospeso_.size() > 2 && c >= 0x40 && c <= 0x7E;
            if (sospeso_.size() == 2 && c != '[') {
                estranei_.push_back(sospeso_);
                sospeso_.clear();
            } else if (finale) {
                if (sospeso_ == richiesta_posizione) {
                    // y_ counts from the oldest row kept, hence the subtraction of cima(). After
                    // "abcde" in 5 columns the report is ESC [ 1 ; 5 R, and the pending wrap
                    // stays, as esegui is not called.
                    risposte_.push_back("\x1b[" + std::to_string(y_ - cima() + 1) + ";" + std::to_string(x_ + 1) + "R");
                } else if (!esegui(sospeso_)) {
                    estranei_.push_back(sospeso_);
                }
                sospeso_.clear();
            }
            continue;
        }
        if (c == '\r' || c == '\n' || c == '\b') {
            if (c == '\r') x_ = 0;
            else if (c == '\b') x_ = std::max(x_ - 1, 0);
            else scendi();
            a_capo_ = false;
            ++i;
            continue;
        }
        if (c == 0x1B) {
            sospeso_ = "\x1b";
            ++i;
            continue;
        }
        // a_capo_ is left alone here: a foreign control must not drop a pending wrap.
        if (c < 0x20 || c == 0x7F) {
            estranei_.push_back(std::string(1, static_cast<char>(c)));
            ++i;
            continue;
        }
        size_t n = 1;
        if (utf8_ && c >= 0xC0) {
            const size_t attesi = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            while (n < attesi && i + n < byte.size() && continuazione(static_cast<unsigned char>(byte[i + n]))) ++n;
        }
        const bool larga = larghe_ && utf8_ && ambigua(codice(byte, i, n));
        metti(byte.substr(i, n), larga ? 2 : 1);
        i += n;
    }
}

void Vista::metti(const std::string& carattere, int larghezza) {
    // A two-cell character at column 4 of 5 gives 4 + 2 > 5, so it wraps and leaves that last cell
    // as it was. The row is marked before scendi() moves y_ off it.
    if (a_capo_ || x_ + larghezza > colonne_) {
        continuata_[y_] = true;
        x_ = 0;
        scendi();
        a_capo_ = false;
    }
    // Taken only after the wrap: scendi() changes y_ and may add a row, which can move the rows in
    // memory.
    std::vector<std::string>& riga = celle_[y_];
    // Clears the other half of whatever two-cell character covers cell k. With à in cells 0 and 1,
    // writing at 1 blanks cell 0, and writing at 0 blanks cell 1.
    const auto sovrascrivi = [&](size_t k) {
        if (riga[k] == meta && k > 0) riga[k - 1].clear();
        if (k + 1 < riga.size() && riga[k + 1] == meta) riga[k + 1].clear();
    };
    const size_t x = static_cast<size_t>(x_);
    sovrascrivi(x);
    riga[x] = carattere;
    if (larghezza == 2 && x + 1 < riga.size()) {
        // Must come after the first call, which has already cleared a second half at x + 1;
        // otherwise this one would blank the character just stored at x.
        sovrascrivi(x + 1);
        riga[x + 1] = meta;
    }
    x_ += larghezza;
    if (x_ >= colonne_) {
        x_ = colonne_ - 1;
        a_capo_ = true;
    }
}

// The cursor controls of a reply line, ESC [ and a number or none before
// the final byte: carried out, or false for any other sequence.
bool Vista::esegui(const std::string& sequenza) {
    // Drops ESC [ and the final byte: "\x1b[2A" leaves "2". The caller passes at least three
    // bytes, so the length cannot go below zero.
    const std::string numero = sequenza.substr(2, sequenza.size() - 3);
    if (numero.find_first_not_of("0123456789") != std::string::npos) return false;
    int n = 0;
    // Capping at every digit keeps n * 10, and later x_ + passi, from overflowing however long the
    // number is.
    for (char c : numero) n = std::min(n * 10 + (c - '0'), 1 << 20);
    const int passi = std::max(n, 1);
    switch (sequenza.back()) {
    case 'A':
        // Not above the screen's top row: the rows scrolled off are out of
        // reach.
        if (y_ > cima()) y_ -= std::min(y_ - cima(), static_cast<size_t>(passi));
        break;
    case 'C':
        x_ = std::min(x_ + passi, colonne_ - 1);
        break;
    case 'D':
        x_ = std::max(x_ - passi, 0);
        break;
    case 'J':
        // Returns before anything changes, so ESC [ 2 J is noted as foreign with cells, cursor and
        // pending wrap intact.
        if (n != 0) return false;
        cancella(y_, static_cast<size_t>(x_));
        for (size_t k = y_ + 1; k < celle_.size(); ++k) cancella(k, 0);
        break;
    case 'K':
        if (n != 0) return false;
        cancella(y_, static_cast<size_t>(x_));
        break;
    default:
        return false;
    }
    a_capo_ = false;
    return true;
}

// Blanks the cells of a row from `da` on, and the first half of a two-cell
// character whose second half is there. Whether the terminal's wrap
// continued the row stays noted.
void Vista::cancella(size_t riga, size_t da) {
    std::vector<std::string>& r = celle_[riga];
    if (da < r.size() && r[da] == meta && da > 0) r[da - 1].clear();
    for (size_t k = da; k < r.size(); ++k) r[k].clear();
}

std::pair<int, int> Vista::cursore() const { return {x_, static_cast<int>(y_) - static_cast<int>(cima())}; }

void Vista::ridimensiona(int colonne, int righe) {
    // Rows scrolled off are resized too. If righe grows, cima() drops and the latest of them are
    // back on the screen; blank rows are added only when there are too few.
    for (auto& riga : celle_) riga.resize(static_cast<size_t>(colonne));
    colonne_ = colonne;
    righe_ = righe;
    if (x_ >= colonne) x_ = colonne - 1;
    while (celle_.size() < static_cast<size_t>(righe)) nuova_riga();
}

std::vector<std::string> Vista::storia() const {
    std::vector<std::string> t;
    for (const auto& celle : celle_) {
        std::string riga;
        for (const auto& cella : celle) {
            if (cella != meta) riga += cella.empty() ? " " : cella;
        }
        // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, which yields an
        // empty string.
        t.push_back(riga.substr(0, riga.find_last_not_of(' ') + 1));
    }
    return t;
}

std::vector<std::string> Vista::schermo() const {
    std::vector<std::string> t = storia();
    return std::vector<std::string>(t.end() - righe_, t.end());
}

size_t Vista::continuate() const {
    size_t n = 0;
    for (bool c : continuata_) n += c;
    return n;
}

std::vector<std::string> Vista::prendi_risposte() {
    std::vector<std::string> r;
    r.swap(risposte_);
    return r;
}

void Vista::nuova_riga() {
    // An empty string is a blank cell. celle_ and continuata_ grow together, so one index serves
    // both.
    celle_.emplace_back(static_cast<size_t>(colonne_));
    continuata_.push_back(false);
}

void Vista::scendi() {
    // Scrolling moves no cells: adding a row raises cima() by one, and the top row becomes
    // history.
    if (++y_ == celle_.size()) nuova_riga();
}

std::vector<std::string> schermo(const std::string& byte, int colonne, int righe, bool utf8, bool larghe_ambigue) {
    Vista v(colonne, righe, utf8, larghe_ambigue);
    v.scrivi(byte);
    return v.schermo();
}

size_t celle(const std::string& riga, bool larghe_ambigue) {
    size_t n = 0;
    for (size_t i = 0; i < riga.size();) {
        size_t k = 1;
        while (i + k < riga.size() && continuazione(static_cast<unsigned char>(riga[i + k]))) ++k;
        // "àb" counts 2 + 1 = 3 when ambiguous characters are wide, otherwise 2.
        n += larghe_ambigue && ambigua(codice(riga, i, k)) ? 2 : 1;
        i += k;
    }
    return n;
}

}  // namespace pty
