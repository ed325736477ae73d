// The output filter: the nine characters as the codifica says, every byte
// passed on whatever the flushes and the buffers, errors as the stream's,
// and what of the layout only the whole filter shows: a file's text as it
// is, the layout done on the quiz's bytes before they are translated, the
// window's width read at each flush, the break where the filter's buffer
// fills. How the lines are laid out for the window is
// impaginazione_test.cpp's.
#include <cstring>
#include <new>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/caratteri.h"
#include "console/filtro.h"
#include "quiz/quiz.h"
#include "tests/aiuti.h"

namespace {

constexpr bool posix = false;   // the cursor waits at the right edge
constexpr bool windows = true;  // a full last column moves the cursor down at once

// The window as a test sets it, and as the console tells it the filter:
// its width, where a full last column leaves the cursor, and the cells it
// draws the nine in.
int larghezza_attuale = 0;
bool a_capo_attuale = posix;
console::Celle celle_attuali;
console::Finestra finestra() {
    console::Finestra f;
    f.colonne = larghezza_attuale;
    f.utili = console::colonne_utili(larghezza_attuale, a_capo_attuale);
    f.celle = celle_attuali;
    return f;
}

// The text written in the given pieces, with a flush after each, through a
// filter for a terminal `larghezza` columns wide (0: not a terminal).
std::string filtra(const std::vector<std::string>& pezzi, const console::Codifica& codifica,
                   int larghezza, bool a_capo_subito, const console::Celle& celle = {}) {
    larghezza_attuale = larghezza;
    a_capo_attuale = a_capo_subito;
    celle_attuali = celle;
    std::stringbuf dest;
    {
        console::Filtro filtro(&dest, codifica, larghezza ? finestra : nullptr);
        std::ostream out(&filtro);
        for (const std::string& p : pezzi) out << p << std::flush;
    }
    return dest.str();
}

std::string filtra(const std::string& testo, bool utf8, int larghezza, bool a_capo_subito) {
    return filtra(std::vector<std::string>{testo}, utf8 ? console::codifica_utf8() : console::codifica_cp850(),
                  larghezza, a_capo_subito);
}

using aiuti::ripeti;

const std::string nove = {a, e, u, b, b1, b2, b3, b4, b5};

TEST(Filtro, NineCharactersAsTheCodificaSays) {
    const std::string testo = "conter" + nove + " ok\n";
    EXPECT_EQ(filtra(testo, false, 0, posix), testo);
    EXPECT_EQ(filtra(testo, true, 0, posix),
              "conter\u00e0\u00e8\u00f9\u2550\u2554\u2557\u255a\u255d\u2551 ok\n");
    // Other bytes above 0x7F are not the program's and pass as they are.
    EXPECT_EQ(filtra("\x80\xFF", true, 0, posix), "\x80\xFF");

    // Any other set: whatever stands for each of the nine, one byte or more.
    console::Codifica altra;
    const char* sostituti[] = {"A", "E", "U", "=", "<", ">", "[", "]", "||"};
    for (int i = 0; i < 9; ++i) altra.testo[static_cast<size_t>(i)] = sostituti[i];
    EXPECT_EQ(filtra({testo}, altra, 0, posix), "conterAEU=<>[]|| ok\n");
}

// The text written through a filter for a file, built in storage filled
// with `motivo` first: a read past the end of one of its tables finds
// that byte, not a zero that happens to be there, and what the filter
// makes of it shows in the output.
std::string filtra_su_memoria(const std::string& testo, unsigned char motivo) {
    std::stringbuf dest;
    alignas(console::Filtro) unsigned char memoria[sizeof(console::Filtro)];
    std::memset(memoria, motivo, sizeof memoria);
    auto* filtro = new (memoria) console::Filtro(&dest, console::codifica_utf8(), nullptr);
    {
        std::ostream out(filtro);
        out << testo << std::flush;
    }
    filtro->~Filtro();
    return dest.str();
}

// Every byte but the ten the filter translates passes as it is, 0x00 and
// 0x80-0xFF included, up to 0xFF, the last entry of its tables. The ten
// are written here by hand: code page 850's à è ù ═ ╔ ╗ ╚ ╝ ║ and the
// paragraph mark, the record separator.
TEST(Filtro, EveryOtherBytePassesUnchanged) {
    const std::string dieci = "\x85\x8A\x97\xCD\xC9\xBB\xC8\xBC\xBA\x1E";
    std::string altri;
    for (int c = 0; c <= 0xFF; ++c) {
        if (dieci.find(static_cast<char>(c)) == std::string::npos) altri += static_cast<char>(c);
    }
    // A bool holding a byte other than 0 or 1 reads as the compiler
    // pleases, so one fill is 0x01; 0x5A and 0xFF, read as a string, make
    // one that points nowhere.
    for (unsigned char motivo : {0x01, 0x5A, 0xFF}) {
        SCOPED_TRACE("storage filled with " + std::to_string(motivo));
        EXPECT_EQ(filtra_su_memoria(altri, motivo), altri);
        // The last byte alone, where a difference is plain to read.
        EXPECT_EQ(filtra_su_memoria("\xFF", motivo), "\xFF");
    }
}

// Box rows as the result screen writes them for 80 columns: 80 characters
// and no line end. A file gets them as they are; the windows' line end is
// Impaginazione's (impaginazione_test.cpp).
TEST(Filtro, LineEndAfterColumn80ByWidthAndRule) {
    const std::string riga(80, '=');
    const std::string due = riga + riga + "\n\n";
    SCOPED_TRACE("not a terminal");
    EXPECT_EQ(filtra(due, false, 0, posix), due);
}

TEST(Filtro, CountsCharactersNotBytes) {
    // 80 box characters are 240 bytes in UTF-8 but still one console row.
    const std::string riga = b1 + std::string(78, b) + b2;
    const std::string utf8_riga = "\u2554" + ripeti("\u2550", 78) + "\u2557";
    EXPECT_EQ(filtra(riga + riga, true, 80, posix), utf8_riga + "\n" + utf8_riga + "\n");
    EXPECT_EQ(filtra(riga + riga, true, 80, windows), utf8_riga + utf8_riga);
}

// A line longer than the filter's buffer, written with no flush, on a
// narrow window: 1320 bytes, the buffer of 1024 fills just after the t of a
// word that then goes past the edge. The rest of the break at blanks is
// Impaginazione's (impaginazione_test.cpp).
TEST(Filtro, NarrowWindowBreaksLinesAtBlanks) {
    SCOPED_TRACE("a line longer than the filter's buffer");
    EXPECT_EQ(filtra(ripeti("televisore ", 119) + "televisore\n", false, 40, posix),
              ripeti("televisore televisore televisore\n", 40));
}

// Each of the nine is one column, in code page 850 and in UTF-8 alike, so
// a line breaks at the same place in both.
TEST(Filtro, NarrowWindowCountsTheNineAsOneColumn) {
    const std::string domanda = std::string("Quale di questi organi di Jaime ") + e + " bionico?\n";
    const std::string cp850 = std::string("Quale di questi\norgani di Jaime ") + e + "\nbionico?\n";
    EXPECT_EQ(filtra(domanda, false, 20, posix), cp850);
    EXPECT_EQ(filtra(domanda, true, 20, posix), "Quale di questi\norgani di Jaime \u00e8\nbionico?\n");
    // A box row as wide as the window, with its own line end, stays whole.
    const std::string riga = b5 + std::string(18, ' ') + b5 + "\n";
    EXPECT_EQ(filtra(riga + riga, true, 20, posix), ripeti("\u2551" + std::string(18, ' ') + "\u2551\n", 2));
    const std::string bordo = b1 + std::string(18, b) + b2 + "\n";
    EXPECT_EQ(filtra(bordo, true, 20, posix), "\u2554" + ripeti("\u2550", 18) + "\u2557\n");
}

// A flush through the stream shows all that came before it, even the end
// of a row that may still break, and the row goes on after it as it would
// have without; the layout around flushes is Impaginazione's
// (impaginazione_test.cpp).
TEST(Filtro, NarrowWindowFlushInTheMiddleOfAWord) {
    const console::Codifica cp850 = console::codifica_cp850();
    larghezza_attuale = 20;
    std::stringbuf dest;
    {
        a_capo_attuale = posix;
        celle_attuali = {};
        console::Filtro filtro(&dest, cp850, finestra);
        std::ostream out(&filtro);
        out << "aaaa bb" << std::flush;
        EXPECT_EQ(dest.str(), "aaaa bb") << "held back at a flush";
        out << "bbb cccccccccccccc\n";
    }
    EXPECT_EQ(dest.str(), "aaaa bbbbb\ncccccccccccccc\n");
}

// The introduction's rules are two paragraphs: at 80 columns and more, and
// in a file, their four lines as they were written; on a narrower window
// each paragraph filled to the window's rows, in cells. The rows are broken
// by hand.
TEST(Filtro, TheRulesAsParagraphs) {
    const std::string titoli = "Vuoi metterti alla prova?\nVediamo quanto ne sai di telefilm...\n\n";
    const std::string prompt = "\nALLORA SEI PRONTO PER COMINCIARE? (batti un tasto per iniziare)\n\n";
    const std::string prompt60 = "\nALLORA SEI PRONTO PER COMINCIARE? (batti un tasto per\niniziare)\n\n";
    const std::string prompt40 = "\nALLORA SEI PRONTO PER COMINCIARE? (batti\nun tasto per iniziare)\n\n";
    const std::string a80 =
        "Rispondi alle domande numerate digitando il numero della risposta (1,2,3). Se\n"
        "non vuoi rispondere premi lo 0. Dopo ogni risposta per confermare batti INVIO.\n"
        "Ogni risposta giusta vale 3 punti, quelle non date 1 punto ciascuna, ogni\n"
        "risposta che sbaglierai conter" + std::string(1, a) + " 0 punti.\n";
    const std::string a60 =
        "Rispondi alle domande numerate digitando il numero della\n"
        "risposta (1,2,3). Se non vuoi rispondere premi lo 0. Dopo\n"
        "ogni risposta per confermare batti INVIO.\n"
        "Ogni risposta giusta vale 3 punti, quelle non date 1 punto\n"
        "ciascuna, ogni risposta che sbaglierai conter" + std::string(1, a) + " 0 punti.\n";
    const std::string a40 =
        "Rispondi alle domande numerate digitando\n"
        "il numero della risposta (1,2,3). Se non\n"
        "vuoi rispondere premi lo 0. Dopo ogni\n"
        "risposta per confermare batti INVIO.\n"
        "Ogni risposta giusta vale 3 punti,\n"
        "quelle non date 1 punto ciascuna, ogni\n";
    const std::string fine40 = "risposta che sbaglierai conter" + std::string(1, a) + " 0 punti.\n";
    const std::string fine40_larga = "risposta che sbaglierai conter" + std::string(1, a) + " 0\npunti.\n";
    struct {
        const char* nome;
        int larghezza;
        bool a_capo_subito;
        console::Celle celle;
        std::string regole, prompt;
    } casi[] = {
        {"a file", 0, posix, {}, a80, prompt},
        {"80 columns", 80, posix, {}, a80, prompt},
        {"120 columns, letters two cells wide", 120, posix, {2, 2}, a80, prompt},
        {"windows 80 columns", 80, windows, {}, a80, prompt},
        {"60 columns", 60, posix, {}, a60, prompt60},
        {"windows 61 columns", 61, windows, {}, a60, prompt60},
        {"40 columns", 40, posix, {}, a40 + fine40, prompt40},
        {"40 columns, letters two cells wide", 40, posix, {1, 2}, a40 + fine40_larga, prompt40},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        std::ostringstream intro;
        scrivi_introduzione(intro);
        EXPECT_EQ(filtra({intro.str()}, console::codifica_cp850(), c.larghezza, c.a_capo_subito, c.celle),
                  titoli + c.regole + c.prompt);
    }
}

// More text than the filter's buffers hold between two flushes, in a
// pattern whose length divides neither buffer, with every kind of byte:
// translated, a line end, and one no table names.
TEST(Filtro, LongTextPassesWhole) {
    struct {
        const char* nome;
        std::string motivo;
        std::string tradotto;
        int larghezza;
    } casi[] = {
        {"box character and letters", std::string(1, b5) + "ab\n\xFF" "cd", "\u2551ab\n\xFF" "cd", 0},
        {"seven bytes", "x\xFFyz" + std::string(1, e) + " \n", "x\xFFyz\u00e8 \n", 0},
        {"on a wide window", std::string(1, b) + "12345\n", "\u255012345\n", 120},
        {"on a narrow window", "ab " + std::string(1, a) + "\n", "ab \u00e0\n", 40},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(filtra({ripeti(c.motivo, 3001)}, console::codifica_utf8(), c.larghezza, posix),
                  ripeti(c.tradotto, 3001));
    }
}

// The queue of translated text fills up between two flushes and is passed
// on whole, wherever a translated character falls against its end: a run of
// k plain bytes first moves every later byte by k. The stand-ins of 1 to 9
// bytes end the queue at every length they can.
TEST(Filtro, QueueFullAtEveryOffset) {
    console::Codifica lunga;
    const char* sostituti[] = {"1",      "22",      "333",      "4444",     "55555",
                               "666666", "7777777", "88888888", "999999999"};
    for (int i = 0; i < 9; ++i) lunga.testo[static_cast<size_t>(i)] = sostituti[i];
    struct {
        const char* nome;
        console::Codifica codifica;
        std::string motivo;
        std::string tradotto;
    } casi[] = {
        {"UTF-8", console::codifica_utf8(), "x" + std::string(1, b) + "ab" + std::string(1, a) + "\n",
         "x\u2550ab\u00e0\n"},
        {"stand-ins of 1 to 9 bytes", lunga, "x" + nove + "\n",
         "x122333444455555666666777777788888888999999999\n"},
    };
    for (const auto& c : casi) {
        for (int larghezza : {0, 40}) {
            for (int k = 0; k < 16; ++k) {
                SCOPED_TRACE(std::string(c.nome) + ", width " + std::to_string(larghezza) + ", " +
                             std::to_string(k) + " plain bytes first");
                const std::string prima(static_cast<size_t>(k), 'y');
                EXPECT_EQ(filtra({prima + ripeti(c.motivo, 1000)}, c.codifica, larghezza, posix),
                          prima + ripeti(c.tradotto, 1000));
            }
        }
    }
}

// A line broken at a blank on a narrow window, a flush, and the rest of the
// line on a window widened since, laid out for its new width: the blank and
// nothing else goes with the break.
TEST(Filtro, WindowWidenedAfterABreak) {
    const console::Codifica cp850 = console::codifica_cp850();
    std::stringbuf dest;
    {
        a_capo_attuale = posix;
        celle_attuali = {};
        console::Filtro filtro(&dest, cp850, finestra);
        std::ostream out(&filtro);
        larghezza_attuale = 20;
        out << "aaaaaaaaaa bbbbbbbbb " << std::flush;
        larghezza_attuale = 80;
        out << "cc " << e << " " << std::string(25, 'd') << "\n" << std::flush;
    }
    EXPECT_EQ(dest.str(), "aaaaaaaaaa bbbbbbbbb\ncc " + std::string(1, e) + " " + std::string(25, 'd') + "\n");
}

// A destination that takes no byte, as a closed pipe or a full disk.
class Rifiuta : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
};

