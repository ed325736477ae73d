// The question to the terminal, on a real terminal: how many cells it draws
// a box character and an accented letter in, asked at the first key wait
// with the cursor position request. Reports that come at once, late or
// never, a key quicker than the reports, and output that is no terminal.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/tasto.h"
#include "quiz/domande.h"
#include "tests/aiuti.h"
#include "tests/pty/passi.h"
#include "tests/pty/vista.h"

namespace pty {
namespace {

// What a busy machine may add to the program's own waits, however long:
// the one bound on time these tests set beyond the program's own.
constexpr int margine_ms = 1000;

// The bottom border of the box for `punti` as a 60-column window shows it,
// where it draws the nine one cell each or two.
std::string bordo_giu(int punti, int celle) {
    return aiuti::riquadro_di(punti, 60, aiuti::in_celle(aiuti::in_utf8, celle, celle)).back();
}

Avvio a_60(Avvio::Risponde risponde, bool larghe) {
    Avvio a;
    a.colonne = 60;
    a.locale = "C.UTF-8";
    a.larghe_ambigue = larghe;
    a.risponde = risponde;
    return a;
}

// The replies of a script typed one at a time, each once its question is
// shown, `prima` (if any) called before the reply to question `quando`.
testing::AssertionResult rispondi_tutte(Partita& p, const aiuti::Copione& c, int quando = 0,
                                        const std::function<void()>& prima = {}) {
    for (int i = 1; i <= numero_domande; ++i) {
        if (!aspetta_blocco(p, i)) return testing::AssertionFailure() << "no question " << i;
        if (i == quando && prima) prima();
        p.batti(c.risposte[static_cast<size_t>(i - 1)] + "\n");
    }
    return testing::AssertionSuccess();
}

// The question as the terminal receives it, right after the start prompt:
// ║, a request, à, a request, and blanks over them.
TEST(Celle, TheQuestionIsWrittenAfterThePromptAndRubbedOut) {
    Partita p(a_60(Avvio::Risponde::subito, true));
    ASSERT_TRUE(al_primo_tasto(p));
    EXPECT_NE(p.uscita().find(prompt + sonda), std::string::npos);
    p.raccogli(50);
    EXPECT_EQ(p.richieste(), 2);
    // Nothing of it on the screen: the row after the prompt is empty.
    const std::vector<std::string> righe = p.vista().schermo();
    auto riga = std::find_if(righe.begin(), righe.end(),
                             [](const std::string& r) { return r.find("iniziare)") != std::string::npos; });
    ASSERT_NE(riga, righe.end());
    for (++riga; riga != righe.end(); ++riga) EXPECT_EQ(*riga, "");
    p.batti("x0\n");
    ASSERT_TRUE(aspetta_blocco(p, 2));
}

// Late reports: each comes once the start key has gone and 250 ms have
// passed since the question, and is taken out wherever it comes: at the
// first reply, amid the replies, or at the last key wait. It is shown
// nowhere, not on the reply row it came at, every reply counts as typed,
// and the last wait still waits for a key. Late as they are, the reports
// teach the cells for all drawn after them: the box is for the two-cell
// lines the terminal draws where they came before it, and for one-cell
// lines, as nothing was known, where they came after it.
TEST(Celle, LateReportsAreNoReplyAndNoKey) {
    struct {
        const char* nome;
        int quando;  // before the reply to this question; 0: at the last key wait
        int celle;   // of the box's lines
    } casi[] = {{"at the first reply", 1, 2}, {"amid the replies", 10, 2}, {"at the last key wait", 0, 1}};
    const aiuti::Copione c = copione("punti-79.txt");
    ASSERT_EQ(c.risposte.size(), static_cast<size_t>(numero_domande));
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        Partita p(a_60(Avvio::Risponde::a_comando, true));
        ASSERT_TRUE(al_primo_tasto(p));
        p.batti("x");
        const auto tardi = [&] {
            p.raccogli(300);
            p.rispondi();
            p.raccogli(50);
        };
        ASSERT_TRUE(rispondi_tutte(p, c, caso.quando, tardi));
        ASSERT_TRUE(p.aspetta(bordo_giu(c.punti, caso.celle))) << "no box, or not for " << caso.celle << "-cell lines";
        if (caso.quando == 0) tardi();
        EXPECT_TRUE(resta_in_attesa(p)) << "a report ended the last key wait";
        if (caso.quando > 0) {
            EXPECT_TRUE(risposta_vista(p, caso.quando, c.risposte[static_cast<size_t>(caso.quando - 1)]));
        }
        EXPECT_NE(p.uscita().find(riga_punteggio("punti-79.txt")), std::string::npos)
            << "a reply was not the one typed";
        p.batti(" ");
        EXPECT_TRUE(finisce_bene(p));
    }
}

// How many times `testo` is in `s`.
size_t volte(const std::string& s, const std::string& testo) {
    size_t n = 0;
    for (size_t k = s.find(testo); k != std::string::npos; k = s.find(testo, k + testo.size())) ++n;
    return n;
}

// The replies of a script from question `da` on, each typed once its
// question is shown; then the box, with the score the script's row gives,
// as a terminal that draws the nine in `celle` cells shows it; the last
// key wait waits, and its key ends the run with status 0 and the settings
// as they were.
testing::AssertionResult fino_al_riquadro(Partita& p, const aiuti::Copione& c, int da, int celle) {
    for (int i = da; i <= numero_domande; ++i) {
        if (!aspetta_blocco(p, i)) return testing::AssertionFailure() << "no question " << i;
        p.batti(c.risposte[static_cast<size_t>(i - 1)] + "\n");
    }
    if (!p.aspetta(bordo_giu(c.punti, celle)))
        return testing::AssertionFailure() << "no box for " << c.punti << " points in " << celle << "-cell lines";
    testing::AssertionResult attesa = resta_in_attesa(p);
    if (!attesa) return attesa << " at the last key wait";
    p.batti(" ");
    testing::AssertionResult fine = esce_con(p, 0);
    if (!fine) return fine;
    return stesse_impostazioni(p.prima(), p.impostazioni());
}

// The reports come late, once question 1 is shown, while the player edits
// the reply line: before any key, after the reply, or amid keys typed and
// editing keys after them, the cursor at the end of the line or within it.
// A report is never shown, and holds no place in the line: the reply row
// shows what was typed, once the reports came and at the end, and nothing
// else, and each key after them edits the line the player typed, which in
// every case here ends up holding the reply alone. So the reply counts,
// question 1 is shown once, and every reply after it is read as typed: the
// game ends with the score they give. Late as they are, the reports still
// teach the cells, and the box is for the two-cell lines the terminal
// draws.
TEST(Celle, ALateReportRubbedOut) {
    const aiuti::Copione c = copione("punti-79.txt");
    ASSERT_EQ(c.risposte.size(), static_cast<size_t>(numero_domande));
    const std::string r = c.risposte[0];
    const std::string altra = r == "1" ? "2" : "1";  // a digit that is not the reply
    const std::string sinistra = "\x1b[D";
    struct {
        const char* nome;
        std::string prima;  // typed before the reports come
        std::string visto;  // the reply row then, as the player sees it
        std::string dopo;   // typed after them, then Enter
    } casi[] = {
        {"before any key", "", "", r},
        {"after the reply", r, r, ""},
        {"after a digit, then Backspace", altra, altra, "\x7f" + r},
        {"after two digits, then Ctrl-W", altra + altra, altra + altra, "\x17" + r},
        {"after two words, then Ctrl-W twice", altra + " " + altra, altra + " " + altra, "\x17\x17" + r},
        {"after a line, then Ctrl-U", altra + " " + r + " " + altra, altra + " " + r + " " + altra, "\x15" + r},
        {"with the cursor moved back, then Backspace", altra + r + sinistra, altra + r, "\x7f"},
        {"with the cursor at Home, then Delete", altra + r + "\x01", altra + r, "\x1b[3~"},
        {"with the cursor moved back, then Ctrl-K", r + altra + altra + sinistra + sinistra, r + altra + altra,
         "\x0b"},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        Partita p(a_60(Avvio::Risponde::a_comando, true));
        ASSERT_TRUE(al_primo_tasto(p));
        p.batti("x");
        // Question 1 comes once the 250 ms for the reports are over.
        ASSERT_TRUE(aspetta_blocco(p, 1));
        p.batti(caso.prima);
        p.raccogli(50);
        p.rispondi();
        p.raccogli(50);
        EXPECT_TRUE(risposta_vista(p, 1, caso.visto)) << "once the reports came";
        p.batti(caso.dopo + "\n");
        EXPECT_TRUE(fino_al_riquadro(p, c, 2, 2));
        EXPECT_TRUE(risposta_vista(p, 1, r));
        EXPECT_EQ(volte(p.uscita(), std::string("\r\n") + domanda(1).titolo + "\r\n"), 1u)
            << "how many times question 1 was shown";
    }
}

// A report split over a slow link, its rest coming later than a key's
// pause and the 250 ms: what came of it first, from ESC [ and a digit on,
// is no key. After an Esc at the start prompt the Esc is the start key, and
// the rest, coming at question 1, is taken out with what came first, never
// shown. With no key yet, the start key wait waits on, and takes the report
// whole once its rest comes. An ESC alone in time cannot be told from the
// Esc key and is taken for it, the start key; its rest, [ row ; column R,
// is taken out as that report when it comes. In each case the reply row
// shows the reply typed and nothing else, question 1 is shown once, the
// game ends with the score the replies give, and both reports teach the
// cells: the box is for the two-cell lines the terminal draws.
TEST(Celle, AReportWhoseRestComesLate) {
    const aiuti::Copione c = copione("punti-79.txt");
    ASSERT_EQ(c.risposte.size(), static_cast<size_t>(numero_domande));
    const std::string r = c.risposte[0];
    struct {
        const char* nome;
        bool esc;        // Esc typed at the start prompt first
        size_t primi;    // bytes of the reports that come first
        bool aspetta;    // the start key wait waits on for the rest
    } casi[] = {
        {"Esc, then ESC [ and a digit of the second", true, 10, false},
        {"no key, ESC [ and a digit of the second", false, 10, true},
        {"no key, the first report's ESC alone", false, 1, false},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        Partita p(a_60(Avvio::Risponde::a_comando, true));
        ASSERT_TRUE(al_primo_tasto(p));
        ASSERT_EQ(p.dovute().find('R') + 4, 10u) << "the harness's reports are not ESC [ row ; column R, twice";
        if (caso.esc) p.batti("\x1b");
        p.rispondi(caso.primi);
        if (caso.aspetta) {
            ASSERT_TRUE(resta_in_attesa(p)) << "what came of the report ended the start key wait";
            p.rispondi();
            p.raccogli(50);
            p.batti("x");
            ASSERT_TRUE(aspetta_blocco(p, 1));
        } else {
            ASSERT_TRUE(aspetta_blocco(p, 1));
            p.rispondi();
            p.raccogli(50);
            EXPECT_TRUE(risposta_vista(p, 1, "")) << "once the rest came";
        }
        p.batti(r + "\n");
        EXPECT_TRUE(fino_al_riquadro(p, c, 2, 2));
        EXPECT_TRUE(risposta_vista(p, 1, r));
        EXPECT_EQ(volte(p.uscita(), std::string("\r\n") + domanda(1).titolo + "\r\n"), 1u)
            << "how many times question 1 was shown";
    }
}

// A key typed before the reports come, ahead of the program's start or at
// the start prompt, is the start key, whole, and the reports that come
// within 250 ms of the question are answers: they may come inside the pause
// after an Esc, in which the rest of a key is waited for, or split over
// reads. The widths are learned as though nothing had been typed (the box
// for two-cell lines, as the terminal draws them), and the replies are the
// player's: the game ends with the score they give.
TEST(Celle, AKeyTypedAheadOfTheReports) {
    const aiuti::Copione c = copione("punti-79.txt");
    ASSERT_EQ(c.risposte.size(), static_cast<size_t>(numero_domande));
    struct {
        const char* nome;
        const char* prima;   // typed before the program starts
        const char* tasto;   // typed at the start prompt
        Avvio::Risponde risponde;
        std::vector<size_t> pezzi;  // the reports sent in pieces of these bytes, 30 ms apart
    } casi[] = {
        {"Esc before the start, the reports in its pause", "\x1b", "", Avvio::Risponde::a_comando, {}},
        {"Esc [ before the start, the reports at once", "\x1b[", "", Avvio::Risponde::subito, {}},
        {"Esc [ before the start, the reports in its pause", "\x1b[", "", Avvio::Risponde::a_comando, {}},
        {"Alt+x before the start", "\x1bx", "", Avvio::Risponde::subito, {}},
        {"an arrow before the start", "\x1b[A", "", Avvio::Risponde::subito, {}},
        {"Esc at the prompt, the reports in its pause", "", "\x1b", Avvio::Risponde::a_comando, {}},
        {"Alt+[ at the prompt, the reports split", "", "\x1b[", Avvio::Risponde::a_comando, {2, 5, 1, 4}},
        {"Esc at the prompt, the reports split", "", "\x1b", Avvio::Risponde::a_comando, {1, 7, 3}},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        Avvio a = a_60(caso.risponde, true);
        a.battuto_prima = caso.prima;
        Partita p(a);
        ASSERT_TRUE(p.avviata());
        // A key typed before the start may end the wait before it is seen.
        ASSERT_TRUE(p.aspetta(prompt + sonda)) << "no question to the terminal";
        p.batti(caso.tasto);
        for (size_t pezzo : caso.pezzi) {
            p.rispondi(pezzo);
            p.raccogli(30);
        }
        p.rispondi();
        EXPECT_TRUE(fino_al_riquadro(p, c, 1, 2));
        EXPECT_EQ(p.richieste(), 2);
    }
}

// The start key, and the first reply with it, typed before the reports
// come: the key and the reply are the player's, and answers that follow
// within 250 ms of the question still count.
TEST(Celle, AKeyBeforeTheReports) {
    Partita p(a_60(Avvio::Risponde::a_comando, true));
    ASSERT_TRUE(al_primo_tasto(p));
    p.batti("x" + std::to_string(domanda(1).giusta) + "\n");
    p.raccogli(20);
    p.rispondi();
    ASSERT_TRUE(aspetta_blocco(p, 2)) << "the first reply was lost";
    for (int i = 2; i <= numero_domande; ++i) p.batti("0\n");
    // 1, 3 for the right reply, 1 for each of the 32 skipped: 36.
    ASSERT_TRUE(p.aspetta(bordo_giu(36, 2))) << "no box for two-cell characters";
    EXPECT_NE(p.uscita().find(aiuti::riga_punteggio(36)), std::string::npos);
    p.batti(" ");
    EXPECT_TRUE(finisce_bene(p));
}

// A terminal that never answers delays the first question by 250 ms at the
// most, counted from the question, and only when the start key comes sooner
// than that; one that answers at once, not at all. Where the wait is owed,
// question 1 comes only once those 250 ms have passed; where it is not, it
// comes before they could have. The program's clock starts after the
// test's, so the wait is measured from before the program starts.
TEST(Celle, TheWaitForTheReports) {
    struct {
        const char* nome;
        Avvio::Risponde risponde;
        int dopo_ms;   // the key, after the question
        bool attende;  // question 1 waits for the 250 ms from the question
    } casi[] = {
        {"never, the key at once", Avvio::Risponde::mai, 0, true},
        {"never, the key after 300 ms", Avvio::Risponde::mai, 300, false},
        {"at once, the key at once", Avvio::Risponde::subito, 0, false},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        // Before the program starts, and so before its question.
        const auto avvio = orologio::now();
        Partita p(a_60(c.risponde, false));
        ASSERT_TRUE(al_primo_tasto(p));
        if (c.dopo_ms) p.raccogli(c.dopo_ms);
        const auto tasto = orologio::now();
        p.batti("x");
        ASSERT_TRUE(aspetta_blocco(p, 1));
        if (c.attende) {
            EXPECT_GE(ms_da(avvio), console::rapporti_ms) << "question 1 came before the wait was over";
            EXPECT_LT(ms_da(avvio), console::rapporti_ms + margine_ms) << "question 1 came long after the wait";
        } else {
            EXPECT_LT(ms_da(tasto), console::rapporti_ms) << "answers were waited for";
        }
    }
}

// A report that takes up the whole pause after a key's first byte: the
// report's ESC comes 100 ms after a lead byte of UTF-8, the rest of it 130
// ms later, past the key's 200 ms. What is left of the pause is no time, so
// the key ends there, as a key no byte follows, and question 1 comes
// without another byte typed. (Where the ESC is late, the key ends before
// it, and question 1 comes all the same.)
TEST(Celle, AReportThatTakesTheKeysPause) {
    Partita p(a_60(Avvio::Risponde::mai, false));
    ASSERT_TRUE(al_primo_tasto(p));
    p.batti("\xC3");
    p.raccogli(100);
    p.batti("\x1b");
    p.raccogli(130);
    p.batti("[12;3R");
    ASSERT_TRUE(aspetta_blocco(p, 1)) << "the key waited for a byte after its pause";
    std::string tasti;
    for (int i = 1; i <= numero_domande; ++i) tasti += "0\n";
    p.batti(tasti + " ");
    EXPECT_TRUE(finisce_bene(p));
    EXPECT_NE(p.uscita().find(aiuti::riga_punteggio(34)), std::string::npos);
}

// Where the terminal never reports, or reports that it draws every
// character one cell wide, a window of 80 columns or more gets the bytes of
// a file, with the question after the start prompt, a line end after each
// 80-character row of the box, where the console wraps, and the file's line
// ends made CR LF by the terminal; the start key and every reply come in
// one write, and between the file's bytes there is only the echo of each
// reply, which the player sees on a row of its own.
TEST(Celle, NothingLearnedTheBytesOfAFile) {
    const std::string saltate = aiuti::leggi_file(TELEQUIZ_DATI "/saltate.utf8");
    ASSERT_FALSE(saltate.empty());
    std::string file = saltate;
    const std::string fine_prompt = "iniziare)\n\n";
    ASSERT_NE(file.find(fine_prompt), std::string::npos);
    file.insert(file.find(fine_prompt) + fine_prompt.size(), sonda);
    // The box: seven rows of 80 characters, none of them a line end.
    size_t k = file.find("\u2554");
    ASSERT_NE(k, std::string::npos);
    for (int riga = 0; riga < 7; ++riga) {
        for (int caratteri = 0; caratteri < 80; ++caratteri) {
            do ++k;
            while (k < file.size() && (static_cast<unsigned char>(file[k]) & 0xC0) == 0x80);
        }
        file.insert(k++, "\n");
    }
    const std::vector<std::string> risposte(numero_domande, "0");
    struct {
        const char* nome;
        int colonne;
        Avvio::Risponde risponde;
    } casi[] = {
        {"80 columns, never", 80, Avvio::Risponde::mai},
        {"80 columns, one cell each", 80, Avvio::Risponde::subito},
        {"120 columns, one cell each", 120, Avvio::Risponde::subito},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        Avvio a = a_60(c.risponde, false);
        a.colonne = c.colonne;
        a.righe = 40;
        Partita p(a);
        ASSERT_TRUE(al_primo_tasto(p));
        p.raccogli(20);
        std::string tasti = "x";
        for (const std::string& r : risposte) tasti += r + "\n";
        p.batti(tasti + " ");
        EXPECT_TRUE(finisce_bene(p));
        p.raccogli(50);
        EXPECT_TRUE(come_un_file(p.uscita(), file, risposte, c.colonne));
    }
}

// Until the terminal has answered, the introduction is laid out to fit
// whether it draws à one cell wide or two: on a terminal that never
// answers, at 40 columns the rules' last word goes to a row of its own, as
// it must where à takes two cells, and at 37 the row with "conterà" is the
// one it is either way. Broken by hand.
TEST(Celle, TheRulesFitBeforeTheReports) {
    struct {
        int colonne;
        std::vector<std::string> righe;  // the second paragraph's
    } casi[] = {
        {40, {"Ogni risposta giusta vale 3 punti,", "quelle non date 1 punto ciascuna, ogni",
              "risposta che sbaglierai conter\u00e0 0", "punti."}},
        {37, {"Ogni risposta giusta vale 3 punti,", "quelle non date 1 punto ciascuna,",
              "ogni risposta che sbaglierai conter\u00e0", "0 punti."}},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.colonne);
        Avvio a = a_60(Avvio::Risponde::mai, true);
        a.colonne = c.colonne;
        Partita p(a);
        ASSERT_TRUE(al_primo_tasto(p));
        const std::vector<std::string> storia = p.vista().storia();
        const auto inizio = std::find(storia.begin(), storia.end(), c.righe.front());
        ASSERT_NE(inizio, storia.end()) << "no row \"" << c.righe.front() << "\"";
        ASSERT_GE(storia.end() - inizio, 4) << "the paragraph's first row is among the last three";
        EXPECT_EQ(std::vector<std::string>(inizio, inizio + 4), c.righe);
    }
}

