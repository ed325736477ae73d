// The layout of lines for the window, on plain strings: the line end after
// column 80 on wide windows, lines broken at blanks on narrow ones, the
// columns counted across pieces and flushes, text written in pieces, each
// laid out for the width the window has when it comes, rows in cells, and
// paragraphs. The expected rows are broken by hand.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/caratteri.h"
#include "console/impaginazione.h"
#include "tests/aiuti.h"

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

constexpr bool posix = false;   // the cursor waits at the right edge
constexpr bool windows = true;  // a full last column moves the cursor down at once

// The output of the steps, on a terminal whose cursor does as `a_capo_subito`
// says, with the window drawing the nine as `celle` says, once a last flush
// has passed on what is held.
std::string disponi(const std::vector<Passo>& passi, bool a_capo_subito = posix,
                    const console::Celle& celle = {}) {
    Raccolta raccolta;
    console::Impaginazione impaginazione(raccolta);
    for (const Passo& p : passi) {
        console::Finestra finestra;
        finestra.colonne = p.colonne;
        finestra.utili = console::colonne_utili(p.colonne, a_capo_subito);
        finestra.celle = celle;
        EXPECT_TRUE(impaginazione.disponi(p.testo, finestra));
        if (p.rilascia) {
            EXPECT_TRUE(impaginazione.rilascia());
        }
    }
    EXPECT_TRUE(impaginazione.rilascia());
    return raccolta.testo;
}

constexpr bool flush = true;

using aiuti::sostanza;

// Box rows as the result screen writes them for 80 columns: 80 characters
// and no line end. From 80 columns on they get the console's line end; on a
// narrower window they are cut at its edge.
TEST(Impaginazione, LineEndAfterColumn80ByWidthAndRule) {
    const std::string riga(80, '=');
    const std::string due = riga + riga + "\n\n";
    const std::string spezzate = riga + "\n" + riga + "\n\n\n";
    struct {
        const char* nome;
        int larghezza;
        bool a_capo_subito;
        std::string atteso;
    } casi[] = {
        {"posix 79", 79, posix, std::string(79, '=') + "\n" + std::string(79, '=') + "\n==\n\n"},
        {"posix 80", 80, posix, spezzate},
        {"posix 81", 81, posix, spezzate},
        {"posix 120", 120, posix, spezzate},
        {"windows 79", 79, windows, std::string(78, '=') + "\n" + std::string(78, '=') + "\n====\n\n"},
        {"windows 80", 80, windows, due},
        {"windows 81", 81, windows, spezzate},
        {"windows 120", 120, windows, spezzate},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(disponi({{due, c.larghezza}}, c.a_capo_subito), c.atteso);
    }
}

TEST(Impaginazione, ColumnsCountedAcrossFlushesAndLineStarts) {
    // A flush in the middle of a line does not start the count again.
    EXPECT_EQ(disponi({{std::string(50, 'x'), 80, flush}, {std::string(40, 'y'), 80, flush}}),
              std::string(50, 'x') + std::string(30, 'y') + "\n" + std::string(10, 'y'));
    // A line end or a carriage return does.
    const std::string corte = std::string(79, 'x') + "\n" + std::string(79, 'y') + "\r" +
                              std::string(79, 'z') + "\n";
    EXPECT_EQ(disponi({{corte, 120}}), corte);
    // A line ended right after column 80 gets the added line end too, as
    // the console's wrap would give an empty line there.
    EXPECT_EQ(disponi({{std::string(80, 'x') + "\n", 80}}), std::string(80, 'x') + "\n\n");
}

