// Learning how many cells a terminal draws the nine in: its position
// reports read out of its input, told apart from keys, taken out of
// replies, with a clock of the test's own.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/celle.h"
#include "console/tasto.h"
#include "tests/orario.h"

namespace {

using console::Celle;
using console::Rapporto;

TEST(Celle, WhatIsAReport) {
    struct {
        const char* byte;
        console::Esame::Esito esito;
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
        EXPECT_EQ(es.esito, c.esito);
        if (c.esito != console::Esame::si) continue;
        EXPECT_EQ(es.r.riga, c.riga);
        EXPECT_EQ(es.r.colonna, c.colonna);
        EXPECT_EQ(es.lunghezza, c.lunghezza);
    }
    // Only the bytes given are read: a whole report cut short at any length
    // is only the beginning of one, whatever bytes follow the cut.
    const std::string_view intero = "\x1b[12;34R";
    for (size_t n = 1; n < intero.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(console::esamina(intero.substr(0, n)).esito, console::Esame::forse);
    }
}

// The question starts at column 1: ║ moves the cursor to column 2 or 3, à
// one or two further, on the same row.
TEST(Celle, LearnedFromTheTwoReports) {
    struct {
        const char* nome;
        std::vector<Rapporto> rapporti;
        bool imparate;
        Celle celle;
    } casi[] = {
        {"both one cell", {{5, 2}, {5, 3}}, true, {1, 1}},
        {"both two cells", {{5, 3}, {5, 5}}, true, {2, 2}},
        {"the box two, the letter one", {{5, 3}, {5, 4}}, true, {2, 1}},
        {"the box one, the letter two", {{5, 2}, {5, 4}}, true, {1, 2}},
        {"one report", {{5, 2}}, false, {}},
        {"none", {}, false, {}},
        {"three reports", {{5, 2}, {5, 3}, {5, 4}}, false, {}},
        {"not moved", {{5, 1}, {5, 2}}, false, {}},
        {"three cells", {{5, 4}, {5, 5}}, false, {}},
        {"the letter on the next row", {{5, 3}, {6, 2}}, false, {}},
        {"columns that fit, on two rows", {{5, 3}, {6, 4}}, false, {}},
        {"backwards", {{5, 3}, {5, 2}}, false, {}},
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

TEST(Celle, LateReportsTakenOutOfAReply) {
    struct {
        const char* nome;
        std::string riga;
        int attesi;
        std::string resta;
        int ancora;  // reports still awaited
    } casi[] = {
        {"before the reply", "\x1b[12;3R\x1b[12;5R" "2\n", 2, "2\n", 0},
        {"amid the reply", "1\x1b[12;3R" "2\n", 2, "12\n", 1},
        {"only one awaited", "\x1b[12;3R\x1b[12;5R" "2\n", 1, "\x1b[12;5R" "2\n", 0},
        {"none awaited", "\x1b[12;3R" "2\n", 0, "\x1b[12;3R" "2\n", 0},
        {"an arrow is left", "\x1b[A\x1b[12;3R" "3\n", 2, "\x1b[A" "3\n", 1},
        {"a report cut short is left", "\x1b[12;3" "3\n", 1, "\x1b[12;3" "3\n", 1},
        {"nothing else", "\x1b[12;3R\n", 2, "\n", 1},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        std::string riga = c.riga;
        int attesi = c.attesi;
        console::togli_rapporti(riga, attesi);
        EXPECT_EQ(riga, c.resta);
        EXPECT_EQ(attesi, c.ancora);
    }
}

// ===========================================================================
// The terminal's bytes through the sieve
// ===========================================================================

using aiuti::adesso;
using aiuti::Arrivo;
using aiuti::ora;
using aiuti::Orario;
using aiuti::poi;
using aiuti::subito;

const std::string rapporti = "\x1b[12;3R\x1b[12;5R";

// The first key wait: the key taken through the sieve, then the reports
// still awaited waited for up to 250 ms after the question. The key is
// whatever the player typed, never a report; reports that came in time are
// taken; what was typed after the key is kept for whoever reads next, and
// what comes after 250 ms stays unread.
TEST(Setaccio, TheKeyAndTheReports) {
    struct {
        const char* nome;
        std::vector<Arrivo> arrivi;
        size_t presi;           // reports taken
        std::string avanzi;     // read and kept for the next reader
        std::string non_letti;  // left on the terminal
        long long fine_ms;      // when the wait ends
    } casi[] = {
        {"reports, then the key", poi(subito(rapporti, 1), subito("x", 500)), 2, "", "", 501},
        {"the key, then the reports", poi(subito("x"), subito(rapporti, 20)), 2, "", "", 20},
        {"the key and a reply, then the reports", poi(subito("x1\n"), subito(rapporti, 20)), 2, "1\n", "", 20},
        {"the key, then reports too late", poi(subito("x"), subito(rapporti, 300)), 0, "", rapporti, 250},
        {"one in time, one too late",
         poi(subito("x"), poi(subito("\x1b[12;3R", 100), subito("\x1b[12;5R", 200))), 1, "", "\x1b[12;5R", 250},
        {"never", subito("x" "2\n"), 0, "2\n", "", 250},
        {"the key after 250 ms, no reports", subito("x", 400), 0, "", "", 400},
        {"an arrow as the key, among the reports",
         poi(subito("\x1b[12;3R"), poi(subito("\x1b[A"), subito("\x1b[12;5R"))), 2, "", "", 0},
        {"Alt+x as the key", poi(subito("\x1bx"), subito(rapporti, 10)), 2, "", "", 10},
        {"a lone Esc as the key", poi(subito("\x1b"), subito(rapporti, 230)), 2, "", "", 230},
        {"a lone Esc, then a reply", poi(subito("\x1b"), subito("1\n", 210)), 0, "1\n", "", 250},
        {"a report cut short is a key", poi(subito("\x1b[12;3"), subito("1\n", 210)), 0, "1\n", "", 250},
        {"a report inside a key", poi(subito("\xC3"), poi(subito(rapporti), subito("\xA8" "0\n"))), 2, "", "0\n",
         0},
        // The pause a key's next byte is waited for counts from the byte
        // before it, a report taken meanwhile or not: the 0 comes 250 ms
        // after the lead byte, too late for the key.
        {"a report amid a key's pause", poi(subito("\xC3"), poi(subito("\x1b[12;3R", 100), subito("0", 150))), 1,
         "0", "", 250},
        {"a report that ends after the key's pause",
         poi(subito("\xC3"), poi(subito("\x1b", 150), poi(subito("[12;3R", 100), subito("0", 1)))), 1, "", "0", 250},
        {"the key and a NUL", poi(subito(std::string("x\0", 2)), subito(rapporti, 20)), 2, std::string(1, '\0'), "",
         20},
        {"Esc and NUL typed ahead", poi(subito(std::string("x\x1b\0", 3)), subito(rapporti, 20)), 2,
         std::string("\x1b\0", 2), "", 20},
        {"two arrows typed ahead", poi(subito("x\x1b[A\x1b[B"), subito(rapporti, 20)), 2, "\x1b[A\x1b[B", "", 20},
        {"a lone Esc typed ahead", poi(subito("x\x1b"), subito(rapporti, 230)), 2, "\x1b", "", 230},
        {"an unfinished sequence typed ahead", poi(subito("x\x1b[1"), subito(rapporti, 230)), 2, "\x1b[1", "", 230},
        {"a byte and the reports at the last millisecond", poi(subito("x"), poi(subito("y", 249), subito(rapporti))),
         2, "y", "", 249},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        Orario t(c.arrivi);
        console::Setaccio s(t, 2, adesso);
        console::prendi_tasto(s, true);
        s.completa(250);
        EXPECT_EQ(s.rapporti().size(), c.presi);
        EXPECT_EQ(s.attesi(), 2 - static_cast<int>(c.presi));
        EXPECT_EQ(s.avanzi(), c.avanzi);
        EXPECT_EQ(t.resto(), c.non_letti);
        EXPECT_EQ(ora, c.fine_ms);
    }
}

// What the sieve read ahead after an ESC and did not pass on yet: the bytes
// as they came, NUL too, and no pause.
TEST(Setaccio, WhatWasReadAheadIsKept) {
    struct {
        const char* nome;
        std::vector<Arrivo> arrivi;
        std::string avanzi;
    } casi[] = {
        {"an arrow", subito("\x1b[A"), "[A"},
        {"a NUL", subito(std::string("\x1b\0", 2)), std::string(1, '\0')},
        {"a pause", subito("\x1b"), ""},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        Orario t(c.arrivi);
        console::Setaccio s(t, 2, adesso);
        EXPECT_EQ(s.byte(-1), 0x1b);
        EXPECT_EQ(s.avanzi(), c.avanzi);
    }
}

// The reports are read as they came: row and column of each, in order.
TEST(Setaccio, ReportsReadAsTheyCame) {
    Orario t(poi(subito("x"), subito("\x1b[7;3R\x1b[7;5R", 5)));
    console::Setaccio s(t, 2, adesso);
    console::prendi_tasto(s, true);
    s.completa(250);
    ASSERT_EQ(s.rapporti().size(), 2u);
    EXPECT_EQ(s.rapporti()[0].riga, 7);
    EXPECT_EQ(s.rapporti()[0].colonna, 3);
    EXPECT_EQ(s.rapporti()[1].colonna, 5);
    Celle celle;
    ASSERT_TRUE(console::celle_dai_rapporti(s.rapporti(), celle));
    EXPECT_EQ(celle.riquadro, 2);
    EXPECT_EQ(celle.lettere, 2);
}

// A later key wait, with reports still awaited from the first one: they are
// taken out wherever they come, and the key is the one that follows.
TEST(Setaccio, LateReportsAreNoKey) {
    Orario t(poi(subito(rapporti), subito(" 1", 1000)));
    console::Setaccio s(t, 2, adesso);
    console::prendi_tasto(s, true);
    EXPECT_EQ(t.resto(), "1");
    EXPECT_EQ(s.attesi(), 0);
    // With none awaited, ESC [ and what follows are a key.
    Orario senza(subito("\x1b[12;3R" "1"));
    console::Setaccio nessuno(senza, 0, adesso);
    console::prendi_tasto(nessuno, true);
    EXPECT_EQ(senza.resto(), "1");
}

}  // namespace
