// The reader of a terminal's bytes on arbitrary bytes, with arbitrary
// pauses between them, stops among them, and 0 to 3 reports owed. The
// bytes are read as the program reads them: keys, the wait for the reports
// 250 ms on, the wait a stop makes for them with what it throws away after
// it, in an order the input chooses, then keys to the end of the bytes; at
// a stop, the reports owed are waited for a second and what is left of a
// cut one thrown away, as the program's stop does, and the reading is made
// again. Each reading is held against the bytes it read:
//  - every byte that came is in one key, one report, one key of a report's
//    shape passed over, one cut report thrown away, or is still read ahead,
//    and the keys are in the order their bytes came: what a key wait leaves
//    read ahead before the key is the beginning of reports whose rest is
//    late, ESC [ and a digit on. The one byte in two places is a lone ESC
//    returned as the Esc key while reports were owed, which also begins the
//    report that came right after it, its rest late;
//  - each report taken is ESC [, 1-5 digits, ;, 1-5 digits, R, whole, where
//    it came, with those numbers; no more are taken than were owed; every
//    whole report that came while reports were owed, its bytes each within
//    a key's pause of the one before, was taken, but where a stop threw
//    away its beginning;
//  - each key is one whole key: of the keys' grammar, its bytes each within
//    a key's pause of the one before, and ended by a byte that cannot go on
//    with it, by a pause, or by an ESC that begins what follows.
// The grammars of reports and keys are written out here, apart from the
// reader's.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/tasto.h"
#include "fuzz/verifica.h"
#include "tests/orario.h"

