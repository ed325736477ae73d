#include "console/filtro.h"

#include <cstring>

#include "console/caratteri.h"

namespace console {

namespace {

// UTF-8 form of a code-page-850 character, or nullptr for a byte that
// passes unchanged.
const char* in_utf8(char c) {
    switch (c) {
        case a: return "\xC3\xA0";        // à U+00E0
        case e: return "\xC3\xA8";        // è U+00E8
        case u: return "\xC3\xB9";        // ù U+00F9
        case b: return "\xE2\x95\x90";    // ═ U+2550
        case b1: return "\xE2\x95\x94";   // ╔ U+2554
        case b2: return "\xE2\x95\x97";   // ╗ U+2557
        case b3: return "\xE2\x95\x9A";   // ╚ U+255A
        case b4: return "\xE2\x95\x9D";   // ╝ U+255D
        case b5: return "\xE2\x95\x91";   // ║ U+2551
        default: return nullptr;
    }
}

constexpr int console_colonne = 80;

}  // namespace

Filtro::Filtro(std::streambuf* destinazione, bool utf8, int (*colonne)())
    : destinazione_(destinazione), utf8_(utf8), colonne_(colonne) {
    setp(buffer_, buffer_ + sizeof buffer_);
    da_guardare_['\n'] = da_guardare_['\r'] = true;
    if (utf8_) {
        for (char c : {a, e, u, b, b1, b2, b3, b4, b5}) da_guardare_[static_cast<unsigned char>(c)] = true;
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
// look at (a line end, or one of the nine when translating) or where the
// line reaches column 80.
bool Filtro::scarica() {
    bool ok = true;
    const char* p = pbase();
    const char* const fine = pptr();
    while (ok && p != fine) {
        const char* limite = fine - p > console_colonne - colonna_ ? p + (console_colonne - colonna_) : fine;
        const char* q = p;
        while (q != limite && !da_guardare_[static_cast<unsigned char>(*q)]) ++q;
        ok = scrivi(p, static_cast<int>(q - p));
        colonna_ += static_cast<int>(q - p);
        p = q;
        if (ok && p != fine && colonna_ < console_colonne) {
            char c = *p++;
            const char* s = utf8_ ? in_utf8(c) : nullptr;
            ok = s ? scrivi(s, static_cast<int>(std::strlen(s))) : scrivi(&c, 1);
            colonna_ = c == '\n' || c == '\r' ? 0 : colonna_ + 1;
        }
        if (colonna_ == console_colonne) {
            colonna_ = 0;
            if (ok && colonne_ && colonne_() > console_colonne) ok = scrivi("\n", 1);
        }
    }
    setp(buffer_, buffer_ + sizeof buffer_);
    return ok;
}

}  // namespace console
