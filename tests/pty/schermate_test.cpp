// Screens on a real terminal: whole quizzes played to the result box, on
// windows of every size and character set, as the player sees them.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quiz/domande.h"
#include "tests/aiuti.h"
#include "tests/pty/passi.h"
#include "tests/pty/vista.h"

namespace pty {
namespace {

using aiuti::in_ascii;
using aiuti::in_latin1;
using aiuti::in_utf8;
using aiuti::ripeti;
using pty::operator<<;  // found for the parameters when gtest prints them

// ===========================================================================
// A whole quiz and the result box
// ===========================================================================

// A player's terminal: its size and locale, the nine characters as it
// receives them, what it says of itself, and the key typed with the first
// reply.
struct Postazione {
    const char* nome;
    int colonne;
    int righe;
    const char* locale;
    const aiuti::Caratteri* caratteri;  // as the terminal receives them
    bool sonda;               // the program asks it how it draws them
    const char* primo_tasto;  // typed in one write with the first reply
    bool iutf8 = true;        // the terminal says it shows UTF-8
    const char* variabile = nullptr;  // one more environment variable, NAME=value
};

class Risultato : public testing::TestWithParam<Postazione> {};

// A whole quiz: the start key typed together with the first reply, then 21
// right and 12 wrong replies in all, the last line "1 3" holding a reply
// typed ahead. The result box stands as a box on the screen, each row ending
// with a line end on a terminal of 80 columns or more, the typed-ahead text
// does not end the last key wait, a new key does, with status 0 and the
// terminal as before.
TEST_P(Risultato, BoxOnSevenLinesAndTheLastKeyWait) {
    const Postazione& postazione = GetParam();
    const aiuti::Caratteri& c = *postazione.caratteri;
    Avvio a;
    a.colonne = postazione.colonne;
    a.righe = postazione.righe;
    a.locale = postazione.locale;
    a.iutf8 = postazione.iutf8;
    a.sonda = postazione.sonda;
    if (postazione.variabile) a.ambiente.push_back(postazione.variabile);
    Partita p(a);
    ASSERT_TRUE(al_primo_tasto(p));

    ASSERT_NE(domanda(numero_domande).giusta, 1) << "the last reply, 1, is meant to be wrong";
    for (int i = 1; i <= numero_domande; ++i) {
        int giusta = domanda(i).giusta;
        std::string riga = i == numero_domande ? "1 3\n" : std::to_string(i <= 21 ? giusta : giusta % 3 + 1) + "\n";
        if (i == 1) {
            // A key and a reply typed in one go: the key is one character
            // of the terminal's set, and takes nothing of the reply.
            p.batti(postazione.primo_tasto + riga);
            ASSERT_TRUE(aspetta_blocco(p, 1));
            continue;
        }
        ASSERT_TRUE(aspetta_blocco(p, i)) << "question " << i;
        p.batti(riga);
    }

    // 1 point to start and 3 for each of the 21 right replies: 64.
    const std::vector<std::string> box = aiuti::riquadro_di(64, 80, c);

    ASSERT_TRUE(p.aspetta(box.back() + ripeti("\r\n", 17))) << "no result box";
    EXPECT_TRUE(resta_in_attesa(p)) << "the typed-ahead \" 3\" ended the last key wait";

    std::string scritto;
    for (const std::string& riga : box) scritto += (scritto.empty() ? "" : "\r\n") + riga;
    EXPECT_NE(p.uscita().find(scritto), std::string::npos) << "the box's bytes, a line end after each row";

    std::vector<std::string> righe = schermo(p.uscita(), postazione.colonne, postazione.righe, c.utf8);
    size_t k = 0;
    while (k < righe.size() && righe[k].compare(0, box[0].size(), box[0]) != 0) ++k;
    ASSERT_LE(k + box.size(), righe.size()) << "no top row of the box on the screen";
    for (size_t j = 0; j < box.size(); ++j) EXPECT_EQ(righe[k + j], box[j]) << "box row " << j + 1;

    if (&c == &in_ascii) {
        const std::string& u = p.uscita();
        EXPECT_EQ(std::find_if(u.begin(), u.end(), [](char b) { return b & 0x80; }), u.end())
            << "a byte above 0x7F went to a terminal not known to show it";
    }

    p.batti(" ");
    EXPECT_TRUE(finisce_bene(p)) << "after the last key";
}

// The C locale on a terminal is taken for UTF-8 where the terminal's IUTF8
// flag says it shows it, as terminals today do; without the flag it gets
// ASCII, and its keys are still read as UTF-8, so a UTF-8 è typed with the
// first reply takes nothing of it. In a window of GNU screen the flag is
// screen's copy of its own terminal's, and does not count. The Latin-1
// locale need not be installed: its name says its character set.
INSTANTIATE_TEST_SUITE_P(Pty, Risultato,
                         testing::Values(Postazione{"80x24_C", 80, 24, "C", &in_utf8, true, "x"},
                                         Postazione{"80x24_UTF8", 80, 24, "C.UTF-8", &in_utf8, true, "\xC3\xA8"},
                                         Postazione{"80x24_UTF8_euro", 80, 24, "C.UTF-8", &in_utf8, true,
                                                   "\xE2\x82\xAC"},
                                         Postazione{"80x24_UTF8_replacement_char", 80, 24, "C.UTF-8", &in_utf8,
                                                   true, "\xEF\xBF\xBD"},
                                         Postazione{"80x24_UTF8_above_bmp", 80, 24, "C.UTF-8", &in_utf8, true,
                                                   "\xF0\x9F\x98\x80"},
                                         Postazione{"80x24_UTF8_last_code_point", 80, 24, "C.UTF-8", &in_utf8,
                                                   true, "\xF4\x8F\xBF\xBF"},
                                         Postazione{"120x40_C", 120, 40, "C", &in_utf8, true, "\x1b[A"},
                                         Postazione{"120x40_UTF8", 120, 40, "C.UTF-8", &in_utf8, true, "x"},
                                         Postazione{"80x24_Latin1", 80, 24, "it_IT.ISO-8859-1", &in_latin1, false,
                                                   "\xE8"},
                                         Postazione{"80x24_C_no_IUTF8", 80, 24, "C", &in_ascii, false,
                                                   "\xC3\xA8", false},
                                         Postazione{"80x24_C_in_screen", 80, 24, "C", &in_ascii, false, "x", true,
                                                   "STY=1234.pts-0.host"},
                                         Postazione{"80x24_UTF8_in_screen", 80, 24, "C.UTF-8", &in_utf8, true, "x",
                                                   true, "STY=1234.pts-0.host"}),
                         PerNome());

// Whether the program was built with AddressSanitizer, which checks for
// leaks itself when the program ends, failing its exit status.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitizzato = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitizzato = true;
#else
constexpr bool sanitizzato = false;
#endif
#else
constexpr bool sanitizzato = false;
#endif

// Under an 8-bit locale that is installed (made by the build, found through
// LOCPATH), the nine characters are converted to its set, each with a
// conversion of its own: every one is closed again, so a whole quiz ends with
// no memory lost, as valgrind, or the sanitized build's own check, sees it;
// either makes the exit status fail on a leak.
TEST(Insieme, NothingLostUnderAnEightBitLocale) {
#ifndef TELEQUIZ_LOCALE
    GTEST_SKIP() << "no 8-bit locale was made for the tests";
#else
    Avvio a;
    a.locale = "it_IT.ISO-8859-1";
    a.ambiente = {"LOCPATH=" TELEQUIZ_LOCALE};
    a.sonda = false;
    // valgrind's report, in a file removed at the end of the test.
    struct Registro {
        std::string nome;
        ~Registro() {
            if (!nome.empty()) unlink(nome.c_str());
        }
    } registro;
    if (sanitizzato) {
        a.ambiente.push_back("ASAN_OPTIONS=detect_leaks=1");
    } else {
#ifndef TELEQUIZ_VALGRIND
        GTEST_SKIP() << "no valgrind";
#else
        char nome[] = "/tmp/telequiz-valgrind.XXXXXX";
        const int fd = mkstemp(nome);
        ASSERT_GE(fd, 0);
        close(fd);
        registro.nome = nome;
        a.argv = {TELEQUIZ_VALGRIND, "--quiet", "--leak-check=full", "--errors-for-leak-kinds=definite,indirect",
                  "--error-exitcode=99", "--log-file=" + registro.nome, TELEQUIZ_SENZA_DEBUG};
#endif
    }
    // Under valgrind, on a machine busy with other tests, each step may take
    // much longer than the program alone needs.
    const int lento_ms = 10 * attesa_ms;
    Partita p(a);
    ASSERT_TRUE(al_primo_tasto(p, lento_ms));
    EXPECT_NE(p.uscita().find("conter\xE0 0 punti"), std::string::npos)
        << "no Latin-1 a grave (E0) in the introduction";
    p.batti("x");
    ASSERT_TRUE(p.aspetta(blocco_ascii(1), lento_ms));
    p.batti("\x04");
    ASSERT_TRUE(p.aspetta(riga_punteggio("tutte-saltate.txt"), lento_ms));
    ASSERT_TRUE(p.aspetta_modo_tasto(lento_ms)) << "no last key wait";
    p.batti(" ");
    // What valgrind found, or what the sanitized program wrote after the box.
    const std::string& uscita = p.uscita();
    EXPECT_TRUE(finisce_bene(p, lento_ms)) << (registro.nome.empty() ? uscita.substr(uscita.rfind("su 100"))
                                                               : aiuti::leggi_file(registro.nome));
#endif
}

// ===========================================================================
// Windows of every size
// ===========================================================================

// What the player reads in some rows: their words in order, and an empty
// line for each empty row, whatever the width the text was laid out for. A
// word broken over two rows shows as two.
std::vector<std::string> parole(const std::vector<std::string>& righe) {
    std::vector<std::string> t;
    for (const std::string& riga : righe) {
        std::istringstream in(riga);
        size_t prima = t.size();
        for (std::string w; in >> w;) t.push_back(w);
        if (t.size() == prima) t.push_back("(empty line)");
    }
    return t;
}

// The lines of a file's text up to the first `fino`.
std::vector<std::string> righe_fino(const std::string& testo, const std::string& fino) {
    std::istringstream in(testo.substr(0, testo.find(fino)));
    std::vector<std::string> t;
    for (std::string riga; std::getline(in, riga);) t.push_back(riga);
    return t;
}

// The box on the screen: its rows from the top border to the bottom one,
// in the history of rows, and where its top is.
struct Scatola {
    std::vector<std::string> righe;
    size_t cima = std::string::npos;  // row of the history
};

Scatola trova_scatola(const std::vector<std::string>& storia, const std::string& angolo_su,
                      const std::string& angolo_giu) {
    Scatola s;
    for (size_t k = 0; k < storia.size(); ++k) {
        if (s.cima == std::string::npos && storia[k].compare(0, angolo_su.size(), angolo_su) == 0) s.cima = k;
        if (s.cima == std::string::npos) continue;
        s.righe.push_back(storia[k]);
        if (storia[k].compare(0, angolo_giu.size(), angolo_giu) == 0) break;
    }
    return s;
}

const std::string saltate_utf8 = aiuti::leggi_file(TELEQUIZ_DATI "/saltate.utf8");

struct Misura {
    const char* nome;
    int colonne;
    int righe;
    int colonne_box;  // the result box's width
    // The terminal: the ambiguous characters two cells wide, how it answers
    // the program's question, its TERM, and whether it is asked.
    bool larghe = false;
    Avvio::Risponde risponde = Avvio::Risponde::mai;
    const char* term = "xterm";
    bool sonda = true;
};

class Dimensioni : public testing::TestWithParam<Misura> {};

// A whole quiz with the replies of a script, typed one at a time, on a
// window of every size: what the player reads is the introduction and the
// questions of a file, word by word with its empty lines and no other (the
// question to the terminal leaves nothing), each row ending where the text
// or the filter ends it, never cut by the terminal's wrap, in cells; the box
// as wide as the window (80 where it is wider, and even where its
// characters take two cells), every row with both borders, its top and
// bottom borders filled, its texts whole; all of it on the screen at the
// last key wait, before that key.
TEST_P(Dimensioni, EveryScreenFitsTheWindow) {
    const Misura& m = GetParam();
    const aiuti::Copione c = copione("punti-60.txt");
    ASSERT_EQ(c.risposte.size(), static_cast<size_t>(numero_domande));
    ASSERT_FALSE(saltate_utf8.empty());
    Avvio a;
    a.colonne = m.colonne;
    a.righe = m.righe;
    a.locale = "C.UTF-8";
    a.larghe_ambigue = m.larghe;
    a.risponde = m.risponde;
    a.term = m.term;
    a.sonda = m.sonda;
    Partita p(a);
    ASSERT_TRUE(al_primo_tasto(p));
    p.batti("x");
    for (int i = 1; i <= numero_domande; ++i) {
        // The last option's text: whatever rows it takes, its last word ends
        // the block.
        const std::string opzione = domanda(i).opzioni[2];
        ASSERT_TRUE(p.aspetta(opzione.substr(opzione.rfind(' ') + 1) + "\r\n")) << "question " << i;
        p.batti(c.risposte[static_cast<size_t>(i - 1)] + "\n");
    }
    ASSERT_TRUE(p.aspetta(in_utf8.basso_destra)) << "no result box before the last key";
    ASSERT_TRUE(resta_in_attesa(p)) << "at the last key wait";

    const Vista& v = p.vista();
    const std::vector<std::string> storia = v.storia();
    const Scatola box = trova_scatola(storia, in_utf8.alto_sinistra, in_utf8.basso_sinistra);
    ASSERT_NE(box.cima, std::string::npos) << "no top border";

    // The replies' echo, the program's, on rows of its own.
    std::vector<std::string> lette;
    for (size_t k = 0; k < box.cima; ++k) {
        if (storia[k].size() != 1 || storia[k][0] < '0' || storia[k][0] > '3') lette.push_back(storia[k]);
    }
    EXPECT_EQ(parole(lette), parole(righe_fino(saltate_utf8, in_utf8.alto_sinistra)));
    EXPECT_EQ(v.continuate(), 0u) << "a row was continued by the terminal's wrap";

    ASSERT_GE(box.righe.size(), 7u);
    for (size_t k = 0; k < box.righe.size(); ++k) {
        const std::string& riga = box.righe[k];
        EXPECT_EQ(celle(riga, m.larghe), static_cast<size_t>(m.colonne_box)) << "box row " << k + 1 << ": " << riga;
    }
    const int lato = m.larghe ? 2 : 1;
    EXPECT_EQ(box.righe, aiuti::riquadro_di(c.punti, m.colonne_box, aiuti::in_celle(in_utf8, lato, lato)));
    const std::vector<std::string> visibili = v.schermo();
    const auto cima = std::find(visibili.begin(), visibili.end(), box.righe.front());
    ASSERT_NE(cima, visibili.end()) << "the box's top border is off the screen at the last key wait";
    const size_t sotto = std::min(static_cast<size_t>(visibili.end() - cima), box.righe.size());
    EXPECT_EQ(std::vector<std::string>(cima, cima + static_cast<std::ptrdiff_t>(sotto)), box.righe)
        << "not all of the box is on the screen at the last key wait";

    p.batti(" ");
    EXPECT_TRUE(finisce_bene(p)) << "after the last key";
}

// 80x8: the box's seven rows and the cursor's row, so no line end follows
// the box's last row, and only the flush before the key wait shows it.
// "wide": a terminal that draws the ambiguous characters two cells wide,
// and says so at once; "narrow" says one; the others never answer, or are
// not asked.
constexpr bool larghe = true;
constexpr Avvio::Risponde subito = Avvio::Risponde::subito;
INSTANTIATE_TEST_SUITE_P(Pty, Dimensioni,
                         testing::Values(Misura{"40x24", 40, 24, 40}, Misura{"60x24", 60, 24, 60},
                                         Misura{"79x24", 79, 24, 79}, Misura{"80x20", 80, 20, 80},
                                         Misura{"80x8", 80, 8, 80}, Misura{"30x16", 30, 16, 30},
                                         Misura{"20x24", 20, 24, 20}, Misura{"120x40", 120, 40, 80},
                                         Misura{"120x40_wide", 120, 40, 80, larghe, subito},
                                         Misura{"80x24_wide", 80, 24, 80, larghe, subito},
                                         Misura{"79x24_wide", 79, 24, 78, larghe, subito},
                                         Misura{"70x24_wide", 70, 24, 70, larghe, subito},
                                         Misura{"60x24_wide", 60, 24, 60, larghe, subito},
                                         Misura{"40x24_wide", 40, 24, 40, larghe, subito},
                                         Misura{"20x24_wide", 20, 24, 20, larghe, subito},
                                         Misura{"80x24_narrow", 80, 24, 80, !larghe, subito},
                                         Misura{"40x24_narrow", 40, 24, 40, !larghe, subito},
                                         Misura{"40x24_dumb", 40, 24, 40, !larghe, subito, "dumb", false},
                                         Misura{"40x24_no_TERM", 40, 24, 40, !larghe, subito, nullptr, false}),
                         PerNome());

// Replies piped in, the keys at a terminal that draws the ambiguous
// characters two cells wide and reports so at once: the key waits there
// ask it, and the box is drawn for the cells it reported.
TEST(Celle, RepliesPipedInTheBoxInTheCellsReported) {
    const aiuti::Copione c = copione("punti-60.txt");
    Avvio a;
    a.locale = "C.UTF-8";
    a.larghe_ambigue = true;
    a.risponde = Avvio::Risponde::subito;
    a.con_risposte = true;
    a.risposte = aiuti::leggi_file(percorso_risposte("punti-60.txt"));
    ASSERT_FALSE(a.risposte.empty());
    Partita p(a);
    ASSERT_TRUE(al_primo_tasto(p));
    p.batti("x");
    ASSERT_TRUE(p.aspetta(in_utf8.basso_destra)) << "no result box before the last key";
    ASSERT_TRUE(resta_in_attesa(p)) << "at the last key wait";
    const Scatola box = trova_scatola(p.vista().storia(), in_utf8.alto_sinistra, in_utf8.basso_sinistra);
    ASSERT_NE(box.cima, std::string::npos) << "no top border";
    EXPECT_EQ(box.righe, aiuti::riquadro_di(c.punti, a.colonne, aiuti::in_celle(in_utf8, 2, 2)));
    p.batti("x");
    EXPECT_TRUE(finisce_bene(p));
}

// The window narrowed from 100 to 60 columns just before the last reply: the
// box is drawn for 60, and each of its rows ends with a line end, so that it
// stays a box when the window is widened again. On a terminal that draws the
// box's lines two cells wide, they are still two cells after the resize: the
// window's width changes, not the characters'.
TEST(Ridimensionata, BoxDrawnForTheWindowAsItIsThen) {
    for (int lato : {1, 2}) {
        SCOPED_TRACE(lato);
        Avvio a;
        a.colonne = 100;
        a.locale = "C.UTF-8";
        a.larghe_ambigue = lato == 2;
        a.risponde = Avvio::Risponde::subito;
        Partita p(a);
        ASSERT_TRUE(al_primo_tasto(p));
        p.batti("x");
        for (int i = 1; i <= numero_domande; ++i) {
            ASSERT_TRUE(aspetta_blocco(p, i)) << "question " << i;
            if (i == numero_domande) {
                ASSERT_TRUE(p.ridimensiona(60, 24));
            }
            p.batti("0\n");
        }
        ASSERT_TRUE(p.aspetta(in_utf8.basso_destra)) << "no result box";
        ASSERT_TRUE(p.aspetta_modo_tasto());
        const std::string uscita = p.uscita();
        const std::string box = uscita.substr(uscita.find(in_utf8.alto_sinistra));
        for (int larghezza : {60, 100}) {
            SCOPED_TRACE(larghezza);
            Vista v(larghezza, 24, true, a.larghe_ambigue);
            v.scrivi(box);
            const Scatola s = trova_scatola(v.storia(), in_utf8.alto_sinistra, in_utf8.basso_sinistra);
            ASSERT_GE(s.righe.size(), 7u);
            for (const std::string& riga : s.righe) EXPECT_EQ(celle(riga, a.larghe_ambigue), 60u) << riga;
            EXPECT_EQ(s.righe, aiuti::riquadro_di(copione("tutte-saltate.txt").punti, 60,
                                                  aiuti::in_celle(in_utf8, lato, lato)));
        }
        p.batti(" ");
        EXPECT_TRUE(finisce_bene(p)) << "after the last key";
    }
}

// A window 1 column wide when the program starts is a window all the same:
// widened to 40 columns at the start prompt, question 1 is laid out for 40,
// broken at its last blank before the edge.
TEST(Ridimensionata, OneColumnAtTheStartIsAWindow) {
    Avvio a;
    a.colonne = 1;
    a.locale = "C.UTF-8";
    a.sonda = false;  // too narrow a window to ask
    Partita p(a);
    ASSERT_TRUE(p.avviata());
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "no key wait at the start prompt";
    ASSERT_TRUE(p.ridimensiona(40, 24));
    p.batti("x");
    EXPECT_TRUE(p.aspetta("\r\nFRIENDS: \r\nCome si chiama la scimmietta che viveva\r\ncon Ross?\r\n\r\n"
                          "1) Marcel\r\n2) Judy\r\n3) Richard\r\n"))
        << "question 1 not laid out for 40 columns";
}

// A terminal that reports no size (0x0) when the program starts is laid out
// as a file is, even once it has a size: given 40x24 at the start prompt,
// before any question and the box, it still gets the bytes of the
// 80-column layout, the file's line ends made CR LF by the terminal. The
// start key and every reply come in one write, and between the file's
// bytes there is only the echo of each reply, which the player sees on a
// row of its own.
TEST(Ridimensionata, NoSizeAtTheStartIsLaidOutAsAFile) {
    ASSERT_FALSE(saltate_utf8.empty());
    const aiuti::Copione saltate = copione("tutte-saltate.txt");
    ASSERT_EQ(saltate.risposte.size(), static_cast<size_t>(numero_domande));
    Avvio a;
    a.colonne = 0;
    a.righe = 0;
    a.locale = "C.UTF-8";
    a.sonda = false;  // no window, so nothing is asked
    Partita p(a);
    ASSERT_TRUE(al_primo_tasto(p));
    ASSERT_TRUE(p.ridimensiona(40, 24));
    std::string tasti = "x";
    for (const std::string& risposta : saltate.risposte) tasti += risposta + "\n";
    p.batti(tasti + " ");
    EXPECT_TRUE(finisce_bene(p)) << "after the last key";
    p.raccogli(silenzio_ms);
    EXPECT_TRUE(come_un_file(p.uscita(), saltate_utf8, saltate.risposte, 40));
}

}  // namespace
}  // namespace pty
