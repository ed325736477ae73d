// The reader of a terminal's bytes on arbitrary bytes, with arbitrary
// pauses between them, stops among them, and 0 to 3 reports owed. The
// bytes are read as the program reads them: key waits, the wait for the
// reports after the first key, reply lines, in an order the input chooses,
// then reply lines to the end; at a stop, the reports owed are waited for,
// as the program's stop does, and the reading is made again. Then:
//  - every byte that came is in one key, one report, one line, or is still
//    read ahead, and in the order it came: each reading takes its bytes one
//    after the other, a line from the first byte not taken yet, a key from
//    there or past the beginning of a report whose rest is late, and each
//    report is a whole one taken out where it came;
//  - no more reports are taken than were owed;
//  - every whole report that came while reports were owed, its bytes each
//    within a key's pause of the one before, was taken, whole.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/tasto.h"
#include "fuzz/verifica.h"
#include "tests/orario.h"

namespace {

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

// One reading after another, each held against the bytes: those read ahead
// before it and those read during it are its bytes. Of them, the reports it
// took, whole, where they came; what it took, one after the other among
// the rest, in the order they came; and what is still read ahead, in the
// order it came. A line takes from the first of them on; a key may be
// taken past the beginning of a report whose rest is late (ESC, [, digits
// and ;), which stays read ahead.
class Letture {
public:
    Letture(const Nota& s, const console::Lettore& l) : s_(s), l_(l) {}

    void inizia() {
        prima_ = l_.dove_avanti();
        letti_ = s_.dati.size();
        rapporti_ = l_.rapporti().size();
    }

    void verifica(const std::string& preso, bool tasto) {
        std::vector<std::size_t> suoi = prima_;
        for (std::size_t p = letti_; p < s_.dati.size(); ++p) suoi.push_back(p);
        std::vector<char> cosa(s_.dati.size(), 0);
        for (std::size_t p : suoi) cosa[p] = 'l';
        for (std::size_t k = rapporti_; k < l_.rapporti().size(); ++k) {
            const console::Rapporto& r = l_.rapporti()[k];
            VERIFICA(s_.dati.compare(r.dove, r.byte.size(), r.byte) == 0);
            for (std::size_t p = r.dove; p < r.dove + r.byte.size(); ++p) {
                VERIFICA(cosa[p] == 'l');
                cosa[p] = 'r';
            }
        }
        const std::vector<std::size_t> dopo = l_.dove_avanti();
        for (std::size_t p : dopo) {
            VERIFICA(p < cosa.size() && cosa[p] == 'l');
            cosa[p] = 'a';
        }
        std::vector<std::size_t> restano;
        std::string presi, davanti;
        bool iniziato = false, finito = false;
        for (std::size_t p : suoi) {
            if (cosa[p] == 'r') continue;
            if (cosa[p] == 'a') {
                restano.push_back(p);
                if (iniziato) finito = true;
                if (!iniziato) davanti += s_.dati[p];
                continue;
            }
            VERIFICA(!finito);  // one after the other
            iniziato = true;
            presi += s_.dati[p];
        }
        VERIFICA(presi == preso);
        VERIFICA(restano == dopo);
        if (presi.empty()) return;
        VERIFICA(davanti.empty() || tasto);
        VERIFICA(davanti.empty() || davanti[0] == '\x1b');
        for (char c : davanti) VERIFICA(c == '\x1b' || c == '[' || c == ';' || (c >= '0' && c <= '9'));
    }

private:
    const Nota& s_;
    const console::Lettore& l_;
    std::vector<std::size_t> prima_;
    std::size_t letti_ = 0;
    std::size_t rapporti_ = 0;
};

}  // namespace

