// The UTF-16 converter behind the Windows console: UTF-8 in, UTF-16 out,
// each flush as one write, characters split by a flush held until whole, and
// U+FFFD for what is not UTF-8. A fake console records the writes.
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/caratteri.h"
#include "console/codifica.h"
#include "console/convertitore.h"
#include "console/filtro.h"

namespace {

// What the console was handed, one string a write.
struct Console {
    std::vector<std::u16string> scritture;
    bool guasta = false;  // every write fails

    console::ScriviUtf16 scrivi() {
        return [this](const char16_t* t, size_t n) {
            if (guasta) return false;
            scritture.emplace_back(t, n);
            return true;
        };
    }
};

// The pieces written one after the other with a flush after each, then the
// converter destroyed.
std::vector<std::u16string> converti(const std::vector<std::string>& pezzi) {
    Console c;
    {
        console::Convertitore conv(c.scrivi());
        std::ostream out(&conv);
        for (const std::string& p : pezzi) out << p << std::flush;
    }
    return c.scritture;
}

std::u16string unisci(const std::vector<std::u16string>& scritture) {
    std::u16string t;
    for (const std::u16string& s : scritture) t += s;
    return t;
}

// A character of each length, with its UTF-16 form written by hand.
struct Carattere {
    const char* nome;
    std::string utf8;
    std::u16string utf16;
};

const Carattere caratteri[] = {
    {"a grave, 2 bytes", "\xC3\xA0", u"\u00E0"},
    {"box line, 3 bytes", "\xE2\x95\x90", u"\u2550"},
    {"U+1F600, 4 bytes", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
};

// A flush at every byte of a text holding the character: what comes before
// the split goes out at the flush, minus a character begun and not ended,
// which goes out whole with the next write. No U+FFFD is ever written.
TEST(Convertitore, EverySplitPointOfACharacter) {
    for (const Carattere& c : caratteri) {
        const std::string testo = "x" + c.utf8 + "y\n";
        const size_t fine_carattere = 1 + c.utf8.size();
        for (size_t k = 1; k < testo.size(); ++k) {
            SCOPED_TRACE(std::string(c.nome) + ", split after byte " + std::to_string(k));
            std::vector<std::u16string> s = converti({testo.substr(0, k), testo.substr(k)});
            std::u16string prima = k < fine_carattere ? u"x" : u"x" + c.utf16 + (k > fine_carattere ? u"y" : u"");
            ASSERT_EQ(s.size(), 2u);
            EXPECT_EQ(s[0], prima);
            EXPECT_EQ(s[0] + s[1], u"x" + c.utf16 + u"y\n");
        }
    }
}

// A flush that finds only the start of a character writes nothing at all,
// and the character is whole when the rest comes.
TEST(Convertitore, AFlushInTheMiddleOfACharacterWritesNothingOfIt) {
    for (const Carattere& c : caratteri) {
        SCOPED_TRACE(c.nome);
        for (size_t k = 1; k < c.utf8.size(); ++k) {
            std::vector<std::u16string> s = converti({c.utf8.substr(0, k), c.utf8.substr(k)});
            ASSERT_EQ(s.size(), 1u) << "split after byte " << k;
            EXPECT_EQ(s[0], c.utf16);
        }
        // One byte at a time, each with its flush.
        std::vector<std::string> byte;
        for (char b : c.utf8) byte.emplace_back(1, b);
        EXPECT_EQ(converti(byte), std::vector<std::u16string>{c.utf16});
    }
}

// Each maximal broken piece becomes one U+FFFD, and the text around it
// passes; every edge of the well-formed sequences is a character.
TEST(Convertitore, WhatIsNotUtf8BecomesTheReplacementCharacter) {
    const struct {
        const char* nome;
        std::string byte;
        std::u16string atteso;
    } casi[] = {
        {"a stray continuation byte", "a\x80" "b", u"a\uFFFDb"},
        {"C0 and C1 are no leads", "\xC0\xAF\xC1\x81", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"F5 and FF are no leads", "\xF5!\xFF", u"\uFFFD!\uFFFD"},
        {"a lead then ASCII", "\xC3" "a", u"\uFFFDa"},
        {"two bytes of three then ASCII", "\xE2\x95" "A", u"\uFFFDA"},
        {"three bytes of four then a character", "\xF0\x9F\x98\xC3\xA8", u"\uFFFD\u00E8"},
        {"an overlong form", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"a surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"the highest code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
        {"a lead left at the end", "ok\xE2\x95", u"ok\uFFFD"},
        // A character ends at the length its lead byte gives: a continuation
        // byte after it is a broken piece of its own.
        {"e acute then a continuation byte", "\xC3\xA9\x80", u"\u00E9\uFFFD"},
        {"a box line then a continuation byte", "\xE2\x95\x90\xBF", u"\u2550\uFFFD"},
        {"U+1F600 then two continuation bytes", "\xF0\x9F\x98\x80\x80\x80", u"\xD83D\xDE00\uFFFD\uFFFD"},
        // Each row of the standard's table of well-formed sequences: its
        // first and last second byte, and one past each.
        {"C2 80, the first of two bytes", "\xC2\x80", u"\u0080"},
        {"C2 7F", "\xC2\x7F", u"\uFFFD\x7F"},
        {"DF BF, the last of two bytes", "\xDF\xBF", u"\u07FF"},
        {"DF C0", "\xDF\xC0", u"\uFFFD\uFFFD"},
        {"E0 A0 80, the first of three bytes", "\xE0\xA0\x80", u"\u0800"},
        {"E0 9F 80, overlong", "\xE0\x9F\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"E0 BF BF", "\xE0\xBF\xBF", u"\u0FFF"},
        {"E0 C0 80", "\xE0\xC0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"E1 80 80", "\xE1\x80\x80", u"\u1000"},
        {"E1 7F 80", "\xE1\x7F\x80", u"\uFFFD\x7F\uFFFD"},
        {"EC BF BF", "\xEC\xBF\xBF", u"\uCFFF"},
        {"EC C0 80", "\xEC\xC0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"ED 80 80", "\xED\x80\x80", u"\uD000"},
        {"ED 7F 80", "\xED\x7F\x80", u"\uFFFD\x7F\uFFFD"},
        {"ED 9F BF, the last before the surrogates", "\xED\x9F\xBF", u"\uD7FF"},
        {"EE 80 80, the first after the surrogates", "\xEE\x80\x80", u"\uE000"},
        {"EE 7F 80", "\xEE\x7F\x80", u"\uFFFD\x7F\uFFFD"},
        {"EF BF BF, the last of three bytes", "\xEF\xBF\xBF", u"\uFFFF"},
        {"EF C0 80", "\xEF\xC0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"EF BF BD, the replacement character itself", "a\xEF\xBF\xBD" "b", u"a\uFFFDb"},
        {"F0 90 80 80, the first of four bytes", "\xF0\x90\x80\x80", u"\xD800\xDC00"},
        {"F0 8F 80 80, overlong", "\xF0\x8F\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"F0 BF BF BF", "\xF0\xBF\xBF\xBF", u"\xD8BF\xDFFF"},
        {"F0 C0 80 80", "\xF0\xC0\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"F1 80 80 80", "\xF1\x80\x80\x80", u"\xD8C0\xDC00"},
        {"F1 7F 80 80: DEL is no continuation byte", "\xF1\x7F\x80\x80", u"\uFFFD\x7F\uFFFD\uFFFD"},
        {"F3 BF BF BF", "\xF3\xBF\xBF\xBF", u"\xDBBF\xDFFF"},
        {"F3 C0 80 80", "\xF3\xC0\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"F4 80 80 80", "\xF4\x80\x80\x80", u"\xDBC0\xDC00"},
        {"F4 7F 80 80", "\xF4\x7F\x80\x80", u"\uFFFD\x7F\uFFFD\uFFFD"},
        {"F5 80 80 80: F5 leads nothing", "\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        // Past the second byte, only 80-BF continue a character.
        {"DEL and C0 as third bytes", "\xE1\x80\x7F\xE1\x80\xC0", u"\uFFFD\x7F\uFFFD\uFFFD"},
    };
    for (const auto& c : casi) {
        EXPECT_EQ(unisci(converti({c.byte})), c.atteso) << c.nome;
    }
}

// Between two flushes more text than the buffer holds, characters across
// its edges: all of it arrives, whole, in a few writes, and nothing before
// the flush waits for it.
TEST(Convertitore, MoreTextThanItsBufferBetweenTwoFlushes) {
    std::string testo;
    std::u16string atteso;
    while (testo.size() < 3 * console::Convertitore::capienza + 100) {
        testo += "\xC3\xA8 \xE2\x95\x90\xF0\x9F\x98\x80.\n";
        atteso += u"\u00E8 \u2550\xD83D\xDE00.\n";
    }
    std::vector<std::u16string> s = converti({testo});
    EXPECT_EQ(unisci(s), atteso);
    EXPECT_LE(s.size(), 4u);
}

// A flush is one write, its line ends inside it; a flush with nothing new
// writes nothing.
TEST(Convertitore, EachFlushIsOneWrite) {
    Console c;
    console::Convertitore conv(c.scrivi());
    std::ostream out(&conv);
    out << "Vuoi metterti alla prova?\n" << "\n" << "conter\xC3\xA0" << std::flush;
    out << std::flush;
    out << "1) Marcel\n" << std::flush;
    EXPECT_EQ(c.scritture, (std::vector<std::u16string>{u"Vuoi metterti alla prova?\n\nconter\u00E0", u"1) Marcel\n"}));
}

// An 80-column Windows console: a full last column moves the cursor down at
// once, so a row holds 79 characters and a line end.
console::Finestra console_larga() {
    console::Finestra f;
    f.colonne = 80;
    f.utili = console::colonne_utili(80, true);
    return f;
}

// The output filter writing through the converter, as on the Windows console:
// each line ended with std::endl is one write, whole, and the stream stays
// good for the lines after it.
TEST(Convertitore, UnderTheOutputFilterAsOnTheWindowsConsole) {
    Console c;
    console::Convertitore conv(c.scrivi());
    console::Filtro filtro(&conv, console::codifica_utf8(), console_larga);
    std::ostream out(&filtro);
    out << "Vuoi metterti alla prova?" << std::endl;
    out << "risposta che sbaglierai conter" << a << " 0 punti." << std::endl;
    EXPECT_TRUE(out.good());
    EXPECT_EQ(c.scritture, (std::vector<std::u16string>{u"Vuoi metterti alla prova?\n",
                                                        u"risposta che sbaglierai conter\u00E0 0 punti.\n"}));
}

// A console that takes no text makes the flush fail, so the stream knows.
TEST(Convertitore, AFailedWriteFailsTheFlush) {
    Console c;
    c.guasta = true;
    console::Convertitore conv(c.scrivi());
    std::ostream out(&conv);
    out << "testo\n" << std::flush;
    EXPECT_TRUE(out.bad());
}

}  // namespace
