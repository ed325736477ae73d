// The screen model on its own, with no terminal: the cursor controls a
// reply line is drawn with, at the screen's edges, after a pending wrap, on
// a scrolled screen and over two-cell characters, and every other control
// noted as foreign with the screen left as it was. Each screen is written
// out by hand, as xterm shows those bytes in a window of 5 x 3.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/pty/vista.h"

namespace pty {
namespace {

constexpr int colonne = 5;
constexpr int righe = 3;

struct Caso {
    const char* nome;
    std::string byte;
    std::vector<std::string> schermo;  // the screen's rows, without their trailing blanks
    std::pair<int, int> cursore;       // column, row on the screen
    size_t continuate = 0;
    std::vector<std::string> sopra = {};  // the rows scrolled off, oldest first
    std::vector<std::string> estranei = {};
    bool larghe = false;  // à, è and the box's lines two cells wide
};

// The bytes written in one go to a UTF-8 screen of 5 x 3, and what it shows.
void verifica(const Caso& c) {
    SCOPED_TRACE(c.nome);
    Vista v(colonne, righe, true, c.larghe);
    v.scrivi(c.byte);
    EXPECT_EQ(v.schermo(), c.schermo);
    std::vector<std::string> storia = c.sopra;
    storia.insert(storia.end(), c.schermo.begin(), c.schermo.end());
    EXPECT_EQ(v.storia(), storia);
    EXPECT_EQ(v.cursore(), c.cursore);
    EXPECT_EQ(v.continuate(), c.continuate);
    EXPECT_EQ(v.estranei(), c.estranei);
}

TEST(Vista, TheCursorMovesAndStopsAtTheEdges) {
    const Caso casi[] = {
        {"up", "ab\r\ncd\x1b[Ax", {"abx", "cd", ""}, {3, 0}},
        {"up 0", "ab\r\ncd\x1b[0Ax", {"abx", "cd", ""}, {3, 0}},
        {"up 2", "a\r\nb\r\nc\x1b[2Ax", {"ax", "b", "c"}, {2, 0}},
        {"up past the top row", "\r\n\r\nab\x1b[9Ax", {"  x", "", "ab"}, {3, 0}},
        {"up on a scrolled screen", "1\r\n2\r\n3\r\n4\x1b[Ax", {"2", "3x", "4"}, {2, 1}, 0, {"1"}},
        {"up past the top row of a scrolled screen", "1\r\n2\r\n3\r\n4\r\n5\x1b[9Ax", {"3x", "4", "5"}, {2, 0}, 0,
         {"1", "2"}},
        {"forward", "abc\r\x1b[Cx", {"axc", "", ""}, {2, 0}},
        {"forward 0", "abc\r\x1b[0Cx", {"axc", "", ""}, {2, 0}},
        {"forward 2", "abc\r\x1b[2Cx", {"abx", "", ""}, {3, 0}},
        {"forward past the last column", "\x1b[9Cx", {"    x", "", ""}, {4, 0}},
        {"forward past the last column, then a character", "\x1b[9Cxy", {"    x", "y", ""}, {1, 1}, 1},
        {"back", "abc\x1b[Dx", {"abx", "", ""}, {3, 0}},
        {"back 0", "abc\x1b[0Dx", {"abx", "", ""}, {3, 0}},
        {"back 2", "abc\x1b[2Dx", {"axc", "", ""}, {2, 0}},
        {"back past column 0", "abc\x1b[9Dx", {"xbc", "", ""}, {1, 0}},
        {"back past column 0 stays on its row", "ab\r\n\x1b[Dx", {"ab", "x", ""}, {1, 1}},
        {"back more than any number of columns", "abc\x1b[99999999999999999999Dx", {"xbc", "", ""}, {1, 0}},
        {"backspace", "abc\bx", {"abx", "", ""}, {3, 0}},
        {"two backspaces", "abc\b\bx", {"axc", "", ""}, {2, 0}},
        {"backspace past column 0", "a\b\bx", {"x", "", ""}, {1, 0}},
        {"backspace past column 0 stays on its row", "ab\r\n\bx", {"ab", "x", ""}, {1, 1}},
    };
    for (const Caso& c : casi) verifica(c);
}

// "abcde" fills the row and leaves the cursor in its last column with a wrap
// pending: the next character goes to the next row, but every control drops
// the wrap and starts from the last column, as xterm does. An erasure there
// erases the last character written.
TEST(Vista, AWrapPendingThenEachControl) {
    const Caso casi[] = {
        {"nothing", "abcde", {"abcde", "", ""}, {4, 0}},
        {"a character", "abcdex", {"abcde", "x", ""}, {1, 1}, 1},
        {"up", "\r\nabcde\x1b[Ax", {"    x", "abcde", ""}, {4, 0}},
        {"forward", "abcde\x1b[Cx", {"abcdx", "", ""}, {4, 0}},
        {"back", "abcde\x1b[Dx", {"abcxe", "", ""}, {4, 0}},
        {"backspace", "abcde\bx", {"abcxe", "", ""}, {4, 0}},
        {"erase to the end of the row", "abcde\x1b[K", {"abcd", "", ""}, {4, 0}},
        {"erase to the end of the row, then a character", "abcde\x1b[Kx", {"abcdx", "", ""}, {4, 0}},
        {"erase to the end of the screen", "fg\r\nhi\x1b[A\rabcde\x1b[J", {"abcd", "", ""}, {4, 0}},
        {"erase to the end of the screen, then a character", "abcde\x1b[Jx", {"abcdx", "", ""}, {4, 0}},
        {"the cursor position request keeps it", "abcde\x1b[6nx", {"abcde", "x", ""}, {1, 1}, 1},
    };
    for (const Caso& c : casi) verifica(c);
}

TEST(Vista, Erasures) {
    const Caso casi[] = {
        {"to the end of the row", "abc\r\ndef\x1b[A\x1b[2D\x1b[K", {"a", "def", ""}, {1, 0}},
        {"to the end of the row, 0", "abc\r\ndef\x1b[A\x1b[2D\x1b[0K", {"a", "def", ""}, {1, 0}},
        {"a whole row", "abc\r\ndef\x1b[A\r\x1b[K", {"", "def", ""}, {0, 0}},
        {"erased cells are blanks", "abcde\r\x1b[K\x1b[2Cx", {"  x", "", ""}, {3, 0}},
        {"to the end of the screen", "abc\r\ndef\r\nghi\x1b[A\x1b[2D\x1b[J", {"abc", "d", ""}, {1, 1}},
        {"to the end of the screen, 0", "abc\r\ndef\r\nghi\x1b[A\x1b[2D\x1b[0J", {"abc", "d", ""}, {1, 1}},
        {"a whole screen", "abc\r\ndef\r\nghi\x1b[2A\r\x1b[J", {"", "", ""}, {0, 0}},
        {"to the end of a scrolled screen", "1\r\n2\r\n3\r\n4\r\n5\x1b[A\x1b[J", {"3", "4", ""}, {1, 1}, 0,
         {"1", "2"}},
        {"a whole scrolled screen", "1\r\n2\r\n3\r\n4\r\n5\x1b[2A\r\x1b[J", {"", "", ""}, {0, 0}, 0, {"1", "2"}},
        // The terminal's wrap of a row is noted for good, whatever erases
        // the row since.
        {"a continued row, whole, to the end of the screen", "abcdefg\x1b[A\r\x1b[J", {"", "", ""}, {0, 0}, 1},
        {"a continued row, whole, to the end of the row", "abcdefg\x1b[A\r\x1b[K", {"", "fg", ""}, {0, 0}, 1},
        {"a continued row, in part", "abcdefg\x1b[A\x1b[K", {"ab", "fg", ""}, {2, 0}, 1},
    };
    for (const Caso& c : casi) verifica(c);
}

// à takes columns 0 and 1, b column 2 ("aèb": a 0, è 1 and 2, b 3). Half of
// a two-cell character overwritten or erased leaves no half on the screen.
TEST(Vista, TwoCellCharacters) {
    const Caso casi[] = {
        {"its second half overwritten", "\u00e0b\x1b[2Dx", {" xb", "", ""}, {2, 0}, 0, {}, {}, true},
        {"its first half overwritten", "\u00e0b\x1b[3Dx", {"x b", "", ""}, {1, 0}, 0, {}, {}, true},
        {"its second half overwritten after a backspace", "\u00e0\bx", {" x", "", ""}, {2, 0}, 0, {}, {}, true},
        {"erased to the end of the row from its second half", "\u00e0b\x1b[2D\x1b[K", {"", "", ""}, {1, 0}, 0, {},
         {}, true},
        {"erased to the end of the row from its first half", "a\u00e8b\x1b[3D\x1b[K", {"a", "", ""}, {1, 0}, 0, {},
         {}, true},
        {"erased to the end of the screen from its second half", "a\u00e8b\r\ncd\x1b[A\x1b[J", {"a", "", ""}, {2, 0},
         0, {}, {}, true},
        {"one cell where they are narrow", "\u00e0b\x1b[2Dx", {"xb", "", ""}, {1, 0}},
    };
    for (const Caso& c : casi) verifica(c);
}

// A control the model does not know is noted, and changes nothing: not the
// cells, not the cursor, not a pending wrap.
TEST(Vista, OtherControlsAreForeign) {
    const Caso casi[] = {
        {"erase the whole screen", "abc\r\ndef\x1b[2J", {"abc", "def", ""}, {3, 1}, 0, {}, {"\x1b[2J"}},
        {"erase above", "abc\r\ndef\x1b[1J", {"abc", "def", ""}, {3, 1}, 0, {}, {"\x1b[1J"}},
        {"erase the whole row", "abc\x1b[D\x1b[2K", {"abc", "", ""}, {2, 0}, 0, {}, {"\x1b[2K"}},
        {"erase to the left", "abc\x1b[D\x1b[1K", {"abc", "", ""}, {2, 0}, 0, {}, {"\x1b[1K"}},
        {"selective erase", "abc\x1b[D\x1b[?K", {"abc", "", ""}, {2, 0}, 0, {}, {"\x1b[?K"}},
        {"cursor home", "abc\r\ndef\x1b[Hx", {"abc", "defx", ""}, {4, 1}, 0, {}, {"\x1b[H"}},
        {"cursor position", "abc\r\ndef\x1b[1;1Hx", {"abc", "defx", ""}, {4, 1}, 0, {}, {"\x1b[1;1H"}},
        {"up with two numbers", "abc\r\ndef\x1b[1;2Ax", {"abc", "defx", ""}, {4, 1}, 0, {}, {"\x1b[1;2A"}},
        {"down", "abc\x1b[Bx", {"abcx", "", ""}, {4, 0}, 0, {}, {"\x1b[B"}},
        {"save the cursor", "abc\x1b" "7x", {"abcx", "", ""}, {4, 0}, 0, {}, {"\x1b" "7"}},
        {"tab", "a\tb", {"ab", "", ""}, {2, 0}, 0, {}, {"\t"}},
        {"delete", "ab\x7f" "c", {"abc", "", ""}, {3, 0}, 0, {}, {"\x7f"}},
        {"with a wrap pending", "abcde\x1b[2Jx", {"abcde", "x", ""}, {1, 1}, 1, {}, {"\x1b[2J"}},
    };
    for (const Caso& c : casi) verifica(c);
}

}  // namespace
}  // namespace pty
