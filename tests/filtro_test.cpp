// The output filter: the nine characters in UTF-8 when asked, and a line end
// after column 80 only on a terminal wider than that.
#include <ostream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "console/caratteri.h"
#include "console/filtro.h"

namespace {

int colonne_80() { return 80; }
int colonne_120() { return 120; }
int colonne_40() { return 40; }

std::string filtra(const std::string& testo, bool utf8, int (*colonne)()) {
    std::stringbuf dest;
    {
        console::Filtro filtro(&dest, utf8, colonne);
        std::ostream out(&filtro);
        out << testo << std::flush;
    }
    return dest.str();
}

const std::string nove = {a, e, u, b, b1, b2, b3, b4, b5};

TEST(Filtro, NineCharactersInUtf8OnlyWhenAsked) {
    const std::string testo = "conter" + nove + " ok\n";
    EXPECT_EQ(filtra(testo, false, nullptr), testo);
    EXPECT_EQ(filtra(testo, true, nullptr), "conter\u00e0\u00e8\u00f9\u2550\u2554\u2557\u255a\u255d\u2551 ok\n");
    // Other bytes above 0x7F are not the program's and pass as they are.
    EXPECT_EQ(filtra("\x80\xFF", true, nullptr), "\x80\xFF");
}

TEST(Filtro, WrapsAtColumn80OnlyOnWiderTerminals) {
    const std::string riga(80, '=');
    const std::string box = riga + riga + "\n\n";
    EXPECT_EQ(filtra(box, false, nullptr), box);
    EXPECT_EQ(filtra(box, false, colonne_80), box);
    EXPECT_EQ(filtra(box, false, colonne_40), box);
    EXPECT_EQ(filtra(box, false, colonne_120), riga + "\n" + riga + "\n\n\n");
    // Lines ended before column 80 are left alone, and the count starts
    // again after each line end.
    const std::string corte = std::string(79, 'x') + "\n" + std::string(79, 'y') + "\n";
    EXPECT_EQ(filtra(corte, false, colonne_120), corte);
}

TEST(Filtro, CountsCharactersNotBytes) {
    // 80 box characters are 240 bytes in UTF-8 but still one console row.
    const std::string riga = b1 + std::string(78, b) + b2;
    std::string utf8_riga = "\u2554";
    for (int i = 0; i < 78; ++i) utf8_riga += "\u2550";
    utf8_riga += "\u2557";
    EXPECT_EQ(filtra(riga + riga, true, colonne_120), utf8_riga + "\n" + utf8_riga + "\n");
}

TEST(Filtro, LongTextPassesWhole) {
    // More than the filter's buffers hold, with every byte translated.
    std::string lungo;
    for (int i = 0; i < 5000; ++i) lungo += std::string(1, b5) + "ab\n";
    std::string atteso;
    for (int i = 0; i < 5000; ++i) atteso += "\u2551ab\n";
    EXPECT_EQ(filtra(lungo, true, colonne_120), atteso);
}

}  // namespace
