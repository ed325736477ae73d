#include "quiz/quiz.h"

// The question index of the first pass.
static int n;

void calcola_punteggio() {
    // A skipped question is worth 1 point.
    for (n = 1; n <= numero_domande; n++) {
        if (r[n] == 0) pti++;
    }
    // A right answer is worth 3; a wrong one nothing.
    for (int i = 1; i <= numero_domande; i++) {
        if (r[i] == domanda(i).giusta) pti += 3;
    }
}
