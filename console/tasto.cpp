#include "console/tasto.h"

#include <algorithm>

#include "console/utf8.h"

namespace console {

namespace {

constexpr int esc = 0x1B;

// A CSI sequence longer than this is no key any terminal sends: the key
// ends there rather than swallowing whatever is typed next.
constexpr int csi_max = 32;

// No terminal has rows or columns of more digits than this; past them the
// bytes are no report, rather than one that swallows what is typed next.
constexpr std::size_t cifre_max = 5;

// What togli_rapporto finds besides a report taken (1) and none (0): the
// beginning of one whose next byte did not come in time.
constexpr int inizio_troncato = 2;

// The shortest such beginning that no key begins with: Esc is one byte,
// Alt+[ two; ESC [ and a digit, and nothing more in time, is no key.
constexpr std::size_t inizio_di_nessun_tasto = 3;

// The pause for the rest of a report's beginning that is no key: the
// longest one there is, some 24 days, as long as it takes.
constexpr int pausa_piu_lunga = INT_MAX;

bool continuazione(int c) { return c >= 0x80 && c <= 0xBF; }

// A CSI sequence's parameter and intermediate bytes.
bool parametro(int c) { return c >= 0x20 && c <= 0x3F; }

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
    return i > inizio || finiti;
}

}  // namespace

// ===========================================================================
// The sonda: the terminal asked, and its reports
// ===========================================================================

const std::string_view sonda =
    "\r"
    "\xE2\x95\x91"  // ║
    "\x1b[6n"
    "\xC3\xA0"  // à
    "\x1b[6n"
    "\r    \r";

Esame esamina(std::string_view byte) {
    Esame es;
    if (byte.empty() || byte[0] != esc) return es;
    if (byte.size() == 1) return es.verdetto = Esame::forse, es;
    if (byte[1] != '[') return es;
    std::size_t i = 2;
    bool finiti = false;
    if (!numero(byte, i, es.r.fila, finiti)) return es;
    if (finiti) return es.verdetto = Esame::forse, es;
    if (byte[i++] != ';') return es;
    if (!numero(byte, i, es.r.colonna, finiti)) return es;
    if (finiti) return es.verdetto = Esame::forse, es;
    if (byte[i++] != 'R') return es;
    es.verdetto = Esame::si;
    es.r.byte = std::string(byte.substr(0, i));
    return es;
}

bool celle_dai_rapporti(const std::vector<Rapporto>& rapporti, Celle& celle) {
    // The sonda starts at column 1.
    return rapporti.size() == rapporti_sonda &&
           celle_misurate(rapporti[0].fila, rapporti[0].colonna, rapporti[1].fila, rapporti[1].colonna, celle);
}

// ===========================================================================
// The reader
// ===========================================================================

// A key being read: the bytes read ahead from where it began up to `n` are
// its own so far, and `fermata` says that a stop was asked for meanwhile,
// which ends it untaken.
struct Lettore::Lettura {
    Sorgente& s;
    std::size_t n;
    bool fermata = false;
};

Lettore::Lettore(bool utf8, long long (*adesso)()) : utf8_(utf8), adesso_(adesso) {}

std::string Lettore::avanti() const { return tra(0, avanti_.size()); }

std::vector<std::size_t> Lettore::dove_avanti() const {
    std::vector<std::size_t> d;
    for (const Letto& l : avanti_) d.push_back(l.dove);
    return d;
}

// The bytes read ahead from `da` up to `a`.
std::string Lettore::tra(std::size_t da, std::size_t a) const {
    std::string t;
    for (std::size_t k = da; k < a; ++k) t += static_cast<char>(avanti_[k].byte);
    return t;
}

// The byte at i of those read ahead, reading from `s` until it is there, or
// until it is `limite`, when what has come by then is all that is read. A
// byte that came after `limite` did not come by then, be it read ahead
// long before this look at it: what the player typed while a wait read on
// keeps the times it came at.
int Lettore::guarda(Sorgente& s, std::size_t i, long long limite) {
    while (avanti_.size() <= i) {
        int ms = -1;
        if (limite != mai) {
            const long long resta = limite - adesso_();
            ms = resta <= 0 ? 0 : static_cast<int>(std::min<long long>(resta, INT_MAX));
        }
        const int c = s.byte(ms);
        if (c < 0) return c;
        avanti_.push_back({static_cast<unsigned char>(c), adesso_(), letti_++});
    }
    if (avanti_[i].quando > limite) return nessun_byte;
    return avanti_[i].byte;
}

