// The result screen for the scores where it can break: band edges and the
// width of the number.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "quiz/quiz.h"

namespace {

const std::string bordo_su = "\xC9" + std::string(78, '\xCD') + "\xBB";
const std::string bordo_giu = "\xC8" + std::string(78, '\xCD') + "\xBC";
const std::string vuota = "\xBA" + std::string(78, ' ') + "\xBA";

const char* const messaggi[] = {
    " Che figura... proprio non ci siamo!",
    " Se non le hai saltate tutte fai abbastanza pena!",
    " Insomma... poteva andare meglio...",
    " Non c'\x8A male, anche se potresti impegnarti di pi\x97!",
    " Complimenti, hai fatto un buon punteggio!",
    " WOW!!! HAI TOTALIZZATO IL MASSIMO! SEI UN GENIO COME MIRVEL!!!",
};

std::string schermo(int punti) {
    pti = punti;
    std::ostringstream out;
    risultato(out);
    return out.str();
}

TEST(Risultato, ScoresAtTheEdges) {
    struct {
        int punti;
        int banda;   // index into messaggi
        int spazi;   // blanks after "su 100"
    } casi[] = {
        {1, 0, 47},  {9, 0, 47},  {10, 0, 46}, {19, 0, 46}, {20, 1, 46},
        {34, 1, 46}, {39, 1, 46}, {40, 2, 46}, {59, 2, 46}, {60, 3, 46},
        {79, 3, 46}, {80, 4, 46}, {98, 4, 46}, {99, 4, 46}, {100, 5, 45},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.punti);
        const std::string s = schermo(c.punti);
        ASSERT_EQ(s.size(), 15u + 560u + 16u);
        EXPECT_EQ(s.substr(0, 15), std::string(15, '\n'));
        EXPECT_EQ(s.substr(15 + 560), std::string(16, '\n'));

        const std::string box = s.substr(15, 560);
        EXPECT_EQ(box.find('\n'), std::string::npos);
        std::string righe[7];
        for (int i = 0; i < 7; ++i) righe[i] = box.substr(80 * i, 80);

        EXPECT_EQ(righe[0], bordo_su);
        EXPECT_EQ(righe[1], vuota);
        EXPECT_EQ(righe[2], "\xBA Hai totalizzato " + std::to_string(c.punti) + " punti su 100" +
                                std::string(c.spazi, ' ') + "\xBA");
        EXPECT_EQ(righe[3], vuota);
        std::string messaggio = messaggi[c.banda];
        EXPECT_EQ(righe[4], "\xBA" + messaggio + std::string(78 - messaggio.size(), ' ') + "\xBA");
        EXPECT_EQ(righe[5], vuota);
        EXPECT_EQ(righe[6], bordo_giu);
    }
}

}  // namespace
