// The layout of lines for the window, on plain strings: text written in
// pieces, each laid out for the width the window has when it comes, with
// flushes between some of them. The expected rows are broken by hand.
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
std::string disponi(const std::vector<Passo>& passi) {
    Raccolta raccolta;
    console::Impaginazione impaginazione(raccolta, false);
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
