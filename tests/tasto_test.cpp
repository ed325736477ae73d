// The reader of a terminal's bytes, without a terminal: how bytes make a
// key (each terminal's keys, a lone Esc, Alt and Meta, sequences whose bytes
// come slowly, UTF-8 and Latin-1 characters); the terminal's reports to the
// sonda told apart from keys and replies wherever they come, and the cells
// learned from them; stops that come in the middle. The bytes come from a
// timetable of arrivals, read against a clock of its own.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/tasto.h"
#include "tests/orario.h"

namespace {

using aiuti::adesso;
using aiuti::Arrivo;
using aiuti::fermata;
using aiuti::ora;
using aiuti::Orario;
using aiuti::poi;
using aiuti::subito;
using console::Celle;
using console::Esito;
using console::Lettore;
using console::Rapporto;

// ===========================================================================
// Keys
// ===========================================================================

// One key taken from `s`, no report owed; what is left is what the reader
// read ahead and what it left unread.
std::string resto_dopo_un_tasto(Orario& s, bool utf8) {
    Lettore l(utf8, adesso);
    l.prendi_tasto(s);
    return l.avanti() + s.resto();
}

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
        {"the lowest final byte, @", subito("\x1b[2@" "1"), true, "1"},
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
        {"the last control byte inside a sequence", subito("\x1b[1\x1f" "2"), true, "2"},
        {"NUL inside a sequence", subito(std::string("\x1b[1\0" "2", 5)), true, "2"},
        {"NUL after ESC O", subito(std::string("\x1bO\0" "2", 4)), true, "2"},
        {"NUL, as Ctrl-Space sends it", subito(std::string("\0" "2", 2)), true, "2"},
        {"a terminal's reply with a private parameter", subito("\x1b[?1;2c" "1\n"), true, "1\n"},
        {"Esc inside a sequence begins the next", subito("\x1b[\x1b[A"), true, "\x1b[A"},
        {"Esc after ESC O begins the next", subito("\x1bO\x1b"), true, "\x1b"},
        {"Esc after ESC [ [ begins the next", subito("\x1b[[\x1b" "1"), true, "\x1b" "1"},
        {"Esc after a lead byte begins the next", subito("\xC3\x1b[A"), true, "\x1b[A"},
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
        EXPECT_EQ(resto_dopo_un_tasto(s, c.utf8), c.resto);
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
        EXPECT_EQ(resto_dopo_un_tasto(carattere, true), p.resto_utf8);
        Orario freccia({{0x1b, 0}, {'[', p.ms}, {'A', p.ms}, {'1', 0}, {'\n', 0}});
        EXPECT_EQ(resto_dopo_un_tasto(freccia, true), p.resto_csi);
    }
}

// An ordinary key returns as soon as it is there: no timed wait at all.
TEST(Tasto, OrdinaryKeysWaitOnNoTimer) {
    for (const char* tasto : {"a", "0", " ", "\r", "\x03", "\x7f"}) {
        SCOPED_TRACE(tasto);
        Orario s(subito(tasto));
        Lettore l(true, adesso);
        EXPECT_EQ(l.prendi_tasto(s), Esito::fatto);
        EXPECT_EQ(s.attese().size(), 1u);
    }
    Orario e_grave(subito("\xE8"));
    Lettore latino(false, adesso);
    EXPECT_EQ(latino.prendi_tasto(e_grave), Esito::fatto);
    EXPECT_EQ(e_grave.attese().size(), 1u);
}

// The key's bytes as taken; nothing at all from a source that closes first.
TEST(Tasto, TheKeysBytes) {
    Orario s(subito("\x1b[15~2"));
    Lettore l(true, adesso);
    std::string tasto;
    ASSERT_EQ(l.prendi_tasto(s, &tasto), Esito::fatto);
    EXPECT_EQ(tasto, "\x1b[15~");
    ASSERT_EQ(l.prendi_tasto(s, &tasto), Esito::fatto);
    EXPECT_EQ(tasto, "2");
    EXPECT_EQ(l.prendi_tasto(s, &tasto), Esito::chiusa);
}

