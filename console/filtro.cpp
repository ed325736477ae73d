#include "console/filtro.h"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace console {

namespace {

unsigned char indice(char c) { return static_cast<unsigned char>(c); }

}  // namespace

Filtro::Filtro(std::streambuf* destinazione, const Codifica& codifica, std::function<Finestra()> finestra)
    : destinazione_(destinazione), finestra_(std::move(finestra)), impaginazione_(*this) {
    setp(buffer_, buffer_ + sizeof buffer_);
    for (size_t i = 0; i < nove.size(); ++i) {
        const char c = nove[i].cp850;
        if (codifica.testo[i] == std::string(1, c)) continue;
        sostituto_[indice(c)] = codifica.testo[i];
        tradotto_[indice(c)] = true;
    }
    // Only a window lays out paragraphs anew; everywhere else their lines
    // end where they were written.
    sostituto_[indice(continua)] = "\n";
    tradotto_[indice(continua)] = true;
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
// Only -1 from the destination's flush is a failure, as for any stream.
int Filtro::sync() {
    bool ok = scarica(true) && svuota();
    return ok && destinazione_->pubsync() != -1 ? 0 : -1;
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

bool Filtro::scrivi(const char* s, size_t n) { return traduci(s, n); }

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

// The window is asked once for all the text buffered since the last pass,
// so that a line is laid out for the window as it is when it is written.
bool Filtro::scarica(bool tutto) {
    const char* const p = pbase();
    const auto n = static_cast<size_t>(pptr() - p);
    bool ok = true;
    if (n > 0) ok = finestra_ ? impaginazione_.disponi(std::string_view(p, n), finestra_()) : traduci(p, n);
    if (ok && tutto) ok = impaginazione_.rilascia();
    setp(buffer_, buffer_ + sizeof buffer_);
    return ok;
}

}  // namespace console
