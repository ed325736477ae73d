#include <cstring>
#include <ostream>

#include "console/caratteri.h"
#include "quiz/quiz.h"

int conta;

namespace {

constexpr int interno = 78;  // characters between the two borders of a row

// The verdict for each band of scores, from the band's lowest score up. The
// letters è and ù stand as the bytes of the constants `e` and `u`.
static_assert(e == '\x8A' && u == '\x97', "the verdicts spell è and ù as e and u");

struct Verdetto {
    int da;
    const char* testo;
};

constexpr Verdetto verdetti[] = {
    {1, " Che figura... proprio non ci siamo!"},
    {20, " Se non le hai saltate tutte fai abbastanza pena!"},
    {40, " Insomma... poteva andare meglio..."},
    {60, " Non c'\x8A male, anche se potresti impegnarti di pi\x97!"},
    {80, " Complimenti, hai fatto un buon punteggio!"},
    {100, " WOW!!! HAI TOTALIZZATO IL MASSIMO! SEI UN GENIO COME MIRVEL!!!"},
};

const char* verdetto(int punti) {
    const char* testo = verdetti[0].testo;
    for (const Verdetto& v : verdetti) {
        if (punti >= v.da) testo = v.testo;
    }
    return testo;
}

void spazi(std::ostream& out, int quanti) {
    for (int i = 0; i < quanti; i++) out << ' ';
}

void vuota(std::ostream& out) {
    out << b5;
    spazi(out, interno);
    out << b5;
}

}  // namespace

void risultato(std::ostream& out) {
    for (int i = 0; i < 15; i++) out << std::endl;

    // No line end among the seven rows: each fills a whole 80-column line
    // and the console's wrap puts the next one below it.
    out << b1;
    for (conta = 0; conta < interno; conta++) out << b;
    out << b2;

    vuota(out);

    // " Hai totalizzato " and " punti su 100" take 30 characters, the score
    // 1 to 3, and the blanks fill the row to 78.
    out << b5 << " Hai totalizzato " << pti << " punti su 100";
    spazi(out, 45 + (pti >= 1 && pti <= 9 ? 2 : pti >= 10 && pti <= 99 ? 1 : 0));
    out << b5;

    vuota(out);

    const char* testo = verdetto(pti);
    out << b5 << testo;
    spazi(out, interno - static_cast<int>(std::strlen(testo)));
    out << b5;

    vuota(out);

    out << b3;
    for (conta = 0; conta < interno; conta++) out << b;
    out << b4;

    for (int i = 0; i < 16; i++) out << std::endl;
}
