// The layout of lines for the window, on plain strings: text written in
// pieces, each laid out for the width the window has when it comes, with
// flushes between some of them. The expected rows are broken by hand.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/caratteri.h"
#include "console/impaginazione.h"

namespace {

// What the layout passes on, gathered into one string.
class Raccolta : public console::Sbocco {
public:
    bool scrivi(const char* s, std::size_t n) override {
        testo.append(s, n);
        return true;
    }

    std::string testo;
};

// One step: `testo` laid out for a window `colonne` wide, then, with
// `rilascia`, a flush.
struct Passo {
    std::string testo;
    int colonne;
    bool rilascia = false;
};

// The output of the steps, on a terminal whose cursor waits at the right
// edge, once a last flush has passed on what is held.
std::string disponi(const std::vector<Passo>& passi, const console::Celle& celle = {}) {
    Raccolta raccolta;
    console::Impaginazione impaginazione(raccolta, false);
    impaginazione.imposta_celle(celle);
    for (const Passo& p : passi) {
        EXPECT_TRUE(impaginazione.disponi(p.testo, p.colonne));
        if (p.rilascia) {
            EXPECT_TRUE(impaginazione.rilascia());
        }
    }
    EXPECT_TRUE(impaginazione.rilascia());
    return raccolta.testo;
}

constexpr bool flush = true;

// The window changes width between two pieces: what a narrow window held
// of its row goes out once, and the row's count goes on from there.
TEST(Impaginazione, WindowWidenedWhileARowIsHeld) {
    struct {
        const char* nome;
        std::vector<Passo> passi;
        std::string atteso;
    } casi[] = {
        {"held text goes out once", {{"aaaa bbbb cc", 20}, {"c dddd\n", 120}},
         "aaaa bbbb ccc dddd\n"},
        {"held text, then a flush on the wide window",
         {{"aaaa bbbb cc", 20}, {"c", 120, flush}, {"dd\n", 120}},
         "aaaa bbbb cccdd\n"},
        {"held text, then narrow again", {{"aaaa bbbb", 20}, {" cc", 80}, {" dddd eeee fff\n", 20}},
         "aaaa bbbb cc dddd\neeee fff\n"},
        {"the columns of the held text count on the wide window",
         {{std::string(10, 'x'), 20}, {std::string(75, 'y'), 80}},
         std::string(10, 'x') + std::string(70, 'y') + "\n" + std::string(5, 'y')},
        {"narrowed while nothing is held", {{std::string(30, 'x'), 80}, {" aaaa bbbb\n", 20}},
         std::string(30, 'x') + "\naaaa bbbb\n"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(disponi(c.passi), c.atteso);
    }
}

// A line broken at a blank just past the edge of a narrow window: the blanks
// and the line end that follow belong to that break, on whatever window the
// rest of the line comes, and nothing else of the line is dropped.
TEST(Impaginazione, BreakAtABlankThenAFlushThenAWiderWindow) {
    const std::string piena = "aaaaaaaaaa bbbbbbbbb";  // 20 characters, a full row
    const std::string spezzata = piena + "\n";
    struct {
        const char* nome;
        std::vector<Passo> passi;
        std::string atteso;
    } casi[] = {
        {"the line goes on", {{piena + " ", 20, flush}, {"cc dd\n", 80}}, spezzata + "cc dd\n"},
        {"blanks, then the line goes on", {{piena + " ", 20, flush}, {"   cc dd\n", 80}},
         spezzata + "cc dd\n"},
        {"the line ends there", {{piena + " ", 20, flush}, {"\ncc\n", 80}}, spezzata + "cc\n"},
        {"only blanks, then the line goes on",
         {{piena + " ", 20, flush}, {"  ", 80, flush}, {" cc\n", 80}}, spezzata + "cc\n"},
        {"the line goes on, then its blanks are its own",
         {{piena + " ", 20, flush}, {"cc", 80, flush}, {" dd\n", 80}}, spezzata + "cc dd\n"},
        {"the flush in the middle of the next row",
         {{piena + " cc", 20, flush}, {" dd\n", 80}}, spezzata + "cc dd\n"},
        {"the flush in the middle of the next row, still narrow",
         {{piena + " cc", 20, flush}, {" dd\n", 20}}, spezzata + "cc dd\n"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(disponi(c.passi), c.atteso);
    }
}

// Rows measured in cells, where the window draws the box two cells wide
// and the letters too: the 80-column console's line end comes after 80
// cells, a character that would cross that edge goes to the next row, and
// a narrow window breaks where the cells run out. Counted by hand.
TEST(Impaginazione, RowsInCells) {
    const console::Celle larghe{2, 2};
    const std::string bordo = b1 + std::string(38, b) + b2;  // 40 characters, 80 cells
    const std::string domanda = "Nell'edizione italiana Francesca " + std::string(1, e) +
                                " ciociara, ma nell'originale cos'" + std::string(1, e) + "?";  // 69, 71 cells
    const std::string riga = b5 + std::string(76, ' ') + b5;  // 80 cells
    struct {
        const char* nome;
        std::vector<Passo> passi;
        console::Celle celle;
        std::string atteso;
    } casi[] = {
        {"80 cells, then the console's line end", {{bordo + riga, 80}}, larghe, bordo + "\n" + riga + "\n"},
        {"the same on a wider window", {{bordo + bordo, 120}}, larghe, bordo + "\n" + bordo + "\n"},
        {"one cell each: 80 characters, one row", {{bordo + bordo, 80}}, {}, bordo + bordo + "\n"},
        {"a two-cell character that would cross column 80",
         {{std::string(79, 'x') + std::string(1, e) + "y", 80}}, larghe,
         std::string(79, 'x') + "\n" + std::string(1, e) + "y"},
        {"71 cells on 70 columns", {{domanda + "\n", 70}}, larghe,
         "Nell'edizione italiana Francesca " + std::string(1, e) + " ciociara, ma nell'originale\ncos'" +
             std::string(1, e) + "?\n"},
        {"69 cells on 70 columns", {{domanda + "\n", 70}}, {}, domanda + "\n"},
        {"a box row as wide as a narrow window", {{b5 + std::string(16, ' ') + b5 + "\n", 20}}, larghe,
         b5 + std::string(16, ' ') + b5 + "\n"},
        {"a box row a cell too wide breaks at its blanks", {{b5 + std::string(17, ' ') + b5 + "\n", 20}}, larghe,
         std::string(1, b5) + "\n" + b5 + "\n"},
        {"a word of two-cell letters cut at the edge", {{std::string(11, e) + "\n", 20}}, larghe,
         std::string(10, e) + "\n" + std::string(1, e) + "\n"},
        {"a two-cell letter on a row of one cell", {{std::string(2, e) + "\n", 1}}, larghe,
         std::string(1, e) + "\n" + std::string(1, e) + "\n"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(disponi(c.passi, c.celle), c.atteso);
    }
}

// A paragraph's line that goes on in the next: a line end on a wide window,
// a blank on a narrow one, where the rows are filled anew; held text and
// flushes change nothing.
TEST(Impaginazione, ParagraphsGoOnOverTheirLines) {
    const std::string paragrafo = std::string("aaaa bbbb cccc") + console::continua + "dddd eeee\n";
    struct {
        const char* nome;
        std::vector<Passo> passi;
        std::string atteso;
    } casi[] = {
        {"80 columns", {{paragrafo, 80}}, "aaaa bbbb cccc\ndddd eeee\n"},
        {"a window too wide to break", {{paragrafo, 120}}, "aaaa bbbb cccc\ndddd eeee\n"},
        {"20 columns", {{paragrafo, 20}}, "aaaa bbbb cccc dddd\neeee\n"},
        {"the line end just past a full row", {{std::string(20, 'x') + console::continua + "y\n", 20}},
         std::string(20, 'x') + "\ny\n"},
        {"a flush before the mark", {{"aaaa bbbb cccc", 20, flush}, {std::string(1, console::continua) + "dd\n", 20}},
         "aaaa bbbb cccc dd\n"},
        {"widened at the mark", {{"aaaa bbbb cccc", 20}, {std::string(1, console::continua) + "dd\n", 80}},
         "aaaa bbbb cccc\ndd\n"},
        {"a break at a blank, then the mark on a wide window",
         {{std::string(10, 'a') + " " + std::string(9, 'b') + " ", 20, flush},
          {std::string(1, console::continua) + "cc\n", 80}},
         std::string(10, 'a') + " " + std::string(9, 'b') + "\ncc\n"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(disponi(c.passi), c.atteso);
    }
}

// The layout stops at the first failed write and says so.
TEST(Impaginazione, AFailedWriteIsReported) {
    class Rotto : public console::Sbocco {
    public:
        bool scrivi(const char*, std::size_t) override { return false; }
    } rotto;
    for (int colonne : {0, 20, 80}) {
        SCOPED_TRACE(colonne);
        console::Impaginazione impaginazione(rotto, false);
        EXPECT_FALSE(impaginazione.disponi("aaaa bbbb cccc dddd eeee\n", colonne));
        EXPECT_FALSE(impaginazione.disponi("aaaa", colonne) && impaginazione.rilascia());
    }
}

}  // namespace
