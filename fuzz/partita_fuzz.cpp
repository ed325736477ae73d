// A whole quiz on arbitrary standard input, written to a sink that only
// counts bytes. The run must end, wait for exactly two keys, leave every
// reply in 0-3 as the reader model says it should be, and write exactly the
// blocks the replies call for, which keeps the output linear in the input.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "fuzz/modello.h"
#include "fuzz/verifica.h"
#include "quiz/quiz.h"

namespace {

// Counts the bytes written to it and throws them away.
class Contatore : public std::streambuf {
public:
    std::size_t byte = 0;

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) ++byte;
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char*, std::streamsize n) override {
        byte += static_cast<std::size_t>(n);
        return n;
    }
};

std::size_t lunghezza_risultato(int punti) {
    const int salvati = pti;
    pti = punti;
    std::ostringstream s;
    scrivi_risultato(s);
    pti = salvati;
    return s.str().size();
}

// The sizes of the fixed pieces of a run, taken from the quiz's own writers.
struct Misure {
    std::size_t introduzione = 0;
    std::size_t blocco[numero_domande + 1] = {};
    std::size_t blocchi = 0;         // all 33 blocks once each
    std::size_t blocco_massimo = 0;  // the longest block
    std::size_t risultato_massimo = 0;

    Misure() {
        std::ostringstream s;
        ::scrivi_introduzione(s);
        introduzione = s.str().size();
        for (int i = 1; i <= numero_domande; ++i) {
            std::ostringstream b;
            ::scrivi_domanda(b, i);
            blocco[i] = b.str().size();
            blocchi += blocco[i];
            if (blocco[i] > blocco_massimo) blocco_massimo = blocco[i];
        }
        for (int p = 1; p <= 100; ++p) {
            const std::size_t l = lunghezza_risultato(p);
            if (l > risultato_massimo) risultato_massimo = l;
        }
    }
};

const Misure& misure() {
    static const Misure m;
    return m;
}

int tasti = 0;

bool accettata(int risposta) { return risposta >= 0 && risposta <= 3; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t quanti) {
    const std::string testo(reinterpret_cast<const char*>(dati), quanti);
    const Misure& m = misure();

    // What the run should come to: each question asked until the model's
    // reader gives 0-3 or fails, a failure ending the question skipped.
    Modello lettore{testo};
    int attese[numero_domande + 1] = {};
    std::size_t attesi = m.introduzione;
    int punti = 1;
    for (int i = 1; i <= numero_domande; ++i) {
        int slot = 0;
        for (;;) {
            attesi += m.blocco[i];
            if (!lettore.leggi(slot)) {
                if (!accettata(slot)) slot = 0;
                break;
            }
            if (accettata(slot)) break;
        }
        attese[i] = slot;
        if (slot == 0) punti += 1;
        if (slot == domanda(i).giusta) punti += 3;
    }
    attesi += lunghezza_risultato(punti);

    // Left-overs of an earlier run that the new one must clear: a valid
    // answer in every slot and a score.
    for (int& slot : r) slot = 2;
    pti = 77;

    std::istringstream in(testo);
    Contatore contatore;
    std::ostream out(&contatore);
    tasti = 0;
    gioca(in, out, []() { ++tasti; }, []() { return console::Finestra{}; });

    VERIFICA(tasti == 2);
    VERIFICA(out.good());
    VERIFICA(r[0] == 0);
    for (int i = 1; i <= numero_domande; ++i) VERIFICA(r[i] == attese[i]);
    VERIFICA(pti == punti);
    VERIFICA(contatore.byte == attesi);

    // The linear bound itself. Every question is asked once, and asked again
    // only after a successful read of an out-of-range reply; a successful
    // read takes at least one digit and two of them need a non-digit between
    // them, so n bytes hold at most (n + 1) / 2 of them.
    const std::size_t fisso = m.introduzione + m.blocchi + m.risultato_massimo;
    VERIFICA(contatore.byte <= fisso + m.blocco_massimo * ((quanti + 1) / 2));
    return 0;
}