// Whether the bytes read ahead from i, an ESC, are a whole report. Each
// byte after the ESC is waited for up to `pausa` ms after the one before it
// came, and never past `limite`. A report's bytes came one after the
// other: where one was taken out from between them, they are no
// report. A whole report is taken out of the bytes read ahead and noted,
// and is owed no more. 1 when it was taken, 0 when the bytes are no report,
// inizio_troncato when they are the beginning of one and no more came in
// time, sorgente_fermata when a stop was asked for first.
int Lettore::togli_rapporto(Sorgente& s, std::size_t i, int pausa, long long limite) {
    std::string letti(1, static_cast<char>(esc));
    for (std::size_t j = i + 1;; ++j) {
        Esame es = esamina(letti);
        if (es.verdetto == Esame::si) {
            es.r.dove = avanti_[i].dove;
            rapporti_.push_back(std::move(es.r));
            avanti_.erase(avanti_.begin() + static_cast<long>(i), avanti_.begin() + static_cast<long>(j));
            --dovuti_;
            return 1;
        }
        if (es.verdetto == Esame::no) return 0;
        const int c = guarda(s, j, std::min(avanti_[j - 1].quando + pausa, limite));
        if (c == sorgente_fermata) return c;
        if (c < 0) return inizio_troncato;
        if (avanti_[j].dove != avanti_[j - 1].dove + 1) return 0;
        letti += static_cast<char>(c);
    }
}

// Past the beginning of a report at i: the bytes from i on that came one
// after the other and begin one.
std::size_t Lettore::dopo_inizio(std::size_t i) const {
    std::size_t k = i + 1;
    while (k < avanti_.size() && avanti_[k].dove == avanti_[k - 1].dove + 1 &&
           esamina(tra(i, k + 1)).verdetto == Esame::forse) {
        ++k;
    }
    return k;
}

// The byte at n, after a key's bytes so far, waited for up to resto_ms
// after the last of them came, reports taken meanwhile or not; the reports
// owed that begin there are taken out first. The beginning of one whose
// rest is late, be it only its ESC, is no byte of the key: it ends the
// key, as no byte in time does, and stays read ahead for its rest.
int Lettore::seguente(Sorgente& s, std::size_t n) {
    for (;;) {
        const int c = guarda(s, n, avanti_[n - 1].quando + resto_ms);
        if (c != esc || dovuti_ == 0) return c;
        const int preso = togli_rapporto(s, n, resto_ms, mai);
        if (preso == 1) continue;
        if (preso == inizio_troncato) return nessun_byte;
        return preso == 0 ? c : preso;
    }
}

// The next byte of the key being read, as seguente gives it; a stop asked
// for ends the key, as no byte in time does, and is noted.
int Lettore::prossimo(Lettura& t) {
    if (t.fermata) return nessun_byte;
    const int c = seguente(t.s, t.n);
    if (c != sorgente_fermata) return c;
    t.fermata = true;
    return nessun_byte;
}

// Each function below takes what follows the bytes of the key taken so far,
// up to the end of the key.

// After ESC; `meta` when that ESC was itself a prefix.
void Lettore::dopo_esc(Lettura& t, bool meta) {
    const int c = prossimo(t);
    if (c < 0) return;
    ++t.n;
    if (c == '[') {
        resto_csi(t);
    } else if (c == 'O') {
        ultimo(t);  // ESC O x
    } else if (c == esc && !meta) {
        dopo_esc(t, true);
    } else {
        resto_carattere(t, c);
    }
}

// After ESC [: up to the final byte.
void Lettore::resto_csi(Lettura& t) {
    int c = prossimo(t);
    if (c == '[') {
        ++t.n;
        ultimo(t);  // ESC [ [ x
        return;
    }
    for (int presi = 1; c >= 0 && c != esc; ++presi) {
        ++t.n;
        if (!parametro(c) || presi == csi_max) return;  // a final byte, or no sequence
        c = prossimo(t);
    }
}

// The one byte that ends ESC O x and ESC [ [ x.
void Lettore::ultimo(Lettura& t) {
    const int c = prossimo(t);
    if (c >= 0 && c != esc) ++t.n;
}

// The rest of the character that begins with `c`.
void Lettore::resto_carattere(Lettura& t, int c) {
    if (!utf8_) return;
    // The continuation bytes its lead byte announces, none for a byte that
    // leads no character of two bytes or more.
    for (int i = inizio_utf8(static_cast<unsigned char>(c)).lunghezza - 1; i > 0; --i) {
        const int d = prossimo(t);
        if (d < 0 || d == esc) return;
        ++t.n;
        if (!continuazione(d)) return;  // a byte that ends the key
    }
}