// ===========================================================================
// The sonda's reports
// ===========================================================================

TEST(Rapporto, WhatIsAReport) {
    struct {
        const char* byte;
        console::Esame::Verdetto verdetto;
        int riga, colonna;
        size_t lunghezza;
    } casi[] = {
        {"\x1b[12;3R", console::Esame::si, 12, 3, 7},
        {"\x1b[1;1Rxyz", console::Esame::si, 1, 1, 6},
        {"\x1b[10;20R", console::Esame::si, 10, 20, 8},
        {"\x1b[99999;99999R", console::Esame::si, 99999, 99999, 14},
        {"\x1b", console::Esame::forse, 0, 0, 0},
        {"\x1b[", console::Esame::forse, 0, 0, 0},
        {"\x1b[12", console::Esame::forse, 0, 0, 0},
        {"\x1b[12;", console::Esame::forse, 0, 0, 0},
        {"\x1b[12;3", console::Esame::forse, 0, 0, 0},
        {"\x1b[A", console::Esame::no, 0, 0, 0},              // an arrow
        {"\x1b[1;5A", console::Esame::no, 0, 0, 0},           // Ctrl+Up
        {"\x1b[15~", console::Esame::no, 0, 0, 0},            // F5
        {"\x1b[;3R", console::Esame::no, 0, 0, 0},            // no row
        {"\x1b[12;R", console::Esame::no, 0, 0, 0},           // no column
        {"\x1b[123456;1R", console::Esame::no, 0, 0, 0},      // more digits than any terminal
        {"\x1bO", console::Esame::no, 0, 0, 0},
        {"x", console::Esame::no, 0, 0, 0},
        {"", console::Esame::no, 0, 0, 0},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.byte);
        const console::Esame es = console::esamina(c.byte);
        EXPECT_EQ(es.verdetto, c.verdetto);
        if (c.verdetto != console::Esame::si) continue;
        EXPECT_EQ(es.r.fila, c.riga);
        EXPECT_EQ(es.r.colonna, c.colonna);
        EXPECT_EQ(es.r.byte.size(), c.lunghezza);
        EXPECT_EQ(es.r.byte, std::string(c.byte).substr(0, c.lunghezza));
    }
    // Only the bytes given are read: a whole report cut short at any length
    // is only the beginning of one, whatever bytes follow the cut.
    const std::string_view intero = "\x1b[12;34R";
    for (size_t n = 1; n < intero.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(console::esamina(intero.substr(0, n)).verdetto, console::Esame::forse);
    }
}