// A destination that takes the bytes but cannot flush them.
class NonScarica : public std::stringbuf {
protected:
    int sync() override { return -1; }
};

// A destination whose flush succeeds with a value other than 0: a stream
// buffer's flush fails only with -1.
class ScaricaConUno : public std::stringbuf {
protected:
    int sync() override { return 1; }
};

// What the destination fails to take is an error of the stream written to:
// at the flush for text that waited, at the write for more text than the
// filter holds.
TEST(Filtro, FailedOutputSetsTheBadBit) {
    Rifiuta rifiuta;
    NonScarica non_scarica;
    const std::string breve = std::string("abc ") + e + "\n";
    const std::string lungo = ripeti(breve, 2000);
    struct {
        const char* nome;
        std::streambuf* destinazione;
        int larghezza;
        std::string testo;
        bool scarica;  // a flush after the text
    } casi[] = {
        {"refused at the flush, not a terminal", &rifiuta, 0, breve, true},
        {"refused at the flush, a narrow window", &rifiuta, 20, breve, true},
        {"refused at the flush, a wide window", &rifiuta, 120, breve, true},
        {"refused at the write", &rifiuta, 0, lungo, false},
        {"refused at the write, a narrow window", &rifiuta, 20, lungo, false},
        {"its own flush fails", &non_scarica, 0, breve, true},
        {"its own flush fails, a narrow window", &non_scarica, 20, breve, true},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        larghezza_attuale = c.larghezza;
        a_capo_attuale = posix;
        celle_attuali = {};
        console::Filtro filtro(c.destinazione, console::codifica_utf8(), c.larghezza ? finestra : nullptr);
        std::ostream out(&filtro);
        out << c.testo;
        if (c.scarica) out << std::flush;
        EXPECT_TRUE(out.bad());
    }
    // Where the destination takes all, the stream stays good.
    std::stringbuf dest;
    ScaricaConUno con_uno;
    for (std::stringbuf* d : {&dest, static_cast<std::stringbuf*>(&con_uno)}) {
        console::Filtro filtro(d, console::codifica_utf8(), nullptr);
        std::ostream out(&filtro);
        out << lungo << std::flush;
        EXPECT_TRUE(out.good());
        EXPECT_EQ(d->str(), ripeti("abc \u00e8\n", 2000));
    }
}

}  // namespace
