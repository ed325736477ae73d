/*
 * Measures how wide a terminal draws its characters by parsing the cursor position reports it
 * sends back, and keeps those reports apart from typed keys. One parser, esamina, serves both the
 * live byte stream, which Setaccio filters, and whole lines, which togli_rapporti cleans
 * afterwards. Setaccio counts down the reports still awaited and collects the parsed ones, and
 * celle_dai_rapporti turns their columns into widths. Once no report is awaited, an ESC goes
 * through unexamined.
 */
#include "console/celle.h"

namespace console {

// ===========================================================================
// A terminal, asked
// ===========================================================================

const std::string_view sonda_celle =
    "\r"
    "\xE2\x95\x91"  // ║
    "\x1b[6n"
    "\xC3\xA0"  // à
    "\x1b[6n"
    "\r    \r";

namespace {

constexpr char esc = '\x1b';

// What Setaccio::leggi gives, when asked, for a report taken.
constexpr int rapporto_preso = -3;

// No terminal has rows or columns of more digits than this; past them the
// bytes are no report, rather than one that swallows what is typed next.
constexpr std::size_t cifre_max = 5;

bool cifra(char c) { return c >= '0' && c <= '9'; }

// Reads a number of 1 to cifre_max digits at byte[i] into `valore`; `i`
// goes past it. False when the bytes cannot hold such a number there;
// `finiti` when they end inside it.
bool numero(std::string_view byte, std::size_t& i, int& valore, bool& finiti) {
    const std::size_t inizio = i;
    int v = 0;
    for (; i < byte.size() && cifra(byte[i]) && i - inizio < cifre_max; ++i) v = v * 10 + (byte[i] - '0');
    valore = v;
    finiti = i == byte.size();
    // Running out of bytes counts as success even with no digit read, so that "ESC [" is still a
    // possible beginning. A sixth digit is left at `i`, where the caller finds it in place of the
    // separator and refuses the bytes.
    return i > inizio || finiti;
}

}  // namespace

// Each byte[i++] is in range because `finiti` was tested just before. ESC [12;3R gives row 12,
// column 3 and a length of 7.
Esame esamina(std::string_view byte) {
    Esame es;
    if (byte.empty() || byte[0] != esc) return es;
    if (byte.size() == 1) return es.esito = Esame::forse, es;
    if (byte[1] != '[') return es;
    std::size_t i = 2;
    bool finiti = false;
    if (!numero(byte, i, es.r.riga, finiti)) return es;
    if (finiti) return es.esito = Esame::forse, es;
    if (byte[i++] != ';') return es;
    if (!numero(byte, i, es.r.colonna, finiti)) return es;
    if (finiti) return es.esito = Esame::forse, es;
    if (byte[i++] != 'R') return es;
    es.esito = Esame::si;
    es.lunghezza = i;
    return es;
}

bool celle_dai_rapporti(const std::vector<Rapporto>& rapporti, Celle& celle) {
    // More than two reports means that answers to an earlier question are mixed in.
    if (rapporti.size() != rapporti_sonda) return false;
    // The sonda starts at column 1.
    const int riquadro = rapporti[0].colonna - 1;
    // Columns 2 and 3 give one cell each, 3 and 5 give two each.
    const int lettere = rapporti[1].colonna - rapporti[0].colonna;
    const auto plausibile = [](int n) { return n == 1 || n == 2; };
    if (rapporti[0].riga != rapporti[1].riga || !plausibile(riquadro) || !plausibile(lettere)) return false;
    celle = {riquadro, lettere};
    return true;
}

void togli_rapporti(std::string& riga, int& attesi) {
    for (std::size_t i = 0; attesi > 0 && (i = riga.find(esc, i)) != std::string::npos;) {
        const Esame es = esamina(std::string_view(riga).substr(i));
        if (es.esito != Esame::si) {
            ++i;
            continue;
        }
        // `i` stays put: the bytes after the report have moved down to it.
        riga.erase(i, es.lunghezza);
        --attesi;
    }
}

Setaccio::Setaccio(Sorgente& sorgente, int attesi, long long (*adesso)())
    : sorgente_(sorgente), attesi_(attesi), adesso_(adesso) {}

int Setaccio::byte(int ms) { return leggi(ms, false); }

int Setaccio::leggi(int ms, bool dopo_rapporto) {
    if (passati_ < coda_.size()) return coda_[passati_++];
    const long long inizio = adesso_();
    for (;;) {
        int resta = ms;
        if (ms > 0) {
            const long long passato = adesso_() - inizio;
            // Time spent on a report counts against the wait; a negative or zero `ms` is handed on
            // unchanged.
            resta = passato >= ms ? 0 : ms - static_cast<int>(passato);
        }
        const int c = sorgente_.byte(resta);
        if (c != esc || attesi_ == 0) return c;
        std::string letti(1, esc);
        for (;;) {
            const Esame es = esamina(letti);
            if (es.esito == Esame::si) {
                rapporti_.push_back(es.r);
                --attesi_;
                if (dopo_rapporto) return rapporto_preso;
                break;  // and wait on for the byte asked for
            }
            if (es.esito == Esame::no) return restituisci(letti);
            const int d = sorgente_.byte(resto_ms);
            if (d < 0) {
                restituisci(letti);
                // The pause or the end is queued too, so the reader meets it right after the bytes
                // without waiting again.
                coda_.push_back(d);
                return esc;
            }
            letti += static_cast<char>(d);
        }
    }
}

int Setaccio::restituisci(const std::string& letti) {
    // Nothing is lost here: leggi reads from the source only once the queue is used up.
    coda_.clear();
    // Unsigned, or bytes from 0x80 up could turn negative and pass for nessun_byte or
    // sorgente_chiusa.
    for (std::size_t i = 1; i < letti.size(); ++i) coda_.push_back(static_cast<unsigned char>(letti[i]));
    passati_ = 0;
    return esc;
}

void Setaccio::completa(long long scadenza) {
    for (;;) {
        for (; passati_ < coda_.size(); ++passati_) {
            if (coda_[passati_] >= 0) avanzi_ += static_cast<char>(coda_[passati_]);
        }
        if (attesi_ == 0) return;
        const long long resta = scadenza - adesso_();
        if (resta <= 0) return;
        // Coming back at each report lets the loop end with the last one instead of waiting out
        // the deadline.
        const int c = leggi(static_cast<int>(resta), true);
        if (c == sorgente_chiusa) return;
        if (c >= 0) avanzi_ += static_cast<char>(c);
    }
}

std::string Setaccio::avanzi() const {
    std::string t = avanzi_;
    for (std::size_t i = passati_; i < coda_.size(); ++i) {
        if (coda_[i] >= 0) t += static_cast<char>(coda_[i]);
    }
    return t;
}

}  // namespace console