Esito Lettore::prendi_tasto(Sorgente& s, std::string* tasto) {
    for (;;) {
        std::string t;
        const Esito e = prendi_un_tasto(s, t);
        if (e != Esito::fatto) return e;
        // A key of a report's shape is one that came with none owed, or a
        // key no editing needs (xterm's Shift+F3): taken for neither.
        if (esamina(t).verdetto == Esame::si) continue;
        if (tasto) *tasto = std::move(t);
        return e;
    }
}

Esito Lettore::prendi_un_tasto(Sorgente& s, std::string& tasto) {
    // What follows a lone ESC that a key took while reports were owed may
    // be the rest of one, [ row ; column R: the ESC is put back in front
    // of it, for the report to be taken whole, and out again if it is not.
    if (dovuti_ > 0 && esc_solo_ != nessuno) {
        const int c = guarda(s, 0, mai);
        if (c == sorgente_fermata) return Esito::fermata;
        if (c < 0) return Esito::chiusa;
        if (c == '[' && avanti_[0].dove == esc_solo_ + 1) {
            avanti_.push_front({static_cast<unsigned char>(esc), avanti_[0].quando, esc_solo_});
            const int preso = togli_rapporto(s, 0, resto_ms, mai);
            if (preso != 1) avanti_.pop_front();
            if (preso == sorgente_fermata) return Esito::fermata;
        }
    }
    esc_solo_ = nessuno;
    // The key's first byte, at h: past the reports owed that come first,
    // and past the beginning of one whose rest is late. That rest is waited
    // for as long as it takes, the bytes that come taken for it until one
    // cannot be; what came of the report then stays read ahead.
    std::size_t h = 0;
    for (;;) {
        const int c = guarda(s, h, mai);
        if (c == sorgente_fermata) return Esito::fermata;
        if (c < 0) return Esito::chiusa;
        if (c != esc) break;
        // The beginning of a report passed over before, its rest never
        // come: no key's, passed over for good, owed or not.
        if (std::find(passati_.begin(), passati_.end(), avanti_[h].dove) != passati_.end()) {
            h = dopo_inizio(h);
            continue;
        }
        if (dovuti_ == 0) break;
        int preso = togli_rapporto(s, h, resto_ms, mai);
        if (preso == inizio_troncato && dopo_inizio(h) - h < inizio_di_nessun_tasto) break;  // Esc, Alt+[
        if (preso == inizio_troncato) {
            preso = togli_rapporto(s, h, pausa_piu_lunga, mai);
            if (preso == sorgente_fermata) return Esito::fermata;
            if (preso == inizio_troncato) return Esito::chiusa;  // no byte can come
            if (preso == 0) {
                passati_.push_back(avanti_[h].dove);
                h = dopo_inizio(h);
            }
            continue;
        }
        if (preso == sorgente_fermata) return Esito::fermata;
        if (preso == 0) break;
    }
    Lettura t{s, h + 1};
    const int c = avanti_[h].byte;
    if (c == esc) {
        dopo_esc(t, false);
    } else {
        resto_carattere(t, c);
    }
    if (t.fermata) return Esito::fermata;
    if (c == esc && t.n == h + 1 && dovuti_ > 0) esc_solo_ = avanti_[h].dove;
    const auto inizio = avanti_.begin() + static_cast<long>(h);
    tasto = tra(h, t.n);
    avanti_.erase(inizio, avanti_.begin() + static_cast<long>(t.n));
    return Esito::fatto;
}

Esito Lettore::aspetta_rapporti(Sorgente& s, long long scadenza) {
    for (std::size_t i = 0; dovuti_ > 0;) {
        const int c = guarda(s, i, scadenza);
        if (c == sorgente_fermata) return Esito::fermata;
        if (c < 0) break;  // none by then, or none can come
        if (c == esc) {
            const int preso = togli_rapporto(s, i, resto_ms, scadenza);
            if (preso == sorgente_fermata) return Esito::fermata;
            if (preso == 1) continue;
        }
        ++i;
    }
    return Esito::fatto;
}

std::string Lettore::scarta_rapporto_troncato() {
    std::string scartati;
    for (std::size_t i = avanti_.size(); i-- > 0;) {
        // A report's bytes came one after the other: what came after a key
        // taken from among them is none of it.
        if (i + 1 < avanti_.size() && avanti_[i].dove + 1 != avanti_[i + 1].dove) break;
        if (avanti_[i].byte != esc) continue;
        const std::string coda = tra(i, avanti_.size());
        // Esc and Alt+[ are the player's keys, kept.
        if (coda.size() >= inizio_di_nessun_tasto && esamina(coda).verdetto == Esame::forse) {
            scartati = coda;
            avanti_.erase(avanti_.begin() + static_cast<long>(i), avanti_.end());
        }
        break;
    }
    return scartati;
}

}  // namespace console