namespace {

constexpr unsigned char esc = 0x1B;
constexpr std::size_t nessuno = static_cast<std::size_t>(-1);

// ===========================================================================
// The two grammars
// ===========================================================================

// What bytes are against a report, ESC [ row ; column R with 1 to 5 digits
// each: none, the beginning of one, or one whole, in `lunghezza` bytes
// from the first.
struct Misura {
    enum { nessuna, inizio, intero } cosa = nessuna;
    std::size_t lunghezza = 0;
    int fila = 0;
    int colonna = 0;
};

Misura misura(std::string_view b) {
    Misura m;
    std::size_t i = 0;
    const auto finiti = [&] { return i == b.size(); };
    const auto un_inizio = [&] {
        m.cosa = Misura::inizio;
        return m;
    };
    if (finiti() || static_cast<unsigned char>(b[i]) != esc) return m;
    ++i;
    if (finiti()) return un_inizio();
    if (b[i++] != '[') return m;
    int numeri[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        int cifre = 0;
        for (; !finiti() && b[i] >= '0' && b[i] <= '9' && cifre < 5; ++i, ++cifre) numeri[k] = numeri[k] * 10 + (b[i] - '0');
        if (finiti()) return un_inizio();
        if (cifre == 0 || b[i] != (k == 0 ? ';' : 'R')) return m;
        ++i;
        if (k == 0 && finiti()) return un_inizio();
    }
    m.cosa = Misura::intero;
    m.lunghezza = i;
    m.fila = numeri[0];
    m.colonna = numeri[1];
    return m;
}

bool rapporto_intero(std::string_view b) {
    const Misura m = misura(b);
    return m.cosa == Misura::intero && m.lunghezza == b.size();
}

// What a key's bytes are against the keys' grammar: none; a whole key that
// no byte goes on; or a key that the next byte would go on: one after an
// ESC (or two), which an ESC goes on too, or one inside a sequence or a
// character, which an ESC ends.
enum class Forma { nessuna, intera, dopo_esc, aperta };

bool continuazione(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

int annunciati(unsigned char c) {
    if (c >= 0xC2 && c <= 0xDF) return 1;
    if (c >= 0xE0 && c <= 0xEF) return 2;
    if (c >= 0xF0 && c <= 0xF4) return 3;
    return 0;
}

Forma forma(std::string_view k, bool utf8) {
    std::size_t i = 0;
    const auto finiti = [&] { return i == k.size(); };
    const auto ultimo = [&] { return finiti() ? Forma::intera : Forma::nessuna; };
    const auto prossimo = [&] { return static_cast<unsigned char>(k[i++]); };
    // One character: with utf8 a lead byte and the continuation bytes it
    // announces, a byte that is none ending it; otherwise one byte.
    const auto carattere = [&](unsigned char c) {
        for (int n = utf8 ? annunciati(c) : 0; n > 0; --n) {
            if (finiti()) return Forma::aperta;
            const unsigned char d = prossimo();
            if (d == esc) return Forma::nessuna;
            if (!continuazione(d)) break;
        }
        return ultimo();
    };
    // The one byte of ESC O x and ESC [ [ x.
    const auto uno = [&] {
        if (finiti()) return Forma::aperta;
        return prossimo() == esc ? Forma::nessuna : ultimo();
    };
    if (finiti()) return Forma::nessuna;
    unsigned char c = prossimo();
    if (c != esc) return carattere(c);
    for (bool meta = false;; meta = true) {
        if (finiti()) return Forma::dopo_esc;
        c = prossimo();
        if (c == esc && !meta) continue;  // Meta, and a key after it
        if (c == 'O') return uno();
        if (c != '[') return carattere(c);  // Alt and a character, ESC itself after Meta
        if (!finiti() && k[i] == '[') {
            ++i;
            return uno();
        }
        // Parameters and intermediates, 0x20-0x3F, up to a final byte or a
        // byte that cannot be one; 32 bytes at the most.
        for (int n = 1;; ++n) {
            if (finiti()) return Forma::aperta;
            const unsigned char d = prossimo();
            if (d == esc) return Forma::nessuna;
            if (d < 0x20 || d > 0x3F || n == 32) return ultimo();
        }
    }
}

// ===========================================================================
// The bytes and the readings
// ===========================================================================

// A source that gives the timetable's bytes and notes the ones it gave.
class Nota : public console::Sorgente {
public:
    explicit Nota(aiuti::Orario& orario) : orario_(orario) {}

    int byte(int ms) override {
        const int c = orario_.byte(ms);
        if (c >= 0) dati += static_cast<char>(c);
        return c;
    }

    std::string dati;  // the bytes given, in order

private:
    aiuti::Orario& orario_;
};

// A key taken, for the grammar once all the reports are known: where its
// bytes came, the reports owed when its reading began, and where the
// reports that reading took came.
struct Tasto {
    std::vector<std::size_t> dove;
    int dovuti;
    std::vector<std::size_t> rapporti;
};

// What became of each byte.
enum Sorte : char { non_letto = 0, della_lettura, avanti, in_tasto, in_rapporto, buttato };

// The readings, one after another, each held against its bytes: those read
// ahead before it and those it read.
class Letture {
public:
    Letture(const Nota& s, const console::Lettore& l, const std::vector<long long>& quando, bool utf8)
        : s_(s), l_(l), quando_(quando), utf8_(utf8), dovuti_all_inizio_(l.dovuti()) {}

    void inizia() {
        prima_ = l_.dove_avanti();
        letti_ = s_.dati.size();
        rapporti_ = l_.rapporti().size();
        dovuti_prima_ = l_.dovuti();
    }

    // A key wait that came to `e`, the key `preso` where it was done.
    void dopo_tasto(console::Esito e, const std::string& preso) {
        const std::vector<std::size_t> suoi = comuni(true);
        // Taken: keys of a report's shape passed over, then the key.
        std::string presi;
        for (std::size_t p : suoi) presi += s_.dati[p];
        const bool fatto = e == console::Esito::fatto;
        VERIFICA(!fatto || !preso.empty());
        VERIFICA(!fatto || (presi.size() >= preso.size() && presi.compare(presi.size() - preso.size(), preso.size(), preso) == 0));
        VERIFICA(!rapporto_intero(preso));
        const std::size_t fine_passati = fatto ? presi.size() - preso.size() : presi.size();
        std::vector<std::vector<std::size_t>> tasti;
        for (std::size_t i = 0; i < fine_passati;) {
            const Misura m = misura(std::string_view(presi).substr(i, fine_passati - i));
            VERIFICA(m.cosa == Misura::intero);
            tasti.emplace_back(suoi.begin() + static_cast<long>(i), suoi.begin() + static_cast<long>(i + m.lunghezza));
            i += m.lunghezza;
        }
        if (fatto) tasti.emplace_back(suoi.begin() + static_cast<long>(fine_passati), suoi.end());
        for (const std::vector<std::size_t>& t : tasti) {
            // In the order they came: after the keys before it, and nothing
            // left read ahead among its bytes.
            VERIFICA(ultimo_tasto_ == nessuno || t.front() > ultimo_tasto_);
            for (std::size_t p = t.front(); p <= t.back(); ++p) VERIFICA(sorte_[p] != avanti);
            ultimo_tasto_ = t.back();
            for (std::size_t p : t) sorte_[p] = in_tasto;
            tasti_.push_back({t, dovuti_prima_, nuovi_rapporti()});
        }
        // Left read ahead before the last key, or all of it where no byte
        // can come any more: the beginnings of reports whose rest is late,
        // from ESC [ and a digit on, each of bytes that came one after the
        // other.
        const std::size_t fino = e == console::Esito::chiusa ? s_.dati.size() : ultimo_preso(suoi);
        std::size_t inizio = nessuno;
        const auto chiudi = [&](std::size_t fine) {
            if (inizio == nessuno) return;
            // Left while reports were owed, it stays so once none is; and
            // so at the end of the bytes, where a reading that a stop ended
            // may have been the last to pass over it.
            VERIFICA(dovuti_prima_ > 0 || std::count(lasciati_.begin(), lasciati_.end(), inizio) > 0 ||
                     (e == console::Esito::chiusa && dovuti_all_inizio_ > 0));
            if (dovuti_prima_ > 0) lasciati_.push_back(inizio);
            VERIFICA(fine - inizio >= 3);
            VERIFICA(misura(std::string_view(s_.dati).substr(inizio, fine - inizio)).cosa == Misura::inizio);
            inizio = nessuno;
        };
        std::size_t prima = nessuno;
        for (std::size_t p : l_.dove_avanti()) {
            if (fino == nessuno || p >= fino) break;
            if (prima != nessuno && p != prima + 1) chiudi(prima + 1);
            if (static_cast<unsigned char>(s_.dati[p]) == esc) chiudi(p);
            VERIFICA(inizio != nessuno || static_cast<unsigned char>(s_.dati[p]) == esc);
            if (inizio == nessuno) inizio = p;
            prima = p;
        }
        if (prima != nessuno) chiudi(prima + 1);
        // A reading that a stop ended may have passed over the beginnings
        // of reports owed, with no key to show it: those read ahead then
        // may stay so.
        if (e == console::Esito::fermata && dovuti_prima_ > 0) {
            const std::vector<std::size_t> d = l_.dove_avanti();
            for (std::size_t k = 0; k < d.size(); ++k) {
                if (static_cast<unsigned char>(s_.dati[d[k]]) != esc) continue;
                std::size_t f = k + 1;
                while (f < d.size() && d[f] == d[f - 1] + 1 && static_cast<unsigned char>(s_.dati[d[f]]) != esc) ++f;
                const std::string_view b = std::string_view(s_.dati).substr(d[k], f - k);
                if (b.size() >= 3 && misura(b).cosa == Misura::inizio) lasciati_.push_back(d[k]);
            }
        }
        if (fatto) esc_solo_ = preso == "\x1b" && l_.dovuti() > 0 ? tasti.back().front() : nessuno;
    }

    // A wait for the reports: nothing taken but reports.
    void dopo_attesa() { VERIFICA(comuni(false).empty()); }

    // What is thrown away after a stop's wait: the beginning of a report at
    // the end of what was read ahead, from ESC [ and a digit on, its bytes
    // one after the other, and only that.
    void dopo_scarto(const std::string& scartati) {
        VERIFICA(s_.dati.size() == letti_);
        const std::vector<std::size_t> presi = comuni(false);
        std::vector<std::size_t> coda;
        for (std::size_t k = prima_.size(); k-- > 0;) {
            if (!coda.empty() && prima_[k] + 1 != coda.back()) break;
            coda.push_back(prima_[k]);
            if (static_cast<unsigned char>(s_.dati[prima_[k]]) == esc) break;
        }
        std::reverse(coda.begin(), coda.end());
        std::string troncato;
        for (std::size_t p : coda) troncato += s_.dati[p];
        const bool da_buttare = troncato.size() >= 3 && misura(troncato).cosa == Misura::inizio;
        VERIFICA(scartati == (da_buttare ? troncato : ""));
        VERIFICA(presi == (da_buttare ? coda : std::vector<std::size_t>{}));
        for (std::size_t p : presi) sorte_[p] = buttato;
    }

    // Once all is read: each key against the grammar, now that the reports
    // among and after its bytes are known.
    void verifica_tasti() const {
        for (const Tasto& t : tasti_) verifica_tasto(t);
    }

    const std::vector<char>& sorte() const { return sorte_; }

private:
    // What every reading is held to; gives the bytes it took that are no
    // report and not read ahead still, in the order they came.
    std::vector<std::size_t> comuni(bool tasto) {
        sorte_.resize(s_.dati.size(), non_letto);
        std::vector<std::size_t> suoi = prima_;
        for (std::size_t p = letti_; p < s_.dati.size(); ++p) suoi.push_back(p);
        for (std::size_t p : suoi) {
            VERIFICA(sorte_[p] == (p < letti_ ? avanti : non_letto));
            sorte_[p] = della_lettura;
        }
        const std::vector<console::Rapporto>& rapporti = l_.rapporti();
        VERIFICA(l_.dovuti() == dovuti_prima_ - static_cast<int>(rapporti.size() - rapporti_));
        for (std::size_t k = rapporti_; k < rapporti.size(); ++k) {
            const console::Rapporto& r = rapporti[k];
            const Misura m = misura(r.byte);
            VERIFICA(m.cosa == Misura::intero && m.lunghezza == r.byte.size());
            VERIFICA(r.fila == m.fila && r.colonna == m.colonna);
            VERIFICA(r.dove + r.byte.size() <= s_.dati.size() && s_.dati.compare(r.dove, r.byte.size(), r.byte) == 0);
            // Its ESC the lone Esc returned last, its rest right after it.
            const bool dopo_esc_solo = tasto && k == rapporti_ && esc_solo_ != nessuno && r.dove == esc_solo_ &&
                                       !suoi.empty() && suoi.front() == r.dove + 1;
            for (std::size_t p = r.dove; p < r.dove + r.byte.size(); ++p) {
                if (p == r.dove && dopo_esc_solo) continue;
                VERIFICA(sorte_[p] == della_lettura);
                sorte_[p] = in_rapporto;
            }
        }
        const std::vector<std::size_t> dopo = l_.dove_avanti();
        const std::string byte_dopo = l_.avanti();
        VERIFICA(byte_dopo.size() == dopo.size());
        for (std::size_t k = 0; k < dopo.size(); ++k) {
            VERIFICA(dopo[k] < sorte_.size() && sorte_[dopo[k]] == della_lettura);
            VERIFICA(byte_dopo[k] == s_.dati[dopo[k]]);
            sorte_[dopo[k]] = avanti;
        }
        std::vector<std::size_t> presi;
        for (std::size_t p : suoi) {
            if (sorte_[p] == della_lettura) presi.push_back(p);
        }
        return presi;
    }

    std::vector<std::size_t> nuovi_rapporti() const {
        std::vector<std::size_t> d;
        for (std::size_t k = rapporti_; k < l_.rapporti().size(); ++k) d.push_back(l_.rapporti()[k].dove);
        return d;
    }

    static std::size_t ultimo_preso(const std::vector<std::size_t>& presi) {
        return presi.empty() ? nessuno : presi.back();
    }

    // From an ESC at q: the beginning of a report, its bytes each within a
    // key's pause of the one before, whose next byte is later than that or
    // never comes. What a stop threw away, and a report taken out from
    // after it, are no bytes that came after it: the reader never saw them
    // there.
    bool inizio_in_ritardo(std::size_t q) const {
        std::string inizio;
        std::size_t prima = q;
        for (std::size_t j = q;; ++j) {
            while (j < s_.dati.size() && j > q && (sorte_[j] == buttato || sorte_[j] == in_rapporto)) ++j;
            if (j > q && (j == s_.dati.size() || quando_[j] - quando_[prima] > console::resto_ms)) return true;
            inizio += s_.dati[j];
            if (misura(inizio).cosa != Misura::inizio) return false;
            prima = j;
        }
    }

    void verifica_tasto(const Tasto& t) const {
        std::string byte;
        for (std::size_t p : t.dove) byte += s_.dati[p];
        const Forma f = forma(byte, utf8_);
        VERIFICA(f != Forma::nessuna);
        for (std::size_t k = 1; k < t.dove.size(); ++k) VERIFICA(quando_[t.dove[k]] - quando_[t.dove[k - 1]] <= console::resto_ms);
        if (f == Forma::intera) return;
        // Cut short: the next byte that is no report came later than a
        // key's pause, or is an ESC that begins what follows, which after
        // an ESC is only that of a report owed whose rest is late.
        const std::size_t ultimo = t.dove.back();
        std::size_t q = ultimo + 1;
        while (q < sorte_.size() && (sorte_[q] == in_rapporto || sorte_[q] == buttato)) ++q;
        if (q == s_.dati.size() || quando_[q] - quando_[ultimo] > console::resto_ms) return;
        VERIFICA(static_cast<unsigned char>(s_.dati[q]) == esc);
        if (f == Forma::aperta) return;
        const auto prima = static_cast<int>(std::count_if(t.rapporti.begin(), t.rapporti.end(), [q](std::size_t d) { return d < q; }));
        VERIFICA(t.dovuti - prima > 0 && inizio_in_ritardo(q));
    }

    const Nota& s_;
    const console::Lettore& l_;
    const std::vector<long long>& quando_;
    const bool utf8_;
    const int dovuti_all_inizio_;
    std::vector<std::size_t> prima_;
    std::size_t letti_ = 0;
    std::size_t rapporti_ = 0;
    int dovuti_prima_ = 0;
    std::vector<char> sorte_;
    std::size_t ultimo_tasto_ = nessuno;  // the last byte of the last key
    std::size_t esc_solo_ = nessuno;      // the last key, a lone ESC returned while reports were owed
    std::vector<Tasto> tasti_;
    std::vector<std::size_t> lasciati_;  // beginnings of reports left read ahead before a key
};

}  // namespace

// The first byte: bits 0-1 the reports owed, bit 2 UTF-8 keys; the next
// two: up to eight readings, two bits each from the lowest (a key, the
// wait for the reports 250 ms on, a stop's wait and what it throws away,
// a key). Then the bytes that come, each right after the one before, but
// where 0xFF and a byte x stand among them: x (bits 0-6) says a pause
// before what comes next, in 4 ms steps, and with bit 7 a stop after that
// pause; 0xFF 0xFF is the byte 0xFF. A report's digit or final byte is one
// byte of the input, for a mutation to add, take away or change.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t quanti) {
    constexpr std::uint8_t marca = 0xFF;
    if (quanti < 3) return 0;
    const int dovuti = dati[0] & 3;
    const bool utf8 = dati[0] & 4;
    const unsigned letture = dati[1] | dati[2] << 8;
    std::vector<aiuti::Arrivo> arrivi;
    std::vector<long long> quando;  // when each byte comes
    long long t = 0;
    int pausa = 0;  // before what comes next
    for (std::size_t k = 3; k < quanti; ++k) {
        if (dati[k] == marca && k + 1 < quanti && dati[k + 1] != marca) {
            const std::uint8_t x = dati[++k];
            pausa += (x & 0x7F) * 4;
            t += (x & 0x7F) * 4;
            if (x & 0x80) {
                arrivi.push_back({0, pausa, true});
                pausa = 0;
            }
            continue;
        }
        if (dati[k] == marca && k + 1 < quanti) ++k;
        arrivi.push_back({dati[k], pausa, false});
        pausa = 0;
        quando.push_back(t);
    }
    aiuti::Orario orario(arrivi);
    Nota s(orario);
    console::Lettore l(utf8, aiuti::adesso);
    l.aggiungi_dovuti(dovuti);
    Letture conti(s, l, quando, utf8);