// A key of a report's shape is no key, even once every report has come, as
// a report that comes later than any wait for it cannot be told from one:
// at the last key wait, Shift+F3, which xterm sends as ESC [ 1 ; 2 R, is
// passed over, shown nowhere, and the wait waits on for a key.
TEST(Celle, AReportsShapeIsNoKeyOnceTheReportsCame) {
    Partita p(a_60(Avvio::Risponde::subito, true));
    ASSERT_TRUE(al_primo_tasto(p));
    std::string tasti = "x";
    for (int i = 1; i <= numero_domande; ++i) tasti += "0\n";
    // 1, and 1 for each of the 33 skipped: 34.
    p.batti(tasti);
    ASSERT_TRUE(p.aspetta(bordo_giu(34, 2)));
    ASSERT_TRUE(p.aspetta_modo_tasto());
    p.raccogli(50);
    const size_t da = p.uscita().size();
    p.batti("\x1b[1;2R");
    EXPECT_TRUE(resta_in_attesa(p)) << "Shift+F3 ended the last key wait";
    EXPECT_EQ(p.uscita().substr(da), "") << "Shift+F3 was shown";
    p.batti(" ");
    EXPECT_TRUE(finisce_bene(p)) << "the key after it did not end the last key wait";
}

// Replies piped in, keys from the terminal: a key typed ahead with the
// start key, while the reports were waited for, is still the next key, as
// it is on a terminal that is not asked.
TEST(Celle, AKeyTypedAheadWithRepliesPipedIn) {
    Avvio a = a_60(Avvio::Risponde::mai, false);
    a.con_risposte = true;
    for (int i = 1; i <= numero_domande; ++i) a.risposte += "0\n";
    Partita p(a);
    ASSERT_TRUE(al_primo_tasto(p));
    p.batti("xy");
    EXPECT_TRUE(finisce_bene(p)) << "the key typed ahead did not end the last wait";
    EXPECT_NE(p.uscita().find(aiuti::riga_punteggio(34)), std::string::npos);
}

