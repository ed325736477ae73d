#include "quiz/quiz.h"

#include <istream>
#include <ostream>

#include "console/caratteri.h"
#include "console/risposta.h"

int r[numero_domande + 1];
int pti = 1;

namespace {

bool accettata(int risposta) { return risposta >= 0 && risposta <= 3; }

}  // namespace

// The rules are two paragraphs of two lines each: where a line goes on in
// the next, `continua` ends it, so that a narrow window can fill the
// paragraph's rows anew.
void scrivi_introduzione(std::ostream& out) {
    out << "Vuoi metterti alla prova?" << std::endl
        << "Vediamo quanto ne sai di telefilm..." << std::endl
        << std::endl
        << "Rispondi alle domande numerate digitando il numero della risposta (1,2,3). Se"
        << console::continua
        << "non vuoi rispondere premi lo 0. Dopo ogni risposta per confermare batti INVIO."
        << std::endl
        << "Ogni risposta giusta vale 3 punti, quelle non date 1 punto ciascuna, ogni"
        << console::continua
        << "risposta che sbaglierai conter" << a << " 0 punti." << std::endl
        << std::endl
        << "ALLORA SEI PRONTO PER COMINCIARE? (batti un tasto per iniziare)" << std::endl
        << std::endl;
}

void gioca(std::istream& in, std::ostream& out, const std::function<void()>& aspetta_tasto,
           const std::function<console::Finestra()>& finestra) {
    for (int& slot : r) slot = 0;
    pti = 1;

    scrivi_introduzione(out);
    aspetta_tasto();

    for (int i = 1; i <= numero_domande; ++i) {
        do {
            scrivi_domanda(out, i);
            console::leggi_risposta(in, r[i]);
            // Once the reply stream has failed no read can change the slot,
            // so a question left holding an out-of-range reply ends skipped
            // instead of being asked forever.
            if (in.fail() && !accettata(r[i])) r[i] = 0;
        } while (!accettata(r[i]));
    }

    calcola_punteggio();
    scrivi_risultato(out, finestra());
    aspetta_tasto();
}
