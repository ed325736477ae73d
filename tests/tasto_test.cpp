// How bytes make a key: each terminal's keys, a lone Esc, Alt and Meta,
// sequences whose bytes come slowly, UTF-8 and Latin-1 characters. The bytes
// come from a timetable of arrivals, read against a clock of its own.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/tasto.h"
#include "tests/orario.h"

namespace {

using aiuti::Arrivo;
using aiuti::Orario;
using aiuti::subito;

struct Caso {
    const char* nome;
    std::vector<Arrivo> arrivi;
    bool utf8;
    const char* resto;  // what is left for whoever reads next: all but the key
};

TEST(Tasto, EachKeyTakenWhole) {
    const std::string csi_lungo = "\x1b[" + std::string(40, '1');
    const Caso casi[] = {
        {"letter", subito("a1\n"), true, "1\n"},
        {"Ctrl-S", subito("\x13"), true, ""},
        {"Enter", subito("\r"), true, ""},
        {"lone Esc", subito("\x1b"), true, ""},
        {"Esc, then a reply typed later", {{0x1b, 0}, {'1', 300}, {'\n', 0}}, true, "1\n"},
        {"arrow, CSI", subito("\x1b[A1\n"), true, "1\n"},
        {"arrow, SS3", subito("\x1bOA1\n"), true, "1\n"},
        {"F1, SS3", subito("\x1bOP"), true, ""},
        {"ESC O, then a pause", {{0x1b, 0}, {'O', 0}, {'P', 300}, {'1', 0}}, true, "P1"},
        {"F5, xterm", subito("\x1b[15~2\n"), true, "2\n"},
        {"Ctrl+Right, xterm", subito("\x1b[1;5C"), true, ""},
        {"intermediate byte", subito("\x1b[2 q"), true, ""},
        {"F1, Linux console", subito("\x1b[[A3\n"), true, "3\n"},
        {"F5, Linux console", subito("\x1b[[E"), true, ""},
        {"ESC [ [, then a pause", {{0x1b, 0}, {'[', 0}, {'[', 0}, {'A', 300}, {'1', 0}}, true, "A1"},
        {"Alt+Up, rxvt", subito("\x1b\x1b[A1\n"), true, "1\n"},
        {"Meta+F1, SS3", subito("\x1b\x1bOP"), true, ""},
        {"Alt+x", subito("\x1bx1\n"), true, "1\n"},
        {"Esc twice", subito("\x1b\x1b"), true, ""},
        {"Alt+Esc after Meta", subito("\x1b\x1b\x1b" "1"), true, "1"},
        {"Alt+e grave, UTF-8", subito("\x1b\xC3\xA8" "1"), true, "1"},
        {"arrow over a slow link", {{0x1b, 0}, {'[', 120}, {'A', 150}, {'1', 0}}, true, "1"},
        {"F5 over a slow link", {{0x1b, 0}, {'[', 190}, {'1', 190}, {'5', 190}, {'~', 190}}, true, ""},
        {"sequence cut by a pause", {{0x1b, 0}, {'[', 0}, {'1', 0}, {'5', 250}, {'~', 0}}, true, "5~"},
        {"control byte inside a sequence", subito("\x1b[1\n2"), true, "2"},
        {"overlong sequence", subito(csi_lungo), true, "\x31\x31\x31\x31\x31\x31\x31\x31"},
        {"e grave, UTF-8", subito("\xC3\xA8" "3\n"), true, "3\n"},
        {"U+07D0, the last of two bytes", subito("\xDF\x90" "1\n"), true, "1\n"},
        {"C1 leads no character", subito("\xC1" "1\n"), true, "1\n"},
        {"pound sign, from C2, the lowest lead of two", subito("\xC2\xA3" "1\n"), true, "1\n"},
        {"U+0905, from E0, the lowest lead of three", subito("\xE0\xA4\x85" "1\n"), true, "1\n"},
        {"U+FFFD, from EF, the highest lead of three", subito("\xEF\xBF\xBD" "1\n"), true, "1\n"},
        {"U+10000, from F0, the lowest lead of four", subito("\xF0\x90\x80\x80" "1\n"), true, "1\n"},
        {"U+10FFFF, from F4, the highest lead of four", subito("\xF4\x8F\xBF\xBF" "1\n"), true, "1\n"},
        {"F5 leads no character", subito("\xF5" "1\n"), true, "1\n"},
        {"box line, UTF-8", subito("\xE2\x95\x90"), true, ""},
        {"DEL is no continuation byte", subito("\xE2\x7F" "1\n"), true, "1\n"},
        {"NUL is no continuation byte", subito(std::string("\xE2\0" "1\n", 4)), true, "1\n"},
        {"lead byte, then a pause", {{0xE2, 0}, {'1', 300}, {'\n', 0}}, true, "1\n"},
        {"four bytes, UTF-8", subito("\xF0\x9F\x98\x80" "1"), true, "1"},
        {"UTF-8 over a slow link", {{0xE2, 0}, {0x95, 150}, {0x90, 150}}, true, ""},
        {"Latin-1 byte under UTF-8 ends at the next byte", subito("\xE8" "3\n"), true, "\n"},
        {"lone continuation byte, UTF-8", subito("\xA8" "1"), true, "1"},
        {"e grave, Latin-1", subito("\xE8" "3\n"), false, "3\n"},
        {"UTF-8 bytes on a Latin-1 terminal", subito("\xC3\xA8"), false, "\xA8"},
        {"nothing before the end", {}, true, ""},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        Orario s(c.arrivi);
        console::prendi_tasto(s, c.utf8);
        EXPECT_EQ(s.resto(), c.resto);
        ASSERT_FALSE(s.attese().empty());
        EXPECT_LT(s.attese().front(), 0) << "the first byte is waited for without a time limit";
        for (size_t i = 1; i < s.attese().size(); ++i) EXPECT_EQ(s.attese()[i], console::resto_ms);
    }
}

// Up to 200 ms between the bytes of a key, however many there are: a byte
// that comes 200 ms after the one before is part of the key, one that comes
// 201 ms after is not, and is left with what follows it.
TEST(Tasto, TwoHundredMillisecondsBetweenBytes) {
    struct Pausa {
        int ms;
        const char* resto_utf8;  // after E2, 95 and 90 with the pause before each continuation byte
        const char* resto_csi;   // after ESC, [ and A, the same way
    };
    const Pausa pause[] = {
        {199, "1\n", "1\n"},
        {200, "1\n", "1\n"},
        {201, "\x95\x90" "1\n", "[A1\n"},
    };
    for (const Pausa& p : pause) {
        SCOPED_TRACE(p.ms);
        Orario carattere({{0xE2, 0}, {0x95, p.ms}, {0x90, p.ms}, {'1', 0}, {'\n', 0}});
        console::prendi_tasto(carattere, true);
        EXPECT_EQ(carattere.resto(), p.resto_utf8);
        Orario freccia({{0x1b, 0}, {'[', p.ms}, {'A', p.ms}, {'1', 0}, {'\n', 0}});
        console::prendi_tasto(freccia, true);
        EXPECT_EQ(freccia.resto(), p.resto_csi);
    }
}

// An ordinary key returns as soon as it is there: no timed wait at all.
TEST(Tasto, OrdinaryKeysWaitOnNoTimer) {
    for (const char* tasto : {"a", "0", " ", "\r", "\x03", "\x7f"}) {
        SCOPED_TRACE(tasto);
        Orario s(subito(tasto));
        console::prendi_tasto(s, true);
        EXPECT_EQ(s.attese().size(), 1u);
    }
    Orario e_grave(subito("\xE8"));
    console::prendi_tasto(e_grave, false);
    EXPECT_EQ(e_grave.attese().size(), 1u);
}

}  // namespace
