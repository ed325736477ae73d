#include "console/filtro.h"

#include <cstring>
#include <string>

namespace console {

namespace {

constexpr int console_colonne = 80;

unsigned char indice(char c) { return static_cast<unsigned char>(c); }

}  // namespace

Filtro::Filtro(std::streambuf* destinazione, const Codifica& codifica, int (*colonne)(), int a_capo_da)
    : destinazione_(destinazione), colonne_(colonne), a_capo_da_(a_capo_da) {
    setp(buffer_, buffer_ + sizeof buffer_);
    da_guardare_[indice('\n')] = da_guardare_[indice('\r')] = true;
    for (size_t i = 0; i < nove.size(); ++i) {
        if (codifica.testo[i] == std::string(1, nove[i])) continue;
        sostituto_[indice(nove[i])] = codifica.testo[i];
        da_guardare_[indice(nove[i])] = true;
    }
}

Filtro::~Filtro() { sync(); }

Filtro::int_type Filtro::overflow(int_type c) {
    if (!scarica()) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int Filtro::sync() {
    bool ok = scarica() && scrivi(nullptr, 0);
    return ok && destinazione_->pubsync() == 0 ? 0 : -1;
}

// Queues n bytes for the destination; with s null, passes the queue on.
bool Filtro::scrivi(const char* s, int n) {
    if (s == nullptr || pieno_ + n > static_cast<int>(sizeof uscita_)) {
        int scritti = static_cast<int>(destinazione_->sputn(uscita_, pieno_));
        bool ok = scritti == pieno_;
        pieno_ = 0;
        if (!ok) return false;
        if (s == nullptr) return true;
        if (n > static_cast<int>(sizeof uscita_)) {
            return destinazione_->sputn(s, n) == n;
        }
    }
    std::memcpy(uscita_ + pieno_, s, static_cast<size_t>(n));
    pieno_ += n;
    return true;
}

// Bytes that pass unchanged go on a run at a time: a run ends at a byte to
// look at (a line end, or one of the nine where it is written otherwise) or
// where the line reaches column 80.
bool Filtro::scarica() {
    bool ok = true;
    const char* p = pbase();
    const char* const fine = pptr();
    while (ok && p != fine) {
        const char* limite = fine - p > console_colonne - colonna_ ? p + (console_colonne - colonna_) : fine;
        const char* q = p;
        while (q != limite && !da_guardare_[indice(*q)]) ++q;
        ok = scrivi(p, static_cast<int>(q - p));
        colonna_ += static_cast<int>(q - p);
        p = q;
        if (ok && p != fine && colonna_ < console_colonne) {
            char c = *p++;
            const std::string& s = sostituto_[indice(c)];
            ok = s.empty() ? scrivi(&c, 1) : scrivi(s.data(), static_cast<int>(s.size()));
            colonna_ = c == '\n' || c == '\r' ? 0 : colonna_ + 1;
        }
        if (colonna_ == console_colonne) {
            colonna_ = 0;
            if (ok && colonne_ && colonne_() >= a_capo_da_) ok = scrivi("\n", 1);
        }
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return ok;
}

}  // namespace console
