#include "console/impaginazione.h"

#include <string>

#include "console/finestra.h"

namespace console {

namespace {

bool fine_riga(char c) { return c == '\n' || c == '\r'; }

}  // namespace

Impaginazione::Impaginazione(Sbocco& sbocco) : sbocco_(sbocco) {}

bool Impaginazione::disponi(std::string_view testo, const Finestra& finestra) {
    const char* const p = testo.data();
    const char* const fine = p + testo.size();
    if (p == fine) return true;
    celle_ = finestra.celle;
    return stretta(finestra.colonne) ? adatta(p, fine, finestra.utili) : imita_console(p, fine, finestra.utili);
}

bool Impaginazione::rilascia() {
    if (riga_.empty()) return true;
    const bool ok = sbocco_.scrivi(riga_.data(), riga_.size());
    riga_.clear();
    return ok;
}

// As on the console the text was laid out for: nothing held back, and on a
// window where a row holds 80 cells and a line end (`utili` of them), one
// after the 80th cell of a line, where that console wraps.
bool Impaginazione::imita_console(const char* p, const char* fine, int utili) {
    const bool a_capo = utili >= console_colonne;
    bool ok = rilascia();
    // The window was narrower a moment ago and a line broke there: what
    // belongs to that break is not written again.
    if (spezzata_) {
        while (p != fine && *p == ' ') ++p;
        if (p == fine) return ok;
        if (*p == '\n' || *p == continua) ++p;
        spezzata_ = false;
    }
    if (colonna_ >= console_colonne) colonna_ = 0;
    while (ok && p != fine) {
        // The characters that stay on this row, up to a line end.
        const char* q = p;
        while (q != fine && !fine_riga(*q) && *q != continua && colonna_ + celle_.di(*q) <= console_colonne) {
            colonna_ += celle_.di(*q++);
        }
        ok = sbocco_.scrivi(p, static_cast<size_t>(q - p));
        p = q;
        if (!ok) break;
        if (colonna_ == console_colonne || (p != fine && !fine_riga(*p) && *p != continua)) {
            // The row is full, or the next character does not fit on it:
            // the console wraps.
            colonna_ = 0;
            if (a_capo) ok = sbocco_.scrivi("\n", 1);
        } else if (p != fine) {
            ok = sbocco_.scrivi(*p == continua ? "\n" : p, 1);
            ++p;
            colonna_ = 0;
        }
    }
    return ok;
}

// Rows of `misura` cells. The row's text is held in riga_ until the line
// ends or the row is full: only then is it known where the row breaks.
bool Impaginazione::adatta(const char* p, const char* fine, int misura) {
    if (misura < 1) misura = 1;
    bool ok = true;
    for (; ok && p != fine; ++p) {
        // The lines of a paragraph go on as one.
        const char c = *p == continua ? ' ' : *p;
        if (fine_riga(c)) {
            // A line broken at a blank just past the edge, then ended: the
            // break was its line end, and a second one would be an empty row.
            const bool gia = spezzata_ && c == '\n';
            spezzata_ = false;
            if (gia) continue;
            ok = sbocco_.scrivi(riga_.data(), riga_.size()) && sbocco_.scrivi(&c, 1);
            riga_.clear();
            colonna_ = 0;
            continue;
        }
        if (spezzata_ && c == ' ') continue;
        spezzata_ = false;
        const int larga = celle_.di(c);
        // A character wider than a whole row still goes on one.
        if (colonna_ + larga <= misura || colonna_ == 0) {
            riga_ += c;
            colonna_ += larga;
            continue;
        }
        // The row is full and c does not fit on it.
        if (c == ' ') {
            // A blank just past the edge: the blanks before it go with it.
            const size_t testo = riga_.find_last_not_of(' ');
            ok = sbocco_.scrivi(riga_.data(), testo == std::string::npos ? 0 : testo + 1) &&
                 sbocco_.scrivi("\n", 1);
            riga_.clear();
            colonna_ = 0;
            spezzata_ = true;
            continue;
        }
        // Break at the last blank that comes after some text of the row; the
        // text before it may already be out (a flush), the blank not. With no
        // such blank the word is longer than the row, and is cut at the edge.
        size_t testo = riga_.size();  // what stays on this row
        size_t resto = riga_.size();  // where the next row's text begins
        const size_t spazio = riga_.find_last_of(' ');
        if (spazio != std::string::npos) {
            size_t inizio = spazio;
            while (inizio > 0 && riga_[inizio - 1] == ' ') --inizio;
            const bool scritto = colonna_ > celle_.di(riga_);
            if (inizio > 0 || scritto) {
                testo = inizio;
                resto = spazio + 1;
            }
        }
        ok = sbocco_.scrivi(riga_.data(), testo) && sbocco_.scrivi("\n", 1);
        riga_.erase(0, resto);
        riga_ += c;
        colonna_ = celle_.di(riga_);
    }
    return ok;
}

}  // namespace console
