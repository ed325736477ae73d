// Scoring: 1 to start, 1 for each skipped question, 3 for each right one.
#include <string>

#include <gtest/gtest.h>

#include "quiz/quiz.h"

namespace {

enum Tipo { giusta, sbagliata, saltata, opzione1, opzione2, opzione3 };

int segna(Tipo t, int i) {
    switch (t) {
        case giusta: return domanda(i).giusta;
        case sbagliata: return domanda(i).giusta % 3 + 1;
        case saltata: return 0;
        case opzione1: return 1;
        case opzione2: return 2;
        case opzione3: return 3;
    }
    return 0;
}

// The score of replies of kind `primo` to the first `quante` questions and of
// kind `resto` to the others.
int punti(Tipo primo, int quante, Tipo resto) {
    for (int i = 1; i <= numero_domande; ++i) r[i] = segna(i <= quante ? primo : resto, i);
    pti = 1;
    calcola_punteggio();
    return pti;
}

TEST(Punteggio, Tabella) {
    struct {
        const char* nome;
        Tipo primo;
        int quante;
        Tipo resto;
        int attesi;
    } casi[] = {
        {"all right", giusta, 33, giusta, 100},
        {"all wrong", sbagliata, 33, sbagliata, 1},
        {"all skipped", saltata, 33, saltata, 34},
        {"always 1", opzione1, 33, opzione1, 34},
        {"always 2", opzione2, 33, opzione2, 34},
        {"always 3", opzione3, 33, opzione3, 34},
        {"32 right, one skipped", giusta, 32, saltata, 98},
        {"32 right, one wrong", giusta, 32, sbagliata, 97},
        {"21 right, 12 wrong", giusta, 21, sbagliata, 64},
        {"one skipped, 32 wrong", saltata, 1, sbagliata, 2},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(punti(c.primo, c.quante, c.resto), c.attesi);
    }
}

TEST(Punteggio, EveryMixMatchesTheRule) {
    // Skipped, right and wrong in every proportion: 1 + skipped + 3 * right.
    for (int giuste = 0; giuste <= numero_domande; ++giuste) {
        for (int saltate = 0; giuste + saltate <= numero_domande; ++saltate) {
            for (int i = 1; i <= numero_domande; ++i) {
                r[i] = segna(i <= giuste ? giusta : i <= giuste + saltate ? saltata : sbagliata, i);
            }
            pti = 1;
            calcola_punteggio();
            EXPECT_EQ(pti, 1 + saltate + 3 * giuste) << giuste << " right, " << saltate << " skipped";
        }
    }
}

}  // namespace