// A paste longer than a reply line can hold, typed with the start key while
// the reports are waited for: what the wait read ahead reaches the reply
// reader a line's worth at a time, and no byte of it is lost, so the reply
// after 4096 blanks still counts.
TEST(Celle, ALongPasteTypedAhead) {
    struct {
        const char* nome;
        std::string incollato;  // with the start key
        std::string poi;        // typed once the reports are no longer waited for
    } casi[] = {
        {"the reply in the paste", std::string(4096, ' ') + "2\n", ""},
        {"the reply typed after it", std::string(4095, ' '), "2\n"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        Partita p(a_60(Avvio::Risponde::mai, false));
        ASSERT_TRUE(al_primo_tasto(p));
        p.batti("x" + c.incollato);
        p.raccogli(300);
        if (!c.poi.empty()) p.batti(c.poi);
        EXPECT_TRUE(aspetta_blocco(p, 2)) << "the reply after the blanks was lost";
    }
}

// A run whose output goes elsewhere, played through: the start key, every
// question skipped, a key at the last wait, and a good end.
testing::AssertionResult salta_tutte(Partita& p) {
    if (!p.aspetta_modo_tasto()) return testing::AssertionFailure() << "no first key wait";
    std::string tasti = "x";
    for (int i = 1; i <= numero_domande; ++i) tasti += "0\n";
    p.batti(tasti);
    if (!p.aspetta_modo_tasto()) return testing::AssertionFailure() << "no last key wait";
    p.raccogli(silenzio_ms);
    p.batti(" ");
    return finisce_bene(p);
}

// Standard output on a terminal that is not the controlling one: the
// keyboard's terminal is not the one the text is on, so nothing is asked
// of either.
TEST(Celle, OutputOnAnotherTerminalAsksNothing) {
    Avvio a = a_60(Avvio::Risponde::subito, true);
    a.altro_terminale = true;
    a.sonda = false;
    Partita p(a);
    ASSERT_TRUE(p.avviata());
    EXPECT_TRUE(salta_tutte(p));
    EXPECT_EQ(p.richieste(), 0);
    EXPECT_NE(p.uscita_altra().find(aiuti::riga_punteggio(34)), std::string::npos);
    EXPECT_EQ(p.uscita_altra().find("\x1b"), std::string::npos) << "a request on the other terminal";
}

// The question needs five columns to leave nothing behind: a narrower
// window is not asked, and does not wait for reports: question 1 comes
// before 250 ms could have passed since the program started, let alone
// since a question. (At such widths the prompt itself is cut over rows.)
TEST(Celle, TheNarrowestWindowAsked) {
    for (int colonne : {4, 5}) {
        SCOPED_TRACE(colonne);
        Avvio a = a_60(Avvio::Risponde::mai, false);
        a.colonne = colonne;
        a.sonda = colonne >= 5;
        const auto avvio = orologio::now();
        Partita p(a);
        ASSERT_TRUE(p.avviata());
        ASSERT_TRUE(p.aspetta_modo_tasto());
        p.batti("x");
        ASSERT_TRUE(p.aspetta("FRIE"));
        if (colonne == 4) {
            EXPECT_LT(ms_da(avvio), console::rapporti_ms) << "answers were waited for";
        }
        std::string tasti;
        for (int i = 1; i <= numero_domande; ++i) tasti += "0\n";
        p.batti(tasti + " ");
        EXPECT_TRUE(finisce_bene(p));
    }
}

// Standard output to a file while the keyboard is the terminal, as
// `telequiz > risultato.txt` typed at a shell prompt: nothing is asked, and
// the file holds the bytes of any file.
TEST(Celle, OutputToAFileAsksNothing) {
    // Named after this process, as other runs of the suite may be at it too.
    const std::string file = testing::TempDir() + "telequiz-celle-" + std::to_string(getpid()) + ".txt";
    Avvio a = a_60(Avvio::Risponde::subito, true);
    a.file_uscita = file;
    a.sonda = false;
    Partita p(a);
    ASSERT_TRUE(p.avviata());
    EXPECT_TRUE(salta_tutte(p));
    EXPECT_EQ(p.richieste(), 0);
    EXPECT_EQ(aiuti::leggi_file(file), aiuti::leggi_file(TELEQUIZ_DATI "/saltate.utf8"));
    std::remove(file.c_str());
}

}  // namespace
}  // namespace pty
