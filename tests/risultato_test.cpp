// The result screen for the scores where it can break: band edges and the
// width of the number; the box on windows of every width, and in cells. The
// rows expected are made by tests/aiuti.h's model of the box (riquadro,
// riquadro_di) from the verdicts and the score's line written out by hand
// there, in code page 850's bytes.
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quiz/quiz.h"
#include "tests/aiuti.h"

namespace {

using aiuti::in_cp850;
const std::string& lato = in_cp850.verticale;

std::string schermo(int punti) {
    pti = punti;
    std::ostringstream out;
    scrivi_risultato(out);
    return out.str();
}

TEST(Risultato, ScoresAtTheEdges) {
    struct {
        int punti;
        int banda;   // index into aiuti::fasce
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
        std::vector<std::string> righe;
        for (size_t i = 0; i < 7; ++i) righe.push_back(box.substr(80 * i, 80));

        EXPECT_EQ(righe,
                  aiuti::riquadro(80, in_cp850, {aiuti::riga_punteggio(c.punti), "", aiuti::fasce[c.banda].verdetto}));
        // The blanks after "su 100", counted by hand.
        EXPECT_EQ(righe[2], lato + " " + aiuti::riga_punteggio(c.punti) + std::string(c.spazi, ' ') + lato);
    }
}

// The result screen for a window, cut into what comes before the box, the
// box's rows and the line ends after it. On 80 columns or more the rows
// have no line end among them; narrower, each row ends with its own.
struct Schermata {
    std::string prima;
    std::vector<std::string> righe;
    int a_capo_dopo = 0;  // line ends after the last row's own
};

Schermata disegna(int punti, const console::Finestra& f, int larghezza) {
    pti = punti;
    std::ostringstream out;
    scrivi_risultato(out, f);
    const std::string s = out.str();
    Schermata sc;
    size_t i = s.find_first_not_of('\n');
    sc.prima = s.substr(0, i);
    const size_t fine = s.find_last_not_of('\n') + 1;
    const std::string box = s.substr(i, fine - i);
    if (larghezza == 80) {
        for (size_t k = 0; k < box.size(); k += 80) sc.righe.push_back(box.substr(k, 80));
        sc.a_capo_dopo = static_cast<int>(s.size() - fine);
    } else {
        std::istringstream r(box);
        for (std::string riga; std::getline(r, riga);) sc.righe.push_back(riga);
        sc.a_capo_dopo = static_cast<int>(s.size() - fine) - 1;
    }
    return sc;
}

// Boxes for windows of every width: every row as wide as the box, with its
// borders; the score and the verdict whole and in order inside, with a blank
// of margin on either side; 80 columns and more are today's box.
TEST(Risultato, BoxAsWideAsTheWindow) {
    struct {
        const char* nome;
        console::Finestra finestra;
        int larghezza;  // of the box
    } finestre[] = {
        {"file", {0, 0, 0, {}}, 80},
        {"120 columns", {120, 120, 40, {}}, 80},
        {"80 columns", {80, 80, 24, {}}, 80},
        {"windows console, 80 columns", {80, 79, 25, {}}, 80},
        {"79 columns", {79, 79, 24, {}}, 79},
        {"60 columns", {60, 60, 24, {}}, 60},
        {"windows console, 60 columns", {60, 59, 25, {}}, 59},
        {"40 columns", {40, 40, 24, {}}, 40},
        {"35 columns", {35, 35, 24, {}}, 35},
        {"20 columns", {20, 20, 24, {}}, 20},
        {"12 columns: no narrower than 20", {12, 12, 24, {}}, 20},
    };
    const struct {
        int punti;
        int banda;
    } punteggi[] = {{1, 0}, {64, 3}, {100, 5}};
    for (const auto& f : finestre) {
        for (const auto& p : punteggi) {
            SCOPED_TRACE(std::string(f.nome) + ", " + std::to_string(p.punti) + " points");
            const Schermata s = disegna(p.punti, f.finestra, f.larghezza);
            EXPECT_EQ(s.prima, std::string(15, '\n'));
            ASSERT_GE(s.righe.size(), 7u);
            for (size_t k = 1; k + 1 < s.righe.size(); ++k) {
                const std::string& r = s.righe[k];
                ASSERT_EQ(r.size(), static_cast<size_t>(f.larghezza)) << "row " << k;
                EXPECT_EQ(r.substr(0, 1), lato) << "row " << k;
                EXPECT_EQ(r.substr(r.size() - 1), lato) << "row " << k;
                EXPECT_EQ(r[1], ' ') << "no margin on the left of row " << k;
                EXPECT_EQ(r[r.size() - 2], ' ') << "no margin on the right of row " << k;
            }
            const std::vector<std::string> attesi = {aiuti::riga_punteggio(p.punti),
                                                     aiuti::traduci(aiuti::fasce[p.banda].verdetto, in_cp850)};
            EXPECT_EQ(aiuti::testi_riquadro(s.righe, lato), attesi);
            EXPECT_EQ(s.righe, aiuti::riquadro_di(p.punti, f.larghezza, in_cp850));
            if (f.larghezza == 80) {
                EXPECT_EQ(s.righe.size(), 7u);
            }
        }
    }
    // At 80 columns and more the bytes are those of a file.
    EXPECT_EQ(schermo(64), [] {
        std::ostringstream out;
        pti = 64;
        scrivi_risultato(out, {120, 120, 50, {}});
        return out.str();
    }());
}

// On a window that draws the box two cells a character, and the letters
// too: the box as wide in cells as on any window, its borders filled with
// half as many lines, its rows padded in cells, its texts broken in cells;
// an odd width leaves its last column empty, as two-cell lines cannot fill
// it. The rows expected are tests/aiuti.h's riquadro of texts broken over
// them by hand, checked against each border's lines, the cells between the
// sides and the blanks after each text, counted by hand.
TEST(Risultato, BoxInCells) {
    const std::string n = "Non c'\u00e8 male,";
    const std::string verdetto = n + " anche se potresti impegnarti di pi\u00f9!";
    const std::string punti = "Hai totalizzato 64 punti su 100";
    struct {
        const char* nome;
        console::Finestra finestra;
        int larghezza;  // of the box, as the window gives it
        int linee;      // of each border
        int interno;    // cells inside the sides
        std::vector<std::string> testi;  // the rows of the score, a blank row, the verdict's
        std::vector<int> vuote;          // the blanks after each
        const char* fine_riga;
    } casi[] = {
        {"80 columns", {80, 80, 24, {2, 2}}, 80, 38, 76, {punti, "", verdetto}, {44, 0, 23}, ""},
        {"120 columns", {120, 120, 40, {2, 2}}, 80, 38, 76, {punti, "", verdetto}, {44, 0, 23}, ""},
        {"79 columns", {79, 79, 24, {2, 2}}, 79, 37, 74, {punti, "", verdetto}, {42, 0, 21}, "\n"},
        {"60 columns", {60, 60, 24, {2, 2}}, 60, 28, 56, {punti, "", verdetto}, {24, 0, 3}, "\n"},
        {"windows console, 61 columns", {61, 60, 25, {2, 2}}, 60, 28, 56, {punti, "", verdetto}, {24, 0, 3}, "\n"},
        {"40 columns", {40, 40, 24, {2, 2}}, 40, 18, 36,
         {punti, "", n + " anche se potresti", "impegnarti di pi\u00f9!"}, {4, 0, 3, 16}, "\n"},
        {"20 columns", {20, 20, 24, {2, 2}}, 20, 8, 16,
         {"Hai", "totalizzato 64", "punti su 100", "", n, "anche se", "potresti", "impegnarti di",
          "pi\u00f9!"},
         {12, 1, 3, 0, 1, 7, 7, 2, 10}, "\n"},
        {"the letters alone two cells wide", {80, 80, 24, {1, 2}}, 80, 78, 78, {punti, "", verdetto}, {46, 0, 25},
         ""},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        pti = 64;
        std::ostringstream out;
        scrivi_risultato(out, c.finestra);
        const aiuti::Caratteri caratteri =
            aiuti::in_celle(in_cp850, c.finestra.celle.riquadro, c.finestra.celle.lettere);
        const std::vector<std::string> righe = aiuti::riquadro(c.larghezza, caratteri, c.testi);
        std::string box;
        for (const std::string& r : righe) box += r + c.fine_riga;
        const int dopo = 24 - static_cast<int>(righe.size()) - 1;
        EXPECT_EQ(out.str(), std::string(15, '\n') + box + std::string(static_cast<size_t>(std::min(dopo, 16)), '\n'));

        // The rows counted by hand: each border's lines, the cells between
        // the sides, the blanks after each text; and the texts broken over
        // the rows as tests/aiuti.h breaks them for any other test.
        EXPECT_EQ(std::count(righe.front().begin(), righe.front().end(), in_cp850.orizzontale[0]), c.linee);
        EXPECT_EQ(righe[1], lato + std::string(static_cast<size_t>(c.interno), ' ') + lato);
        for (size_t k = 0; k < c.testi.size(); ++k) {
            if (c.testi[k].empty()) continue;
            const std::string& r = righe[k + 2];
            EXPECT_EQ(r.size() - 1 - (r.find_last_not_of(' ', r.size() - 2) + 1), static_cast<size_t>(c.vuote[k]))
                << c.testi[k];
        }
        EXPECT_EQ(aiuti::riquadro_di(64, c.larghezza, caratteri), righe);
    }
}

// The line ends after the box: 16 where the window has rows enough for them,
// the box and the cursor's row; fewer on a shorter window, so that the box's
// top stays on the screen; none where the box alone fills it.
TEST(Risultato, LineEndsAfterTheBoxFitTheWindow) {
    struct {
        const char* nome;
        console::Finestra finestra;
        int larghezza;
        int punti;
        size_t righe_box;
        int a_capo;  // worked out by hand: min(24, rows) - box rows - 1
    } casi[] = {
        {"file", {0, 0, 0, {}}, 80, 64, 7, 16},
        {"80x24", {80, 80, 24, {}}, 80, 64, 7, 16},
        {"80x25 console", {80, 79, 25, {}}, 80, 64, 7, 16},
        {"120x50", {120, 120, 50, {}}, 80, 64, 7, 16},
        {"rows unknown", {60, 60, 0, {}}, 60, 64, 7, 16},
        {"80x20", {80, 80, 20, {}}, 80, 64, 7, 12},
        {"80x9", {80, 80, 9, {}}, 80, 64, 7, 1},
        {"80x8: the box and the cursor's row", {80, 80, 8, {}}, 80, 64, 7, 0},
        {"80x5: the box does not fit", {80, 80, 5, {}}, 80, 64, 7, 0},
        {"80x1: one row", {80, 80, 1, {}}, 80, 64, 7, 0},
        {"40x24, two verdict rows", {40, 40, 24, {}}, 40, 100, 8, 15},
        {"40x20", {40, 40, 20, {}}, 40, 100, 8, 11},
        {"20x24, twelve rows", {20, 20, 24, {}}, 20, 100, 12, 11},
        {"20x50", {20, 20, 50, {}}, 20, 100, 12, 11},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const Schermata s = disegna(c.punti, c.finestra, c.larghezza);
        EXPECT_EQ(s.righe.size(), c.righe_box);
        EXPECT_EQ(s.a_capo_dopo, c.a_capo);
    }
}

}  // namespace
