// The character set the nine characters are written in, chosen from the
// locale and from whether standard output is a terminal, and the nine as
// written in a set of the locale's own.
#include <string>

#include <gtest/gtest.h>

#include "console/codifica.h"

namespace {

using console::Insieme;

struct Ambiente {
    const char* nome;     // the case
    const char* codeset;  // what nl_langinfo says, nullptr: locale not installed
    const char* locale;   // first of LC_ALL, LC_CTYPE, LANG; nullptr: none set
    Insieme terminale;    // the choice for a terminal
    Insieme pipe;         // and for a file or pipe
    const char* insieme;  // the set the locale has
};

const char* nome_insieme(Insieme i) {
    switch (i) {
        case Insieme::cp850: return "cp850";
        case Insieme::utf8: return "utf8";
        case Insieme::del_locale: return "del_locale";
    }
    return "?";
}

TEST(Codifica, ChoiceByLocaleForTerminalAndPipe) {
    const Ambiente casi[] = {
        {"C.UTF-8", "UTF-8", "C.UTF-8", Insieme::utf8, Insieme::utf8, "UTF-8"},
        {"it_IT.UTF-8", "UTF-8", "it_IT.UTF-8", Insieme::utf8, Insieme::utf8, "UTF-8"},
        {"C", "ANSI_X3.4-1968", "C", Insieme::utf8, Insieme::cp850, "ANSI_X3.4-1968"},
        {"POSIX", "ANSI_X3.4-1968", "POSIX", Insieme::utf8, Insieme::cp850, "ANSI_X3.4-1968"},
        {"nothing set", "ANSI_X3.4-1968", nullptr, Insieme::utf8, Insieme::cp850, "ANSI_X3.4-1968"},
        {"macOS C locale", "US-ASCII", "C", Insieme::utf8, Insieme::cp850, "US-ASCII"},
        {"it_IT.ISO-8859-1", "ISO-8859-1", "it_IT.ISO-8859-1", Insieme::del_locale, Insieme::cp850,
         "ISO-8859-1"},
        {"it_IT@euro", "ISO-8859-15", "it_IT@euro", Insieme::del_locale, Insieme::cp850, "ISO-8859-15"},
        {"not installed, UTF-8 name", nullptr, "xx_YY.utf8", Insieme::utf8, Insieme::utf8, "utf8"},
        {"not installed, Latin-1 name", nullptr, "xx_YY.ISO-8859-1@euro", Insieme::del_locale,
         Insieme::cp850, "ISO-8859-1"},
        {"not installed, no set named", nullptr, "xx_YY", Insieme::utf8, Insieme::cp850,
         "ANSI_X3.4-1968"},
        {"not installed, nothing set", nullptr, nullptr, Insieme::utf8, Insieme::cp850, "ANSI_X3.4-1968"},
    };
    for (const Ambiente& c : casi) {
        SCOPED_TRACE(c.nome);
        const std::string insieme = console::insieme_del_locale(c.codeset, c.locale);
        EXPECT_EQ(insieme, c.insieme);
        EXPECT_STREQ(nome_insieme(console::insieme_di_uscita(insieme, true)), nome_insieme(c.terminale));
        EXPECT_STREQ(nome_insieme(console::insieme_di_uscita(insieme, false)), nome_insieme(c.pipe));
    }
}

// Three stand-ins for a converter: Latin-1 (the letters, no box), a set
// with the box lines but no letters, and a multi-byte set with everything
// in two bytes. Their answers are written out here by hand.
std::string latin1(const std::string& utf8) {
    if (utf8 == "\u00e0") return "\xE0";
    if (utf8 == "\u00e8") return "\xE8";
    if (utf8 == "\u00f9") return "\xF9";
    return "";
}

std::string solo_riquadro(const std::string& utf8) {
    if (utf8 == "\u2550") return "\xA0";
    if (utf8 == "\u2551") return "\xA1";
    if (utf8 == "\u2554") return "\xA5";
    if (utf8 == "\u2557") return "\xA8";
    if (utf8 == "\u255a") return "\xAB";
    if (utf8 == "\u255d") return "\xAE";
    return "";
}

std::string due_byte(const std::string&) { return "\xA8\xA4"; }

TEST(Codifica, OtherSetsWithOneColumnStandIns) {
    struct {
        const char* nome;
        std::string (*converti)(const std::string&);
        const char* atteso[9];  // a, e, u, b, b1, b2, b3, b4, b5
    } casi[] = {
        {"Latin-1", latin1, {"\xE0", "\xE8", "\xF9", "=", "+", "+", "+", "+", "|"}},
        {"box only", solo_riquadro, {"a", "e", "u", "\xA0", "\xA5", "\xA8", "\xAB", "\xAE", "\xA1"}},
        {"two bytes each", due_byte, {"a", "e", "u", "=", "+", "+", "+", "+", "|"}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        console::Codifica codifica = console::codifica_convertita(c.converti);
        EXPECT_FALSE(codifica.utf8);
        for (size_t i = 0; i < 9; ++i) EXPECT_EQ(codifica.testo[i], c.atteso[i]) << "character " << i;
    }
}

}  // namespace