    // A stop: the reports owed waited for a second, that wait made again
    // after each stop that comes meanwhile, then what is left of one cut
    // short thrown away, as the program's stop does.
    const auto fermati = [&] {
        const long long scadenza = aiuti::ora + console::sonda_ms;
        for (console::Esito e = console::Esito::fermata; e == console::Esito::fermata;) {
            conti.inizia();
            e = l.aspetta_rapporti(s, scadenza);
            conti.dopo_attesa();
        }
        if (l.dovuti() == 0) return;
        conti.inizia();
        conti.dopo_scarto(l.scarta_rapporto_troncato());
    };
    // The other readings, each made again after a stop.
    const auto tasto = [&] {
        for (;;) {
            std::string k;
            conti.inizia();
            const console::Esito e = l.prendi_tasto(s, &k);
            conti.dopo_tasto(e, e == console::Esito::fatto ? k : "");
            if (e != console::Esito::fermata) return e;
            fermati();
        }
    };
    const auto aspetta = [&] {
        const long long scadenza = aiuti::ora + console::rapporti_ms;
        for (;;) {
            conti.inizia();
            const console::Esito e = l.aspetta_rapporti(s, scadenza);
            conti.dopo_attesa();
            if (e != console::Esito::fermata) return;
            fermati();
        }
    };
    for (int n = 0; n < 8; ++n) {
        switch ((letture >> (2 * n)) & 3) {
            case 1: aspetta(); break;
            case 2: fermati(); break;
            default: tasto(); break;
        }
    }
    // Keys up to the end of the bytes: each takes one at least.
    bool chiusa = false;
    for (std::size_t n = 0; !chiusa && n <= quanti; ++n) chiusa = tasto() == console::Esito::chiusa;
    VERIFICA(chiusa);
    VERIFICA(orario.resto().empty());