// The sonda starts at column 1: ║ moves the cursor to column 2 or 3, à one
// or two further, on the same row.
TEST(Rapporto, CellsFromTheTwoReports) {
    struct {
        const char* nome;
        std::vector<Rapporto> rapporti;
        bool imparate;
        Celle celle;
    } casi[] = {
        {"both one cell", {{5, 2, ""}, {5, 3, ""}}, true, {1, 1}},
        {"both two cells", {{5, 3, ""}, {5, 5, ""}}, true, {2, 2}},
        {"the box two, the letter one", {{5, 3, ""}, {5, 4, ""}}, true, {2, 1}},
        {"the box one, the letter two", {{5, 2, ""}, {5, 4, ""}}, true, {1, 2}},
        {"one report", {{5, 2, ""}}, false, {}},
        {"none", {}, false, {}},
        {"three reports", {{5, 2, ""}, {5, 3, ""}, {5, 4, ""}}, false, {}},
        {"not moved", {{5, 1, ""}, {5, 2, ""}}, false, {}},
        {"three cells", {{5, 4, ""}, {5, 5, ""}}, false, {}},
        {"the letter on the next row", {{5, 3, ""}, {6, 2, ""}}, false, {}},
        {"columns that fit, on two rows", {{5, 3, ""}, {6, 4, ""}}, false, {}},
        {"backwards", {{5, 3, ""}, {5, 2, ""}}, false, {}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        Celle celle{7, 7};
        EXPECT_EQ(console::celle_dai_rapporti(c.rapporti, celle), c.imparate);
        const Celle attese = c.imparate ? c.celle : Celle{7, 7};
        EXPECT_EQ(celle.riquadro, attese.riquadro);
        EXPECT_EQ(celle.lettere, attese.lettere);
    }
}

const std::string rapporti = "\x1b[12;3R\x1b[12;5R";

// The first key wait: the key taken while the sonda's two reports are owed,
// then the reports still owed waited for up to 250 ms after the sonda. The
// key is whatever the player typed, whole, never a report, whatever came
// before it, inside its pause or after it; reports that came in time are
// taken wherever they came; what was typed after the key is kept, read
// ahead, for whoever reads next; what comes after 250 ms stays unread.
TEST(Lettore, TheKeyAndTheReports) {
    struct {
        const char* nome;
        std::vector<Arrivo> arrivi;
        std::string tasto;      // the key taken
        size_t presi;           // reports taken
        std::string avanti;     // read and kept for the next reader
        std::string non_letti;  // left on the terminal
        long long fine_ms;      // when the wait ends
    } casi[] = {
        {"reports, then the key", poi(subito(rapporti, 1), subito("x", 500)), "x", 2, "", "", 501},
        {"the key, then the reports", poi(subito("x"), subito(rapporti, 20)), "x", 2, "", "", 20},
        {"the key and a reply, then the reports", poi(subito("x1\n"), subito(rapporti, 20)), "x", 2, "1\n", "", 20},
        {"the key, then reports too late", poi(subito("x"), subito(rapporti, 300)), "x", 0, "", rapporti, 250},
        {"one in time, one too late",
         poi(subito("x"), poi(subito("\x1b[12;3R", 100), subito("\x1b[12;5R", 200))), "x", 1, "", "\x1b[12;5R",
         250},
        {"never", subito("x" "2\n"), "x", 0, "2\n", "", 250},
        {"the key after 250 ms, no reports", subito("x", 400), "x", 0, "", "", 400},
        {"an arrow as the key, among the reports",
         poi(subito("\x1b[12;3R"), poi(subito("\x1b[A"), subito("\x1b[12;5R"))), "\x1b[A", 2, "", "", 0},
        {"Alt+x as the key", poi(subito("\x1bx"), subito(rapporti, 10)), "\x1bx", 2, "", "", 10},
        {"a lone Esc, the reports past its pause", poi(subito("\x1b"), subito(rapporti, 230)), "\x1b", 2, "", "",
         230},
        {"a lone Esc, then a reply", poi(subito("\x1b"), subito("1\n", 210)), "\x1b", 0, "1\n", "", 250},
        {"a report inside a key", poi(subito("\xC3"), poi(subito(rapporti), subito("\xA8" "0\n"))), "\xC3\xA8", 2,
         "", "0\n", 0},
        // The pause a key's next byte is waited for counts from the byte
        // before it, a report taken meanwhile or not: the 0 comes 250 ms
        // after the lead byte, too late for the key.
        {"a report amid a key's pause", poi(subito("\xC3"), poi(subito("\x1b[12;3R", 100), subito("0", 150))),
         "\xC3", 1, "0", "", 250},
        {"a report that ends after the key's pause",
         poi(subito("\xC3"), poi(subito("\x1b", 150), poi(subito("[12;3R", 100), subito("0", 1)))), "\xC3", 1, "",
         "0", 250},
        {"the key and a NUL", poi(subito(std::string("x\0", 2)), subito(rapporti, 20)), "x", 2,
         std::string(1, '\0'), "", 20},
        {"Esc and NUL typed ahead", poi(subito(std::string("x\x1b\0", 3)), subito(rapporti, 20)), "x", 2,
         std::string("\x1b\0", 2), "", 20},
        {"two arrows typed ahead", poi(subito("x\x1b[A\x1b[B"), subito(rapporti, 20)), "x", 2, "\x1b[A\x1b[B", "",
         20},
        {"a lone Esc typed ahead", poi(subito("x\x1b"), subito(rapporti, 230)), "x", 2, "\x1b", "", 230},
        {"an unfinished sequence typed ahead", poi(subito("x\x1b[1"), subito(rapporti, 230)), "x", 2, "\x1b[1", "",
         230},
        {"a byte and the reports at the last millisecond",
         poi(subito("x"), poi(subito("y", 249), subito(rapporti))), "x", 2, "y", "", 249},
        // Keys typed before the sonda went out, as while the shell that
        // started the program slept, and the reports right after them.
        {"a lone Esc typed before the reports", subito("\x1b" + rapporti), "\x1b", 2, "", "", 200},
        {"Esc [ typed before the reports", subito("\x1b[" + rapporti), "\x1b[", 2, "", "", 200},
        {"Esc, the reports inside its pause", poi(subito("\x1b"), subito(rapporti, 100)), "\x1b", 2, "", "", 200},
        {"Alt+[, the reports split over reads",
         poi(subito("\x1b["), poi(subito("\x1b[1", 50), poi(subito("2;3R\x1b[12;", 50), subito("5R", 50)))),
         "\x1b[", 2, "", "", 200},
        {"Esc, the reports split inside its pause",
         poi(subito("\x1b"), poi(subito("\x1b[12;3R\x1b", 10), subito("[12;5R", 50))), "\x1b", 2, "", "", 200},
        {"an arrow typed before the reports", subito("\x1b[A" + rapporti), "\x1b[A", 2, "", "", 0},
        {"Esc [ and an arrow, no report coming", subito("\x1b[\x1b[A"), "\x1b[", 0, "\x1b[A", "", 250},
        // A report whose rest comes later than a key's pause, as over a
        // slow link: its beginning, from ESC [ and a digit on, is no key's
        // and stays read ahead for its rest.
        {"Esc, the second report's rest after the pause",
         poi(subito("\x1b"), poi(subito("\x1b[12;3R\x1b[1", 10), subito("2;5R", 500))), "\x1b", 1, "\x1b[1", "2;5R",
         250},
        {"Esc, then the second report's ESC alone in the pause",
         poi(subito("\x1b"), poi(subito("\x1b[12;3R\x1b", 10), subito("[12;5R", 500))), "\x1b", 1, "\x1b", "[12;5R",
         250},
        {"Esc, then the first report's ESC alone in the pause",
         poi(subito("\x1b"), poi(subito("\x1b", 10), subito(rapporti.substr(1), 500))), "\x1b", 0, "\x1b",
         rapporti.substr(1), 250},
        {"a report's rest after the pause, then the key",
         poi(subito("\x1b[12;3R\x1b[1"), poi(subito("2;5R", 300), subito("x", 700))), "x", 2, "", "", 1000},
        {"Alt+[, the reports after its pause", poi(subito("\x1b["), subito(rapporti, 230)), "\x1b[", 2, "", "", 230},
        {"a report's beginning, then a lone Esc after the pause",
         poi(subito("\x1b[12;"), poi(subito("\x1b", 300), subito("x", 700))), "\x1b", 0, "\x1b[12;", "x", 500},
        {"Esc, then ESC [ 1 and a NUL in its pause",
         poi(subito("\x1b"), poi(subito(std::string("\x1b[1\0", 4), 10), subito(rapporti, 10))),
         std::string("\x1b\x1b[1\0", 5), 2, "", "", 20},
        {"a report cut short, then bytes that end no report",
         poi(subito("\x1b[12;3"), subito("1\n", 210)), "\n", 0, "\x1b[12;31", "", 250},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        Orario t(c.arrivi);
        Lettore l(true, adesso);
        l.aggiungi_dovuti(2);
        std::string tasto;
        ASSERT_EQ(l.prendi_tasto(t, &tasto), Esito::fatto);
        EXPECT_EQ(tasto, c.tasto);
        EXPECT_EQ(l.aspetta_rapporti(t, 250), Esito::fatto);
        EXPECT_EQ(l.rapporti().size(), c.presi);
        EXPECT_EQ(l.dovuti(), 2 - static_cast<int>(c.presi));
        EXPECT_EQ(l.avanti(), c.avanti);
        EXPECT_EQ(t.resto(), c.non_letti);
        EXPECT_EQ(ora, c.fine_ms);
    }
}

// The wait for the reports ends at its limit, to the millisecond: what has
// come by then is read, a report whose last byte comes at the limit taken
// with it; what comes a millisecond later stays on the terminal, and the
// clock stops at the limit, not past it.
TEST(Lettore, TheReportWaitEndsAtItsLimit) {
    const long long limite = console::rapporti_ms;
    const int a_limite = static_cast<int>(limite);
    struct {
        const char* nome;
        std::vector<Arrivo> arrivi;
        size_t presi;
        std::string avanti;
        std::string non_letti;
    } casi[] = {
        {"both at the limit", subito(rapporti, a_limite), 2, "", ""},
        {"both a millisecond after it", subito(rapporti, a_limite + 1), 0, "", rapporti},
        {"one at the limit, one a millisecond after it",
         poi(subito("\x1b[12;3R", a_limite), subito("\x1b[12;5R", 1)), 1, "", "\x1b[12;5R"},
        {"the last byte at the limit", poi(subito("\x1b[12;3", a_limite - 5), subito("R", 5)), 1, "", ""},
        {"the last byte a millisecond after it", poi(subito("\x1b[12;3", a_limite - 5), subito("R", 6)), 0,
         "\x1b[12;3", "R"},
        {"nothing comes", {}, 0, "", ""},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        Orario t(c.arrivi);
        Lettore l(true, adesso);
        l.aggiungi_dovuti(2);
        EXPECT_EQ(l.aspetta_rapporti(t, limite), Esito::fatto);
        EXPECT_EQ(l.rapporti().size(), c.presi);
        EXPECT_EQ(l.avanti(), c.avanti);
        EXPECT_EQ(t.resto(), c.non_letti);
        EXPECT_EQ(ora, limite);
    }
}

// The reports are read as they came: row and column of each, and its bytes,
// in order; the cells come from them.
TEST(Lettore, ReportsReadAsTheyCame) {
    Orario t(poi(subito("x"), subito("\x1b[7;3R\x1b[7;05R", 5)));
    Lettore l(true, adesso);
    l.aggiungi_dovuti(2);
    ASSERT_EQ(l.prendi_tasto(t), Esito::fatto);
    l.aspetta_rapporti(t, 250);
    ASSERT_EQ(l.rapporti().size(), 2u);
    EXPECT_EQ(l.rapporti()[0].fila, 7);
    EXPECT_EQ(l.rapporti()[0].colonna, 3);
    EXPECT_EQ(l.rapporti()[0].byte, "\x1b[7;3R");
    EXPECT_EQ(l.rapporti()[1].colonna, 5);
    EXPECT_EQ(l.rapporti()[1].byte, "\x1b[7;05R");
    Celle celle;
    ASSERT_TRUE(console::celle_dai_rapporti(l.rapporti(), celle));
    EXPECT_EQ(celle.riquadro, 2);
    EXPECT_EQ(celle.lettere, 2);
}

// A later key wait, with reports still owed from the first one: they are
// taken out wherever they come, and the key is the one that follows. With
// none owed, ESC [ and what follows are a key, Shift+F3's among them.
TEST(Lettore, LateReportsAreNoKey) {
    Orario t(poi(subito(rapporti), subito(" 1", 1000)));
    Lettore l(true, adesso);
    l.aggiungi_dovuti(2);
    std::string tasto;
    ASSERT_EQ(l.prendi_tasto(t, &tasto), Esito::fatto);
    EXPECT_EQ(tasto, " ");
    EXPECT_EQ(l.dovuti(), 0);
    EXPECT_EQ(l.avanti() + t.resto(), "1");
    // With none owed, a key of a report's shape is passed over all the same.
    Orario senza(subito("\x1b[12;3R" "1"));
    Lettore nessuno(true, adesso);
    ASSERT_EQ(nessuno.prendi_tasto(senza, &tasto), Esito::fatto);
    EXPECT_EQ(tasto, "1");
}

// The keys of a reply line up to its Enter, as the line's editor is given
// them: the reports owed are taken out wherever they come, a key of a
// report's shape is none, owed or not, and every other byte is a key's.
TEST(Lettore, ReportsAmongTheKeysOfALine) {
    struct {
        const char* nome;
        std::vector<Arrivo> digitato;
        int dovuti;
        std::vector<std::string> tasti;
        int ancora;  // reports still owed
    } casi[] = {
        {"before the reply", subito(rapporti + "2\n"), 2, {"2", "\n"}, 0},
        {"amid the reply", subito("1\x1b[12;3R" "2\n"), 2, {"1", "2", "\n"}, 1},
        {"after the reply", subito("2" + rapporti + "\n"), 2, {"2", "\n"}, 0},
        {"only one owed", subito(rapporti + "2\n"), 1, {"2", "\n"}, 0},
        {"none owed", subito("\x1b[12;3R" "2\n"), 0, {"2", "\n"}, 0},
        {"Shift+F3 of xterm, none owed", subito("2\x1b[1;2R\n"), 0, {"2", "\n"}, 0},
        {"nothing else", subito("\x1b[12;3R\n"), 2, {"\n"}, 1},
        {"an arrow while owed", subito("\x1b[A" "3\n"), 2, {"\x1b[A", "3", "\n"}, 2},
        {"an arrow, then a report", subito("\x1b[A\x1b[12;3R" "3\n"), 2, {"\x1b[A", "3", "\n"}, 1},
        {"an arrow once none is owed", subito("\x1b[12;3R\x1b[A" "3\n"), 1, {"\x1b[A", "3", "\n"}, 0},
        {"a report whose ESC came alone", poi(subito("\x1b"), subito("[12;3R" "2\n", 300)), 2, {"\x1b", "2", "\n"},
         1},
        {"a [ after a lone Esc that begins no report", poi(subito("\x1b"), subito("[1x\n", 300)), 2,
         {"\x1b", "[", "1", "x", "\n"}, 2},
        {"a report but for its ESC, none owed", subito("[12;5R" "2\n"), 0, {"[", "1", "2", ";", "5", "R", "2", "\n"},
         0},
        {"a NUL is a key", subito(std::string("2\0" "3\n", 4)), 2, {"2", std::string(1, '\0'), "3", "\n"}, 2},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        Orario t(poi(c.digitato, subito("9\n", 1000)));
        Lettore l(true, adesso);
        l.aggiungi_dovuti(c.dovuti);
        std::vector<std::string> tasti;
        for (std::string tasto; tasto != "\n" && tasti.size() < 20;) {
            ASSERT_EQ(l.prendi_tasto(t, &tasto), Esito::fatto);
            tasti.push_back(tasto);
        }
        EXPECT_EQ(tasti, c.tasti);
        EXPECT_EQ(l.dovuti(), c.ancora);
        EXPECT_EQ(l.avanti() + t.resto(), "9\n") << "read past the line";
    }
}

// A report is bytes that came one after the other: where one report came
// inside the beginning of another, what is left around it, though it reads
// as a report once the inner one is out, is none.
TEST(Lettore, AReportIsBytesThatCameTogether) {
    Orario t(subito("x\x1b[12;" "\x1b[12;5R" "5R\n"));
    Lettore l(true, adesso);
    l.aggiungi_dovuti(2);
    ASSERT_EQ(l.prendi_tasto(t), Esito::fatto);
    l.aspetta_rapporti(t, 250);
    ASSERT_EQ(l.rapporti().size(), 1u);
    EXPECT_EQ(l.rapporti()[0].dove, 6u);  // after x and ESC [ 1 2 ;
    // The bytes left around it are a key, of a report's shape: passed over,
    // and no report.
    std::string tasto;
    ASSERT_EQ(l.prendi_tasto(t, &tasto), Esito::fatto);
    EXPECT_EQ(tasto, "\n");
    EXPECT_EQ(l.dovuti(), 1);
    EXPECT_EQ(l.rapporti().size(), 1u);
}

// A stop asked for in the middle of a reading ends it with nothing taken
// but reports; the same reading made again goes on from the bytes read
// ahead, as though the stop had not come.
TEST(Lettore, AStopLeavesTheReadingToBeMadeAgain) {
    {
        SCOPED_TRACE("a key");
        Orario t(poi(subito("\x1b"), poi(fermata(50), subito("[A1", 10))));
        Lettore l(true, adesso);
        std::string tasto = "?";
        EXPECT_EQ(l.prendi_tasto(t, &tasto), Esito::fermata);
        EXPECT_EQ(tasto, "?");
        ASSERT_EQ(l.prendi_tasto(t, &tasto), Esito::fatto);
        EXPECT_EQ(tasto, "\x1b[A");
        EXPECT_EQ(t.resto(), "1");
    }
    {
        SCOPED_TRACE("the reports");
        Orario t(poi(subito("x\x1b[12;3R\x1b[1"), poi(fermata(5), subito("2;5R", 5))));
        Lettore l(true, adesso);
        l.aggiungi_dovuti(2);
        ASSERT_EQ(l.prendi_tasto(t), Esito::fatto);
        EXPECT_EQ(l.aspetta_rapporti(t, 250), Esito::fermata);
        EXPECT_EQ(l.dovuti(), 1);
        EXPECT_EQ(l.aspetta_rapporti(t, 250), Esito::fatto);
        EXPECT_EQ(l.dovuti(), 0);
        EXPECT_EQ(l.avanti(), "");
    }
    {
        SCOPED_TRACE("a key after a report's beginning whose rest is late");
        Orario t(poi(subito("\x1b[12;3R\x1b[1"), poi(fermata(300), poi(subito("2;5R", 300), subito("x", 10)))));
        Lettore l(true, adesso);
        l.aggiungi_dovuti(2);
        std::string tasto = "?";
        EXPECT_EQ(l.prendi_tasto(t, &tasto), Esito::fermata);
        EXPECT_EQ(tasto, "?");
        ASSERT_EQ(l.prendi_tasto(t, &tasto), Esito::fatto);
        EXPECT_EQ(tasto, "x");
        EXPECT_EQ(l.dovuti(), 0);
        EXPECT_EQ(l.avanti() + t.resto(), "");
    }
    {
        SCOPED_TRACE("before any byte");
        Orario t(poi(fermata(), subito("2\n")));
        Lettore l(true, adesso);
        std::string tasto;
        EXPECT_EQ(l.prendi_tasto(t, &tasto), Esito::fermata);
        ASSERT_EQ(l.prendi_tasto(t, &tasto), Esito::fatto);
        EXPECT_EQ(tasto, "2");
    }
}

// What the terminal's Ctrl-Z leaves of a report coming in, whose rest it
// throws away: the beginning of one at the end of the bytes read ahead,
// from ESC [ and a digit on, is thrown away; anything else stays, Esc and
// Alt+[ too, which are the player's keys as much as a report's beginning.
TEST(Lettore, AReportCutShortIsThrownAway) {
    struct {
        const char* nome;
        std::string letti;
        std::string scartati;
        std::string resta;  // read ahead still
    } casi[] = {
        {"its row", "x\x1b[12", "\x1b[12", "x"},
        {"its first digit", "\x1b[1", "\x1b[1", ""},
        {"its ESC alone, or Esc", "1\n\x1b", "", "1\n\x1b"},
        {"its ESC [, or Alt+[", "1\x1b[", "", "1\x1b["},
        {"a whole report is taken, not thrown away", "1\x1b[12;3R", "", "1"},
        {"an arrow stays", "\x1b[A", "", "\x1b[A"},
        {"a report's beginning not at the end stays", "\x1b[12" "3\n", "", "\x1b[123\n"},
        {"no ESC", "1\n", "", "1\n"},
        {"nothing", "", "", ""},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        Orario t(subito(c.letti));
        Lettore l(true, adesso);
        l.aggiungi_dovuti(2);
        l.aspetta_rapporti(t, 0);  // all read ahead, as the stop's wait reads them
        EXPECT_EQ(l.scarta_rapporto_troncato(), c.scartati);
        EXPECT_EQ(l.avanti(), c.resta);
    }
}

// The player's keys among the remains of a report whose rest never comes,
// two owed: each key is what the player typed, when it was typed, and no
// key is lost to those remains.
//  - Keys read ahead by the wait for the reports keep the times they came
//    at: an Esc and a y 230 ms apart are two keys, not Alt+y.
//  - The beginning of a report passed over for a key typed later is no
//    key's ever after: the digit and Enter typed 300 ms on are keys, not
//    its rest, and it becomes no key once the report owed has come.
//  - A stop throws away a report's beginning only where its bytes are the
//    last that came: a key taken from after it ends it, and a digit typed
//    after the stop is kept.
TEST(Lettore, TheKeysAmongARemainOfAReport) {
    {
        SCOPED_TRACE("read ahead by the wait");
        Orario t(poi(subito("x"), poi(subito("\x1b", 10), subito("y", 230))));
        Lettore l(true, adesso);
        l.aggiungi_dovuti(2);
        std::string k;
        ASSERT_EQ(l.prendi_tasto(t, &k), Esito::fatto);
        EXPECT_EQ(k, "x");
        l.aspetta_rapporti(t, console::rapporti_ms);
        ASSERT_EQ(l.prendi_tasto(t, &k), Esito::fatto);
        EXPECT_EQ(k, "\x1b");
        ASSERT_EQ(l.prendi_tasto(t, &k), Esito::fatto);
        EXPECT_EQ(k, "y");
    }
    {
        SCOPED_TRACE("a beginning passed over, then the report owed");
        Orario t(poi(subito("\x1b[1"), poi(subito("x2\r", 300), subito("\x1b[12;3Ry", 300))));
        Lettore l(true, adesso);
        l.aggiungi_dovuti(1);
        std::vector<std::string> tasti;
        for (std::string k; l.prendi_tasto(t, &k) == Esito::fatto;) tasti.push_back(k);
        EXPECT_EQ(tasti, (std::vector<std::string>{"x", "2", "\r", "y"}));
        EXPECT_EQ(l.dovuti(), 0);
    }
    {
        SCOPED_TRACE("a stop after a key past it");
        Orario t(poi(subito("x"), poi(subito("\x1b[1", 10), poi(subito("y", 290), poi(fermata(100), subito("2", 100))))));
        Lettore l(true, adesso);
        l.aggiungi_dovuti(2);
        std::string k;
        ASSERT_EQ(l.prendi_tasto(t, &k), Esito::fatto);
        l.aspetta_rapporti(t, console::rapporti_ms);
        ASSERT_EQ(l.prendi_tasto(t, &k), Esito::fatto);
        EXPECT_EQ(k, "y");
        EXPECT_EQ(l.prendi_tasto(t, &k), Esito::fermata);
        l.aspetta_rapporti(t, ora + console::sonda_ms);
        EXPECT_EQ(l.scarta_rapporto_troncato(), "");
        ASSERT_EQ(l.prendi_tasto(t, &k), Esito::fatto);
        EXPECT_EQ(k, "2");
    }
}

}  // namespace
