#include "console/filtro.h"

#include <cstring>
#include <string>

namespace console {

namespace {

unsigned char indice(char c) { return static_cast<unsigned char>(c); }

bool fine_riga(char c) { return c == '\n' || c == '\r'; }

}  // namespace

Filtro::Filtro(std::streambuf* destinazione, const Codifica& codifica, int (*colonne)(), bool a_capo_subito)
    : destinazione_(destinazione), colonne_(colonne), a_capo_subito_(a_capo_subito) {
    setp(buffer_, buffer_ + sizeof buffer_);
    for (size_t i = 0; i < nove.size(); ++i) {
        const char c = nove[i].cp850;
        if (codifica.testo[i] == std::string(1, c)) continue;
        sostituto_[indice(c)] = codifica.testo[i];
        tradotto_[indice(c)] = true;
    }
}

Filtro::~Filtro() { sync(); }

Filtro::int_type Filtro::overflow(int_type c) {
    if (!scarica(false)) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

// A flush: everything so far goes out, the end of a row that may still
// break included, so that it is on the screen before the program waits.
int Filtro::sync() {
    bool ok = scarica(true) && svuota();
    return ok && destinazione_->pubsync() == 0 ? 0 : -1;
}

bool Filtro::accoda(const char* s, size_t n) {
    if (pieno_ + n > sizeof uscita_) {
        if (!svuota()) return false;
        if (n > sizeof uscita_) return destinazione_->sputn(s, static_cast<std::streamsize>(n)) ==
                                       static_cast<std::streamsize>(n);
    }
    std::memcpy(uscita_ + pieno_, s, n);
    pieno_ += n;
    return true;
}

bool Filtro::svuota() {
    const auto n = static_cast<std::streamsize>(pieno_);
    bool ok = destinazione_->sputn(uscita_, n) == n;
    pieno_ = 0;
    return ok;
}

// Bytes that pass unchanged go on a run at a time.
bool Filtro::traduci(const char* s, size_t n) {
    const char* const fine = s + n;
    bool ok = true;
    while (ok && s != fine) {
        const char* q = s;
        while (q != fine && !tradotto_[indice(*q)]) ++q;
        ok = accoda(s, static_cast<size_t>(q - s));
        if (ok && q != fine) {
            const std::string& t = sostituto_[indice(*q++)];
            ok = accoda(t.data(), t.size());
        }
        s = q;
    }
    return ok;
}

// The width is read once for all the text buffered since the last pass, so
// that a line is laid out for the window as it is when it is written.
bool Filtro::scarica(bool tutto) {
    bool ok = true;
    const char* p = pbase();
    const char* const fine = pptr();
    if (p != fine) {
        if (!colonne_) {
            ok = traduci(p, static_cast<size_t>(fine - p));
        } else {
            const int colonne = colonne_();
            ok = stretta(colonne) ? a_misura(p, fine, colonne_utili(colonne, a_capo_subito_))
                     : come_console(p, fine, colonne);
        }
    }
    if (ok && tutto && !riga_.empty()) {
        ok = traduci(riga_.data(), riga_.size());
        riga_.clear();
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return ok;
}

// As on the console the text was laid out for: nothing held back, and on a
// window where a row holds 80 characters and a line end, one after the 80th
// character of a line, where that console wraps.
bool Filtro::come_console(const char* p, const char* fine, int colonne) {
    const bool a_capo = colonne_utili(colonne, a_capo_subito_) >= console_colonne;
    bool ok = traduci(riga_.data(), riga_.size());
    riga_.clear();
    // The window was narrower a moment ago and a line broke there: what
    // belongs to that break is not written again.
    if (spezzata_) {
        while (p != fine && *p == ' ') ++p;
        if (p == fine) return ok;
        if (*p == '\n') ++p;
        spezzata_ = false;
    }
    if (colonna_ >= console_colonne) colonna_ = 0;
    while (ok && p != fine) {
        const char* limite = fine - p > console_colonne - colonna_ ? p + (console_colonne - colonna_) : fine;
        const char* q = p;
        while (q != limite && !fine_riga(*q)) ++q;
        if (q != limite) {
            ++q;
            ok = traduci(p, static_cast<size_t>(q - p));
            colonna_ = 0;
        } else {
            ok = traduci(p, static_cast<size_t>(q - p));
            colonna_ += static_cast<int>(q - p);
            if (colonna_ == console_colonne) {
                colonna_ = 0;
                if (ok && a_capo) ok = accoda("\n", 1);
            }
        }
        p = q;
    }
    return ok;
}

// Rows of `misura` characters. The row's text is held in riga_ until the
// line ends or the row is full: only then is it known where the row breaks.
bool Filtro::a_misura(const char* p, const char* fine, int misura) {
    if (misura < 1) misura = 1;
    bool ok = true;
    for (; ok && p != fine; ++p) {
        const char c = *p;
        if (fine_riga(c)) {
            // A line broken at a blank just past the edge, then ended: the
            // break was its line end, and a second one would be an empty row.
            const bool gia = spezzata_ && c == '\n';
            spezzata_ = false;
            if (gia) continue;
            ok = traduci(riga_.data(), riga_.size()) && accoda(&c, 1);
            riga_.clear();
            colonna_ = 0;
            continue;
        }
        if (spezzata_ && c == ' ') continue;
        spezzata_ = false;
        if (colonna_ < misura) {
            riga_ += c;
            ++colonna_;
            continue;
        }
        // The row is full and c does not fit on it.
        if (c == ' ') {
            // A blank just past the edge: the blanks before it go with it.
            const size_t testo = riga_.find_last_not_of(' ');
            ok = traduci(riga_.data(), testo == std::string::npos ? 0 : testo + 1) && accoda("\n", 1);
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
            const bool scritto = static_cast<size_t>(colonna_) > riga_.size();
            if (inizio > 0 || scritto) {
                testo = inizio;
                resto = spazio + 1;
            }
        }
        ok = traduci(riga_.data(), testo) && accoda("\n", 1);
        riga_.erase(0, resto);
        riga_ += c;
        colonna_ = static_cast<int>(riga_.size());
    }
    return ok;
}

}  // namespace console