    // Every byte in something.
    for (char c : conti.sorte()) VERIFICA(c != non_letto && c != della_lettura);
    VERIFICA(conti.sorte().size() == s.dati.size());
    conti.verifica_tasti();

    // No more reports than owed; every whole one that came while fewer than
    // were owed had been taken before it, its bytes each within a key's
    // pause of the one before, taken where it came, but where a stop threw
    // away its beginning.
    std::vector<console::Rapporto> rapporti = l.rapporti();
    std::sort(rapporti.begin(), rapporti.end(),
              [](const console::Rapporto& x, const console::Rapporto& y) { return x.dove < y.dove; });
    VERIFICA(rapporti.size() <= static_cast<std::size_t>(dovuti));
    VERIFICA(l.dovuti() == dovuti - static_cast<int>(rapporti.size()));
    std::size_t presi_prima = 0;
    for (std::size_t p = 0; p < s.dati.size(); ++p) {
        while (presi_prima < rapporti.size() && rapporti[presi_prima].dove < p) ++presi_prima;
        if (presi_prima >= static_cast<std::size_t>(dovuti)) break;
        const Misura m = misura(std::string_view(s.dati).substr(p));
        if (m.cosa != Misura::intero) continue;
        bool in_tempo = true;
        bool scartato = false;
        for (std::size_t k = p; k < p + m.lunghezza; ++k) {
            if (k > p) in_tempo = in_tempo && quando[k] - quando[k - 1] <= console::resto_ms;
            scartato = scartato || conti.sorte()[k] == buttato;
        }
        if (!in_tempo || scartato) continue;
        VERIFICA(presi_prima < rapporti.size() && rapporti[presi_prima].dove == p);
    }
    return 0;
}