// Lines on windows narrower than 80 columns, written in one piece and
// ended. The expected rows are the lines broken by hand.
TEST(Impaginazione, NarrowWindowBreaksLinesAtBlanks) {
    const std::string intro1 = "Rispondi alle domande numerate digitando il numero della risposta (1,2,3). Se\n";
    const std::string intro2 = "non vuoi rispondere premi lo 0. Dopo ogni risposta per confermare batti INVIO.\n";
    const std::string lunga79 = std::string(39, 'a') + " " + std::string(39, 'b') + "\n";
    struct {
        const char* nome;
        int larghezza;
        bool a_capo_subito;
        std::string testo;
        std::string atteso;
    } casi[] = {
        {"a line that fits passes as it is", 20, posix, "Chi vive assieme?\n", "Chi vive assieme?\n"},
        {"at the last blank before the edge", 20, posix, "Che auto guidava Dylan?\n",
         "Che auto guidava\nDylan?\n"},
        {"a word ending at the edge, then a blank", 40, posix, intro1,
         "Rispondi alle domande numerate digitando\nil numero della risposta (1,2,3). Se\n"},
        {"a trailing blank past the edge makes no empty row", 20, posix, "BEVERLY HILLS 90210: \nChe\n",
         "BEVERLY HILLS 90210:\nChe\n"},
        {"a blank in the last column", 20, posix, std::string(19, 'a') + " bbb\n",
         std::string(19, 'a') + "\nbbb\n"},
        {"the blanks where it breaks become one line end", 20, posix, "aaaa bbbb cccc dddd   eeee\n",
         "aaaa bbbb cccc dddd\neeee\n"},
        {"a line that fills the row keeps its own line end", 20, posix, std::string(20, 'x') + "\ny\n",
         std::string(20, 'x') + "\ny\n"},
        {"a word longer than a row is cut at the edge", 20, posix, "ab " + std::string(45, 'x') + "\n",
         "ab\n" + std::string(20, 'x') + "\n" + std::string(20, 'x') + "\n" + std::string(5, 'x') + "\n"},
        {"blanks that begin a line are not a place to break", 20, posix, "   " + std::string(20, 'x') + "\n",
         "   " + std::string(17, 'x') + "\n" + std::string(3, 'x') + "\n"},
        {"an empty line stays one", 20, posix, "abc\n\ndef\n", "abc\n\ndef\n"},
        {"a carriage return starts the row again", 20, posix,
         std::string(15, 'x') + "\r" + std::string(15, 'y') + " zzzzzz\n",
         std::string(15, 'x') + "\r" + std::string(15, 'y') + "\nzzzzzz\n"},
        {"a long line over three rows", 40, posix, intro2,
         "non vuoi rispondere premi lo 0. Dopo\nogni risposta per confermare batti\nINVIO.\n"},
        {"60 columns", 60, posix, intro1 + intro2,
         "Rispondi alle domande numerate digitando il numero della\nrisposta (1,2,3). Se\n"
         "non vuoi rispondere premi lo 0. Dopo ogni risposta per\nconfermare batti INVIO.\n"},
        {"79 columns: a line of 79 fills the row", 79, posix, lunga79, lunga79},
        {"windows: a row holds one less", 20, windows, std::string(20, 'x') + "\n",
         std::string(19, 'x') + "\nx\n"},
        {"windows: at the last blank before that edge", 20, windows, "aaaa bbbb cccc ddddd eee\n",
         "aaaa bbbb cccc\nddddd eee\n"},
        {"windows 79 columns", 79, windows, lunga79, std::string(39, 'a') + "\n" + std::string(39, 'b') + "\n"},
        {"windows 80 columns lays out as the console", 80, windows, lunga79, lunga79},
        {"one column", 1, posix, "ab c\n", "a\nb\nc\n"},
        {"windows, one column", 1, windows, "ab\n", "a\nb\n"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(disponi({{c.testo, c.larghezza}}, c.a_capo_subito), c.atteso);
    }
}

// A word split by a flush still moves whole to the next row where its blank
// had not gone out yet; where the only blank of the row went out before the
// flush, the row can only be cut at the edge.
TEST(Impaginazione, NarrowWindowFlushInTheMiddleOfAWord) {
    EXPECT_EQ(disponi({{"aaaa bb", 20, flush}, {std::string(20, 'b') + "\n", 20, flush}}),
              "aaaa bb" + std::string(13, 'b') + "\n" + std::string(7, 'b') + "\n");
    const std::string testo = "Come si chiama il libro su cui fanno affidamento le sorelle Halliwell?\n";
    const std::string intero = disponi({{testo, 20}});
    EXPECT_EQ(intero, "Come si chiama il\nlibro su cui fanno\naffidamento le\nsorelle Halliwell?\n");
    // Wherever the flush falls, every character comes out, in order, on
    // rows of at most 20.
    for (size_t i = 1; i < testo.size(); ++i) {
        SCOPED_TRACE("flush after " + std::to_string(i) + " bytes");
        const std::string pezzi = disponi({{testo.substr(0, i), 20, flush}, {testo.substr(i), 20, flush}});
        EXPECT_EQ(sostanza(pezzi), sostanza(testo));
        std::istringstream righe(pezzi);
        for (std::string r; std::getline(righe, r);) EXPECT_LE(r.size(), 20u) << r;
    }
}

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
        EXPECT_EQ(disponi(c.passi, posix, c.celle), c.atteso);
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
        console::Finestra finestra;
        finestra.colonne = colonne;
        finestra.utili = colonne;
        console::Impaginazione impaginazione(rotto);
        EXPECT_FALSE(impaginazione.disponi("aaaa bbbb cccc dddd eeee\n", finestra));
        EXPECT_FALSE(impaginazione.disponi("aaaa", finestra) && impaginazione.rilascia());
    }
}

}  // namespace