// The first byte: bits 0-1 the reports owed, bit 2 UTF-8 keys; the second:
// up to four readings, two bits each (a key, the wait for the reports 250
// ms on, a line, a line). Then pairs of bytes: the first says the pause
// before the second, in 4 ms steps (bits 0-6), or with bit 7 a stop after
// that pause instead of the byte, which is then the next pair's pause.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t quanti) {
    if (quanti < 2) return 0;
    const int dovuti = dati[0] & 3;
    const bool utf8 = dati[0] & 4;
    const std::uint8_t letture = dati[1];
    std::vector<aiuti::Arrivo> arrivi;
    for (std::size_t k = 2; k < quanti; ++k) {
        const int pausa = (dati[k] & 0x7F) * 4;
        if (dati[k] & 0x80) {
            arrivi.push_back({0, pausa, true});
        } else if (k + 1 < quanti) {
            arrivi.push_back({dati[++k], pausa, false});
        }
    }
    aiuti::Orario orario(arrivi);
    Nota s(orario);
    console::Lettore l(utf8, aiuti::adesso);
    l.aggiungi_dovuti(dovuti);

    Letture conti(s, l);
    // A stop: the reports owed waited for a second, as the program's stop
    // waits for them; the reading is then made again. What a reading ended
    // by a stop took is reports only.
    const auto fermati = [&] {
        conti.verifica("", false);
        conti.inizia();
        l.aspetta_rapporti(s, aiuti::ora + 1000);
        conti.verifica("", false);
        conti.inizia();
    };
    const auto tasto = [&] {
        std::string t;
        console::Esito e;
        conti.inizia();
        while ((e = l.prendi_tasto(s, &t)) == console::Esito::fermata) fermati();
        if (e != console::Esito::fatto) t.clear();
        VERIFICA(e != console::Esito::fatto || !t.empty());
        conti.verifica(t, true);
    };
    const auto riga = [&] {
        std::string r;
        bool resto = false;
        conti.inizia();
        while (l.prendi_riga(s, 64, r, resto) == console::Esito::fermata) fermati();
        VERIFICA(r.size() <= 64);
        conti.verifica(r, false);
        return !r.empty();
    };
    for (int n = 0; n < 4; ++n) {
        switch ((letture >> (2 * n)) & 3) {
            case 0: tasto(); break;
            case 1: {
                const long long scadenza = aiuti::ora + 250;
                conti.inizia();
                while (l.aspetta_rapporti(s, scadenza) == console::Esito::fermata) fermati();
                conti.verifica("", false);
                break;
            }
            default: riga(); break;
        }
    }
    // The rest, as reply lines, up to the end of the bytes.
    for (std::size_t n = 0; riga() && n <= quanti; ++n) {
    }

    // In the order they came, which is not always the order they were taken
    // in: one whose bytes came too far apart to be told from keys is taken
    // out of a reply line later, by its bytes alone.
    std::vector<console::Rapporto> rapporti = l.rapporti();
    std::sort(rapporti.begin(), rapporti.end(),
              [](const console::Rapporto& x, const console::Rapporto& y) { return x.dove < y.dove; });
    VERIFICA(rapporti.size() <= static_cast<std::size_t>(dovuti));
    VERIFICA(l.dovuti() == dovuti - static_cast<int>(rapporti.size()));
    for (const console::Rapporto& r : rapporti) {
        const console::Esame es = console::esamina(r.byte);
        VERIFICA(es.esito == console::Esame::si && es.r.byte == r.byte);
    }
    // The whole reports that came, each byte after the ESC within a key's
    // pause of the one before it: while fewer than were owed had been taken
    // before them, each was taken where it came.
    std::vector<long long> quando;
    {
        long long t = 0;
        for (const aiuti::Arrivo& a : arrivi) {
            t += a.dopo_ms;
            if (!a.fermata) quando.push_back(t);
        }
    }
    std::size_t presi_prima = 0;
    for (std::size_t p = 0; p < s.dati.size(); ++p) {
        while (presi_prima < rapporti.size() && rapporti[presi_prima].dove < p) ++presi_prima;
        if (presi_prima >= static_cast<std::size_t>(dovuti)) break;
        if (s.dati[p] != '\x1b') continue;
        const console::Esame es = console::esamina(std::string_view(s.dati).substr(p));
        if (es.esito != console::Esame::si) continue;
        bool in_tempo = true;
        for (std::size_t k = p + 1; k < p + es.r.byte.size(); ++k) in_tempo = in_tempo && quando[k] - quando[k - 1] <= console::resto_ms;
        if (!in_tempo) continue;
        VERIFICA(presi_prima < rapporti.size() && rapporti[presi_prima].dove == p);
    }
    return 0;
}
