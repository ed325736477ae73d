// The question bank where it can be wrong: its shape, the balance of the
// answer key, line lengths, the trailing blanks and the è bytes.
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "quiz/domande.h"

namespace {

// Goes through scrivi_domanda, so the tests that use it check the bytes the quiz prints; i counts
// from 1.
std::string mostra(int i) {
    std::ostringstream out;
    scrivi_domanda(out, i);
    return out.str();
}

TEST(Domande, AnswerKeyHasElevenOfEachOption) {
    std::map<int, int> volte;
    // A missing key starts at 0. Comparing the whole map also catches a giusta outside 1 to 3,
    // which would add a fourth key.
    for (int i = 1; i <= numero_domande; ++i) volte[domanda(i).giusta]++;
    EXPECT_EQ(volte, (std::map<int, int>{{1, 11}, {2, 11}, {3, 11}}));
}

TEST(Domande, EveryBlockIsSevenShortLines) {
    for (int i = 1; i <= numero_domande; ++i) {
        SCOPED_TRACE(i);
        std::istringstream righe(mostra(i));
        std::string riga;
        int quante = 0;
        // The newline that opens the block counts as an empty first line: blank, title, question,
        // blank and three options make seven.
        while (std::getline(righe, riga)) {
            ++quante;
            EXPECT_LT(riga.size(), 80u) << riga;
        }
        EXPECT_EQ(quante, 7);
    }
}

TEST(Domande, SevenTitlesEndInABlank) {
    std::set<int> con_spazio;
    for (int i = 1; i <= numero_domande; ++i) {
        std::string t = domanda(i).titolo;
        if (t.back() == ' ') con_spazio.insert(i);
        // The first colon must be the last character but for the blank: "FRIENDS: " has 9
        // characters and its colon at 9 - 2 = 7. A title with no colon gives npos and fails.
        EXPECT_EQ(t.find(':'), t.size() - (t.back() == ' ' ? 2 : 1)) << t;
    }
    EXPECT_EQ(con_spazio, (std::set<int>{1, 2, 3, 4, 5, 6, 8}));
}

TEST(Domande, EightEBytesAndNothingElseAboveAscii) {
    std::map<int, int> e_per_domanda;
    for (int i = 1; i <= numero_domande; ++i) {
        // Unsigned, because where plain char is signed the byte would be negative and never equal
        // 0x8A.
        for (unsigned char c : mostra(i)) {
            if (c == 0x8A) {
                e_per_domanda[i]++;
            } else {
                EXPECT_LT(c, 0x80) << "question " << i;
            }
        }
        // The block may hold 0x8A anywhere; checking title and options apart leaves the question's
        // text as its only place.
        for (unsigned char c : std::string(domanda(i).titolo)) EXPECT_LT(c, 0x80);
        for (const char* o : domanda(i).opzioni) {
            for (unsigned char c : std::string(o)) EXPECT_LT(c, 0x80);
        }
    }
    // Questions without the byte have no entry, so a new one anywhere fails too.
    EXPECT_EQ(e_per_domanda, (std::map<int, int>{
                                 {5, 1}, {13, 1}, {22, 1}, {23, 1}, {24, 1}, {27, 2}, {28, 1}}));
}

TEST(Domande, BlocksShowAsWritten) {
    EXPECT_EQ(mostra(1),
              "\nFRIENDS: \nCome si chiama la scimmietta che viveva con Ross?\n\n"
              "1) Marcel\n2) Judy\n3) Richard\n");
    EXPECT_EQ(mostra(15),
              "\nI ROBINSON:\nQuanti figli hanno i Robinson?\n\n1) 5\n2) 7\n3) 6\n");
    EXPECT_EQ(domanda(15).giusta, 1);
    EXPECT_EQ(std::string(domanda(27).domanda),
              "Nell'edizione italiana Francesca \x8A" " ciociara, ma nell'originale cos'\x8A?");
    EXPECT_EQ(mostra(33),
              "\nMAGNUM P.I.:\nDi che razza sono i cani di Higgins?\n\n"
              "1) pastori tedeschi\n2) boxer\n3) dobermann\n");
}

}  // namespace
