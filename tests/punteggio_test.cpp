// Scoring: 1 to start, 1 for each skipped question, 3 for each right one.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/caratteri.h"
#include "quiz/quiz.h"
#include "tests/aiuti.h"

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

// A quiz played after another in the same process starts from 1 point
// and no reply, whatever the one before left: here 34 points and a 3 for
// every question, as a quiz that answered 3 to all of them leaves. In two
// of the cases the replies run out, and a question whose reply cannot be
// read keeps what its slot holds: the 0 a new quiz starts with, not the
// last quiz's 3. The scores are worked out by hand; 1 and 3 are the first
// two lines of tests/risposte/tutte-giuste.txt.
TEST(Punteggio, ASecondQuizStartsFromOnePoint) {
    struct {
        const char* nome;
        std::string risposte;
        int punti;
    } casi[] = {
        {"all 33 skipped", aiuti::ripeti("0\n", 33), 34},
        {"the first two right, then letters: 31 skipped", "1\n3\nabc\n", 38},
        {"no input at all", "", 34},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        for (int& slot : r) slot = 3;
        pti = 34;
        std::istringstream in(c.risposte);
        std::ostringstream out;
        gioca(in, out, [] {}, [] { return console::Finestra{}; });
        // The box as a file gets it: 7 rows of 80 bytes, no line end.
        const std::string s = out.str();
        const size_t inizio = s.find(b1);
        ASSERT_NE(inizio, std::string::npos);
        std::vector<std::string> righe;
        for (size_t k = 0; k < 7; ++k) righe.push_back(s.substr(inizio + 80 * k, 80));
        EXPECT_EQ(aiuti::testi_riquadro(righe, std::string(1, b5)),
                  (std::vector<std::string>{aiuti::riga_punteggio(c.punti),
                                            aiuti::traduci(aiuti::verdetto(c.punti), aiuti::in_cp850)}));
    }
}

}  // namespace
