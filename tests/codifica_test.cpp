// The character set the nine characters are written in, chosen from the
// locale and from whether standard output is a terminal, and the nine as
// written in a set of the locale's own.
#include <string>

#include <gtest/gtest.h>

#include "console/codifica.h"

namespace {

using console::Insieme;
using console::Iutf8;

struct Ambiente {
    const char* nome;       // the case
    const char* codeset;    // what nl_langinfo says, nullptr: locale not installed
    const char* locale;     // first of LC_ALL, LC_CTYPE, LANG; nullptr: none set
    Insieme acceso;         // the choice for a terminal whose IUTF8 flag is on,
    Insieme spento;         // off,
    Insieme ignoto;         // or not known (no such flag, settings unreadable)
    Insieme pipe;           // and for a file or pipe
    const char* insieme;    // the set the locale has
};

const char* nome_insieme(Insieme i) {
    switch (i) {
        case Insieme::cp850: return "cp850";
        case Insieme::utf8: return "utf8";
        case Insieme::del_locale: return "del_locale";
        case Insieme::ascii: return "ascii";
    }
    return "?";
}

// Only the C locale's ASCII depends on the terminal's flag: UTF-8 written to
// a terminal that does not show it ends up as control codes.
TEST(Codifica, ChoiceByLocaleForTerminalAndPipe) {
    constexpr Insieme utf8 = Insieme::utf8, cp850 = Insieme::cp850, ascii = Insieme::ascii,
                      locale = Insieme::del_locale;
    const Ambiente casi[] = {
        {"C.UTF-8", "UTF-8", "C.UTF-8", utf8, utf8, utf8, utf8, "UTF-8"},
        {"it_IT.UTF-8", "UTF-8", "it_IT.UTF-8", utf8, utf8, utf8, utf8, "UTF-8"},
        {"C", "ANSI_X3.4-1968", "C", utf8, ascii, utf8, cp850, "ANSI_X3.4-1968"},
        {"POSIX", "ANSI_X3.4-1968", "POSIX", utf8, ascii, utf8, cp850, "ANSI_X3.4-1968"},
        {"nothing set", "ANSI_X3.4-1968", nullptr, utf8, ascii, utf8, cp850, "ANSI_X3.4-1968"},
        {"macOS C locale", "US-ASCII", "C", utf8, ascii, utf8, cp850, "US-ASCII"},
        {"NetBSD C locale", "646", "C", utf8, ascii, utf8, cp850, "646"},
        {"Solaris POSIX locale", "646", "POSIX", utf8, ascii, utf8, cp850, "646"},
        {"it_IT.ISO-8859-1", "ISO-8859-1", "it_IT.ISO-8859-1", locale, locale, locale, cp850, "ISO-8859-1"},
        {"it_IT@euro", "ISO-8859-15", "it_IT@euro", locale, locale, locale, cp850, "ISO-8859-15"},
        {"not installed, UTF-8 name", nullptr, "xx_YY.utf8", utf8, utf8, utf8, utf8, "utf8"},
        {"not installed, Latin-1 name", nullptr, "xx_YY.ISO-8859-1@euro", locale, locale, locale, cp850,
         "ISO-8859-1"},
        {"not installed, no set named", nullptr, "xx_YY", utf8, ascii, utf8, cp850, "ANSI_X3.4-1968"},
        {"not installed, nothing set", nullptr, nullptr, utf8, ascii, utf8, cp850, "ANSI_X3.4-1968"},
    };
    for (const Ambiente& c : casi) {
        SCOPED_TRACE(c.nome);
        const std::string insieme = console::insieme_del_locale(c.codeset, c.locale);
        EXPECT_EQ(insieme, c.insieme);
        EXPECT_STREQ(nome_insieme(console::insieme_di_uscita(insieme, true, Iutf8::acceso)), nome_insieme(c.acceso));
        EXPECT_STREQ(nome_insieme(console::insieme_di_uscita(insieme, true, Iutf8::spento)), nome_insieme(c.spento));
        EXPECT_STREQ(nome_insieme(console::insieme_di_uscita(insieme, true, Iutf8::ignoto)), nome_insieme(c.ignoto));
        for (Iutf8 flag : {Iutf8::acceso, Iutf8::spento, Iutf8::ignoto}) {
            EXPECT_STREQ(nome_insieme(console::insieme_di_uscita(insieme, false, flag)), nome_insieme(c.pipe));
        }
    }
}

// The stand-ins for a terminal whose set is not known: plain ASCII, one
// column each, and keys still read as UTF-8.
TEST(Codifica, AsciiStandInsKeepUtf8Keys) {
    const console::Codifica c = console::codifica_ascii();
    EXPECT_TRUE(c.utf8);
    const char* attesi[9] = {"a", "e", "u", "=", "+", "+", "+", "+", "|"};  // a, e, u, b, b1-b4, b5
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(c.testo[i], attesi[i]) << "character " << i;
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
