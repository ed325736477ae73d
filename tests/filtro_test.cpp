// The output filter: the nine characters as the codifica says, and a line end
// after column 80 on terminals at least as wide as the platform's rule.
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/caratteri.h"
#include "console/filtro.h"

namespace {

int larghezza_attuale = 0;
int colonne() { return larghezza_attuale; }

// The text written in the given pieces, with a flush after each, through a
// filter for a terminal `larghezza` columns wide (0: not a terminal).
std::string filtra(const std::vector<std::string>& pezzi, const console::Codifica& codifica,
                   int larghezza, int a_capo_da) {
    larghezza_attuale = larghezza;
    std::stringbuf dest;
    {
        console::Filtro filtro(&dest, codifica, larghezza ? colonne : nullptr, a_capo_da);
        std::ostream out(&filtro);
        for (const std::string& p : pezzi) out << p << std::flush;
    }
    return dest.str();
}

std::string filtra(const std::string& testo, bool utf8, int larghezza, int a_capo_da) {
    return filtra(std::vector<std::string>{testo}, utf8 ? console::codifica_utf8() : console::codifica_cp850(),
                  larghezza, a_capo_da);
}

const std::string nove = {a, e, u, b, b1, b2, b3, b4, b5};

TEST(Filtro, NineCharactersAsTheCodificaSays) {
    const std::string testo = "conter" + nove + " ok\n";
    EXPECT_EQ(filtra(testo, false, 0, 80), testo);
    EXPECT_EQ(filtra(testo, true, 0, 80),
              "conter\u00e0\u00e8\u00f9\u2550\u2554\u2557\u255a\u255d\u2551 ok\n");
    // Other bytes above 0x7F are not the program's and pass as they are.
    EXPECT_EQ(filtra("\x80\xFF", true, 0, 80), "\x80\xFF");

    // Any other set: whatever stands for each of the nine, one byte or more.
    console::Codifica altra;
    const char* sostituti[] = {"A", "E", "U", "=", "<", ">", "[", "]", "||"};
    for (int i = 0; i < 9; ++i) altra.testo[static_cast<size_t>(i)] = sostituti[i];
    EXPECT_EQ(filtra({testo}, altra, 0, 80), "conterAEU=<>[]|| ok\n");
}

// Box rows as the result screen writes them: 80 characters and no line end.
TEST(Filtro, LineEndAfterColumn80ByWidthAndRule) {
    const std::string riga(80, '=');
    const std::string due = riga + riga + "\n\n";
    const std::string spezzate = riga + "\n" + riga + "\n\n\n";
    struct {
        const char* nome;
        int larghezza;
        int a_capo_da;
        const std::string& atteso;
    } casi[] = {
        {"not a terminal", 0, 80, due},
        {"posix 79", 79, 80, due},
        {"posix 80", 80, 80, spezzate},
        {"posix 81", 81, 80, spezzate},
        {"posix 120", 120, 80, spezzate},
        {"windows 79", 79, 81, due},
        {"windows 80", 80, 81, due},
        {"windows 81", 81, 81, spezzate},
        {"windows 120", 120, 81, spezzate},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(filtra(due, false, c.larghezza, c.a_capo_da), c.atteso);
    }
}

TEST(Filtro, ColumnsCountedAcrossFlushesAndLineStarts) {
    const console::Codifica cp850 = console::codifica_cp850();
    // A flush in the middle of a line does not start the count again.
    EXPECT_EQ(filtra({std::string(50, 'x'), std::string(40, 'y')}, cp850, 80, 80),
                     std::string(50, 'x') + std::string(30, 'y') + "\n" + std::string(10, 'y'));
    // A line end or a carriage return does.
    const std::string corte = std::string(79, 'x') + "\n" + std::string(79, 'y') + "\r" +
                              std::string(79, 'z') + "\n";
    EXPECT_EQ(filtra({corte}, cp850, 120, 80), corte);
    // A line ended right after column 80 gets the added line end too, as
    // the console's wrap would give an empty line there.
    EXPECT_EQ(filtra({std::string(80, 'x') + "\n"}, cp850, 80, 80), std::string(80, 'x') + "\n\n");
}

TEST(Filtro, CountsCharactersNotBytes) {
    // 80 box characters are 240 bytes in UTF-8 but still one console row.
    const std::string riga = b1 + std::string(78, b) + b2;
    std::string utf8_riga = "\u2554";
    for (int i = 0; i < 78; ++i) utf8_riga += "\u2550";
    utf8_riga += "\u2557";
    EXPECT_EQ(filtra(riga + riga, true, 80, 80), utf8_riga + "\n" + utf8_riga + "\n");
    EXPECT_EQ(filtra(riga + riga, true, 80, 81), utf8_riga + utf8_riga);
}

TEST(Filtro, LongTextPassesWhole) {
    // More than the filter's buffers hold, with every byte translated.
    std::string lungo;
    for (int i = 0; i < 5000; ++i) lungo += std::string(1, b5) + "ab\n";
    std::string atteso;
    for (int i = 0; i < 5000; ++i) atteso += "\u2551ab\n";
    EXPECT_EQ(filtra(lungo, true, 120, 80), atteso);
}

}  // namespace
