// The reply line as the player edits it, on a real terminal: whole quizzes
// played with a fault typed at every question and mended with the editing
// keys, keys that edit nothing, a line wider than the window, the end of
// input, Ctrl-Z and Ctrl-C at a reply, the terminal's reports coming late,
// a paste, and echo off in the player's settings. What the player sees is
// read off the screen model: the reply rows, the question blocks, the box.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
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

// How long after a key's first byte its rest may come, after which an Esc
// is the Esc key; how long after the sonda a way out waits for the reports
// still owed: the program's own.
using console::resto_ms;
using console::sonda_ms;

// The keys, as terminals send them.
const std::string invio = "\r";
const std::string backspace = "\x7f";
const std::string sinistra = "\x1b[D";
const std::string canc = "\x1b[3~";  // Delete
const std::string shift_f3 = "\x1b[1;2R";

// The keys typed at question i, whose reply in the script is r, before
// Enter.
using Tasti = std::function<std::string(int i, const std::string& r)>;

// Each reply typed as it is.
const Tasti come_sono = [](int, const std::string& r) { return r; };

// ===========================================================================
// The screen of a quiz
// ===========================================================================

// A row of the screen as the screen model gives it: without its trailing
// blanks.
std::string a_destra_nulla(std::string s) { return s.substr(0, s.find_last_not_of(' ') + 1); }

// The title row of question i and its third option's row.
std::string titolo(int i) { return a_destra_nulla(domanda(i).titolo); }
std::string terza(int i) { return a_destra_nulla(std::string("3) ") + domanda(i).opzioni[2]); }

// Where each block of question i shown has its third option, in the rows
// of the screen's history: the reply line is drawn on the row after it.
std::vector<size_t> dopo_le_opzioni(const std::vector<std::string>& storia, int i) {
    std::vector<size_t> dove;
    for (size_t k = 0; k < storia.size(); ++k) {
        if (storia[k] != titolo(i)) continue;
        while (k < storia.size() && storia[k] != terza(i)) ++k;
        if (k < storia.size()) dove.push_back(k + 1);
    }
    return dove;
}

// Each question's block shown once, and between its third option and the
// next block's title just the rows `righe(i)` gives for question i: those
// of its reply line and the empty row before the next block. For the last
// question, the rows after the options begin with them.
testing::AssertionResult schermo_delle_righe(const Vista& v,
                                             const std::function<std::vector<std::string>(int)>& righe) {
    const std::vector<std::string> storia = v.storia();
    for (int i = 1; i <= numero_domande; ++i) {
        const std::vector<size_t> dove = dopo_le_opzioni(storia, i);
        if (dove.size() != 1)
            return testing::AssertionFailure() << "question " << i << " shown " << dove.size() << " times";
        std::vector<std::string> attese = righe(i);
        if (i < numero_domande) attese.push_back(titolo(i + 1));
        const auto da = storia.begin() + static_cast<long>(dove[0]);
        const std::vector<std::string> viste(da, da + std::min<long>(storia.end() - da, static_cast<long>(attese.size())));
        if (viste != attese) {
            auto f = testing::AssertionFailure() << "after question " << i << "'s options:";
            for (const std::string& r : viste) f << " \"" << r << "\"";
            f << "; expected:";
            for (const std::string& r : attese) f << " \"" << r << "\"";
            return f;
        }
    }
    return testing::AssertionSuccess();
}

// The screen of a whole quiz whose reply rows show `risposte`, one a row.
testing::AssertionResult schermo_delle_risposte(const Vista& v, const std::vector<std::string>& risposte) {
    return schermo_delle_righe(v, [&](int i) { return std::vector<std::string>{risposte[static_cast<size_t>(i - 1)], ""}; });
}

// The rows of the result box on the screen, from its top border, or none.
std::vector<std::string> riquadro_sullo_schermo(const Vista& v, const std::string& bordo_su, size_t righe) {
    const std::vector<std::string> s = v.schermo();
    const auto k = std::find(s.begin(), s.end(), bordo_su);
    if (k == s.end()) return {};
    return std::vector<std::string>(k, k + std::min<long>(s.end() - k, static_cast<long>(righe)));
}

// Waits until the screen holds (`vero`), taking in output meanwhile.
bool aspetta_schermo(Partita& p, const std::function<bool(const Vista&)>& vero) {
    for (int ms = 0; ms < attesa_ms; ms += 10) {
        if (vero(p.vista())) return true;
        p.raccogli(10);
    }
    return vero(p.vista());
}

// ===========================================================================
// A quiz played
// ===========================================================================

// From question `da` on, each question's keys typed once its block is shown,
// then Enter.
testing::AssertionResult rispondi(Partita& p, const aiuti::Copione& c, const Tasti& tasti, int da = 1) {
    if (c.risposte.size() != static_cast<size_t>(numero_domande))
        return testing::AssertionFailure() << "the script has " << c.risposte.size() << " replies";
    for (int i = da; i <= numero_domande; ++i) {
        if (!aspetta_blocco(p, i)) return testing::AssertionFailure() << "no question " << i;
        p.batti(tasti(i, c.risposte[static_cast<size_t>(i - 1)]) + invio);
    }
    return testing::AssertionSuccess();
}

// The result box with the score's line for `punti`, the last key wait
// waiting, and a key that ends the run well.
testing::AssertionResult alla_fine(Partita& p, int punti) {
    if (!p.aspetta(aiuti::riga_punteggio(punti)))
        return testing::AssertionFailure() << "no box with \"" << aiuti::riga_punteggio(punti) << "\"";
    testing::AssertionResult attesa = resta_in_attesa(p);
    if (!attesa) return attesa << " at the last key wait";
    p.batti(" ");
    return finisce_bene(p);
}

// The terminal's slave side, opened as one more of its users, as the
// player's shell holds it open: there the bytes typed and not read yet can
// be counted.
class Terminale {
public:
    // The terminal of process pid, its standard input.
    explicit Terminale(pid_t pid) {
        char nome[256];
        const std::string fd0 = "/proc/" + std::to_string(pid) + "/fd/0";
        const ssize_t n = readlink(fd0.c_str(), nome, sizeof nome - 1);
        if (n <= 0) return;
        nome[n] = '\0';
        fd_ = open(nome, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0 && !isatty(fd_)) close(fd_), fd_ = -1;
    }
    ~Terminale() {
        if (fd_ >= 0) close(fd_);
    }
    Terminale(const Terminale&) = delete;
    Terminale& operator=(const Terminale&) = delete;

    bool aperto() const { return fd_ >= 0; }

    // The bytes typed that no one has read, -1 where that cannot be said.
    // With canonical input on, only whole lines count.
    int non_letti() const {
        int n = -1;
        return fd_ >= 0 && ioctl(fd_, FIONREAD, &n) == 0 ? n : -1;
    }

private:
    int fd_ = -1;
};

// Waits until the program has read all that was typed.
bool aspetta_letti(Partita& p, const Terminale& t) {
    for (int ms = 0; ms < attesa_ms; ms += 5) {
        if (t.non_letti() == 0) return true;
        p.raccogli(5);
    }
    return false;
}

// ===========================================================================
// Faults mended at every question
// ===========================================================================

// A way of typing each reply: a fault, and the editing keys that mend it,
// around the script's reply; on a terminal set up as `postazione` says.
struct Stile {
    const char* nome;
    std::string prima;  // typed before the reply
    std::string dopo;   // typed after it, before Enter
    std::function<void(Avvio&)> postazione = {};
};

// The player's settings changed before the run, as `stty` does.
std::function<void(Avvio&)> con_stty(const std::function<void(termios&)>& cambia) {
    return [cambia](Avvio& a) { a.impostazioni = cambia; };
}

// Whole quizzes with the script's reply typed at every question amid a
// fault and the keys that mend it: what Enter sends is the reply, so the
// score is the one the script's row gives; each block is shown once; each
// reply row shows just the reply, drawn with no control but those of the
// line; and the run ends well, the settings as they were.
TEST(Modifica, AFaultMendedAtEveryQuestion) {
    const std::string nome = "punti-60.txt";
    const aiuti::Copione c = copione(nome);
    const Stile stili[] = {
        {"a wrong digit, Backspace", "7" + backspace, ""},
        {"a wrong digit, Ctrl-H", "7\b", ""},
        {"Left, the digit, Right, Backspace", "7" + sinistra, "\x1b[C" + backspace},
        {"Left and End in SS3 form", "7\x1bOD", "\x1bOF" + backspace},
        {"Ctrl-B, the digit, Ctrl-E, Backspace", "7\x02", "\x05" + backspace},
        {"Home (CSI 1 ~), the digit, End (CSI 4 ~)", "7\x1b[1~", "\x1b[4~" + backspace},
        {"Home (CSI 7 ~), the digit, End (CSI 8 ~)", "7\x1b[7~", "\x1b[8~" + backspace},
        {"Home (CSI H), the digit, End (CSI F)", "7\x1b[H", "\x1b[F" + backspace},
        {"Home, then Delete", "7", "\x1bOH" + canc},
        {"Ctrl-A, then Ctrl-D", "7", "\x01\x04"},
        {"\u00e8 typed and rubbed out", "\u00e8" + backspace, ""},
        {"\u20ac and \u65e5 typed and rubbed out", "\u20ac\u65e5" + backspace + backspace, ""},
        {"Ctrl-A, Ctrl-K", "78\x01\x0b", ""},
        {"Ctrl-A, Ctrl-F, Ctrl-K", "", "78\x01\x06\x0b"},
        {"Ctrl-U", "7 8\x15", ""},
        {"Ctrl-U amid the line", "87" + sinistra + "\x15", canc},
        {"Ctrl-W over \"7 8\"", "7 8\x17\x17", ""},
        {"Ctrl-W over \"7 8 \"", "7 8 \x17\x17", ""},
        {"Ctrl-L, then Backspace", "7\x0c" + backspace, ""},
        {"stty erase ^H kill ^X", "78\x18" "7\b", "", con_stty([](termios& t) {
             t.c_cc[VERASE] = '\b';
             t.c_cc[VKILL] = 0x18;
         })},
        {"stty erase # kill @ werase ^R", "78 9@7 8\x12\x12" "7#", "", con_stty([](termios& t) {
             t.c_cc[VERASE] = '#';
             t.c_cc[VKILL] = '@';
             t.c_cc[VWERASE] = 0x12;
         })},
        // Keys are UTF-8 where the locale says so, the terminal's flag off.
        {"\u00e8 rubbed out, UTF-8 from the locale alone", "\u00e8" + backspace, "",
         [](Avvio& a) {
             a.locale = "C.UTF-8";
             a.iutf8 = false;
         }},
#ifdef TELEQUIZ_LOCALE
        // One byte a character under an 8-bit locale, where nothing is asked.
        {"\u00e8 rubbed out under Latin-1", "\xe8" + backspace, "",
         [](Avvio& a) {
             a.locale = "it_IT.ISO-8859-1";
             a.ambiente = {"LOCPATH=" TELEQUIZ_LOCALE};
             a.iutf8 = false;
             a.schermo_utf8 = false;
             a.sonda = false;
         }},
#endif
    };
    for (const Stile& s : stili) {
        SCOPED_TRACE(s.nome);
        Avvio a;
        a.risponde = Avvio::Risponde::subito;
        if (s.postazione) s.postazione(a);
        Partita p(a);
        ASSERT_TRUE(al_primo_tasto(p));
        p.batti("x");
        ASSERT_TRUE(rispondi(p, c, [&](int, const std::string& r) { return s.prima + r + s.dopo; }));
        EXPECT_TRUE(alla_fine(p, c.punti));
        EXPECT_TRUE(schermo_delle_risposte(p.vista(), c.risposte));
    }
}

// Keys that edit nothing, one at each question in turn, typed amid a
// fault and the Backspace that mends it: none puts anything in the line or
// moves its cursor, so each reply is the script's, shown alone on its row,
// and the score is its row's. The lone Esc is one once nothing follows it
// for a key's pause, counted from when the program has read it.
TEST(Modifica, KeysThatEditNothing) {
    const std::string esc = "\x1b";
    const std::vector<std::string> tasti = {
        "\x1bOP",      // F1
        "\x1b[A",      // Up
        "\x1b[B",      // Down
        "\x1b[2~",     // Insert
        "\x1b[5~",     // Page Up
        "\x1b[6~",     // Page Down
        "\x1b[15~",    // F5
        "\x1b[1;5A",   // Ctrl-Up
        "\x1b[[A",     // F1 on the Linux console
        "\x1b\x1b[A",  // Meta-Up
        esc,           // Esc
        "\t",          // Tab
        "\x1bx",       // Alt+x
        "\x16",        // Ctrl-V, the driver's literal next
        "\x0f",        // Ctrl-O, the driver's discard
        "\x13",        // Ctrl-S, flow control but in key-wait mode
        "\x11",        // Ctrl-Q
        "\x12",        // Ctrl-R, the driver's reprint
        "\x07",        // Ctrl-G
        shift_f3,      // Shift+F3, of a report's shape
        "\xc2\x85",    // U+0085, a control
        "\x80",        // a byte of no character
    };
    const aiuti::Copione c = copione("punti-60.txt");
    Avvio a;
    a.risponde = Avvio::Risponde::subito;
    Partita p(a);
    ASSERT_TRUE(al_primo_tasto(p));
    Terminale t(p.pid());
    ASSERT_TRUE(t.aperto());
    p.batti("x");
    for (int i = 1; i <= numero_domande; ++i) {
        const std::string& tasto = tasti[static_cast<size_t>(i - 1) % tasti.size()];
        SCOPED_TRACE(testing::Message() << "question " << i << ", key " << testing::PrintToString(tasto));
        ASSERT_TRUE(aspetta_blocco(p, i));
        p.batti("7" + tasto);
        if (tasto == esc) {
            ASSERT_TRUE(aspetta_letti(p, t));
            p.raccogli(2 * resto_ms);
        }
        p.batti(backspace + c.risposte[static_cast<size_t>(i - 1)] + invio);
    }
    EXPECT_TRUE(alla_fine(p, c.punti));
    EXPECT_TRUE(schermo_delle_risposte(p.vista(), c.risposte));
}


// ===========================================================================
// A line wider than the window
// ===========================================================================

// On a window of 40 columns, a line longer than a row goes on over the
// next; Backspace rubs it out back across the edge, and what is typed then
// goes on from there. At each step the rows show just what the line holds:
// nothing is left of a character rubbed out, on the row it was on or the
// one above, and the reply, blanks and the digit, counts. The rows are
// written out by hand, without their trailing blanks, from the line's
// first to the empty one after it.
TEST(Modifica, ALineWiderThanTheWindow) {
    // The right reply to question 1, from the answer key.
    const std::string r = copione("tutte-giuste.txt").risposte.at(0);
    const std::string b39(39, ' ');
    struct {
        const char* nome;
        std::string battuto;
        int cancellati;                      // Backspaces then
        std::vector<std::string> dopo;       // the rows after them
        std::string ribattuto;               // typed then, before Enter
        std::vector<std::string> alla_fine;  // the rows after Enter
    } casi[] = {
        {"45 characters, back to the first row, 44 blanks and the digit", std::string(38, ' ') + "7777777", 7,
         {"", ""}, std::string(6, ' ') + r, {"", "    " + r, ""}},
        {"45 characters, the digit first, rubbed out down to it", r + b39 + "77777", 44, {r, ""}, "", {r, ""}},
        {"41 characters, back to a row of 39, the digit filling it", b39 + "77", 2, {"", ""}, r, {b39 + r, ""}},
    };
    // 1 for the start, 3 for question 1's right reply, and 1 for each of
    // the other 32, skipped.
    const int punti = 36;
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        Avvio a;
        a.colonne = 40;
        a.risponde = Avvio::Risponde::subito;
        Partita p(a);
        ASSERT_TRUE(al_primo_tasto(p));
        p.batti("x");
        ASSERT_TRUE(aspetta_blocco(p, 1));
        p.batti(caso.battuto + aiuti::ripeti(backspace, caso.cancellati));
        std::vector<std::string> viste;
        const bool mostrate = aspetta_schermo(p, [&](const Vista& v) {
            const std::vector<std::string> s = v.storia();
            const std::vector<size_t> dove = dopo_le_opzioni(s, 1);
            if (dove.size() != 1 || dove[0] + caso.dopo.size() > s.size()) return false;
            const auto da = s.begin() + static_cast<long>(dove[0]);
            viste.assign(da, da + static_cast<long>(caso.dopo.size()));
            return viste == caso.dopo && v.cursore().first == static_cast<int>(caso.battuto.size() - caso.cancellati) % a.colonne;
        });
        EXPECT_TRUE(mostrate) << "after the Backspaces the rows are " << testing::PrintToString(viste)
                              << ", the cursor at column " << p.vista().cursore().first;
        p.batti(caso.ribattuto + invio);
        ASSERT_TRUE(rispondi(p, copione("tutte-saltate.txt"), come_sono, 2));
        EXPECT_TRUE(alla_fine(p, punti));
        EXPECT_TRUE(schermo_delle_righe(p.vista(), [&](int i) {
            return i == 1 ? caso.alla_fine : std::vector<std::string>{"0", ""};
        }));
    }
}

// ===========================================================================
// The end of input
// ===========================================================================

// Ctrl-D on an empty line, at once or once what was typed is rubbed out,
// is the end of input: the rest of the questions pass as skipped, each
// still shown once with nothing on its reply row, the replies before it
// count, and the last key wait still waits for its key. The score is
// counted by hand: 1, 3 for each right reply before, 1 for each skipped.
TEST(Modifica, CtrlDOnAnEmptyLineEndsTheReplies) {
    const aiuti::Copione giuste = copione("tutte-giuste.txt");
    struct {
        const char* nome;
        int dove;           // the question it is typed at
        std::string prima;  // typed and rubbed out before it
        int punti;
    } casi[] = {
        {"at question 1", 1, "", 1 + 33},
        {"at question 11", 11, "", 1 + 3 * 10 + 23},
        {"at question 33, the line rubbed out", 33, "7 8" + backspace + "\x15", 1 + 3 * 32 + 1},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        Avvio a;
        a.risponde = Avvio::Risponde::subito;
        Partita p(a);
        ASSERT_TRUE(al_primo_tasto(p));
        p.batti("x");
        for (int i = 1; i < caso.dove; ++i) {
            ASSERT_TRUE(aspetta_blocco(p, i));
            p.batti(giuste.risposte.at(static_cast<size_t>(i - 1)) + invio);
        }
        ASSERT_TRUE(aspetta_blocco(p, caso.dove));
        p.batti(caso.prima + "\x04");
        EXPECT_TRUE(alla_fine(p, caso.punti));
        // No line end follows the end of input, as none follows it in the
        // terminal's own line editing: the next block's own ends the row.
        EXPECT_TRUE(schermo_delle_righe(p.vista(), [&](int i) {
            if (i < caso.dove) return std::vector<std::string>{giuste.risposte.at(static_cast<size_t>(i - 1)), ""};
            return std::vector<std::string>{""};
        }));
    }
}

// ===========================================================================
// Ctrl-Z and Ctrl-C at a reply
// ===========================================================================

// Ctrl-Z with part of the reply typed and the cursor amid it, the program
// a job of an interactive dash, which puts back no settings of its own:
// at dash's prompt the terminal has the player's settings, whole; after
// `fg` the line is drawn again on a row of its own below what dash wrote,
// with the cursor where it was, and typing goes on in it: Delete takes the
// character under the cursor, and the reply counts. Question 1 is shown
// once, its line left whole on the row after its options.
TEST(Modifica, CtrlZAtAReplyUnderDashThenFg) {
    if (access("/bin/dash", X_OK) != 0) GTEST_SKIP() << "no /bin/dash";
    const aiuti::Copione c = copione("punti-79.txt");
    const std::string r = c.risposte.at(0);
    Avvio a;
    a.argv = {"/bin/dash", "-i"};
    a.ambiente = {"PATH=/usr/bin:/bin", "PS1=$ "};
    a.risponde = Avvio::Risponde::subito;
    Partita p(a);
    ASSERT_TRUE(p.avviata());
    ASSERT_TRUE(p.aspetta("$ ")) << "no prompt from dash";
    p.batti(std::string(TELEQUIZ) + "\n");
    ASSERT_TRUE(p.aspetta(prompt)) << "no start prompt";
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "no start key wait";
    p.batti("x");
    ASSERT_TRUE(aspetta_blocco(p, 1));
    p.batti(r + "7" + sinistra);
    ASSERT_TRUE(aspetta_schermo(p, [](const Vista& v) { return v.cursore().first == 1; })) << "no Left drawn";
    p.batti("\x1a");
    ASSERT_TRUE(p.aspetta("Stopped")) << "Ctrl-Z did not stop the quiz";
    ASSERT_TRUE(p.aspetta("$ ")) << "no prompt after the stop";
    EXPECT_TRUE(stesse_in_tutto(p.prima(), p.impostazioni())) << "at dash's prompt, the settings not the player's";
    p.batti("fg\n");
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "no key-wait mode after fg";
    std::vector<std::string> dopo_fg;
    const bool di_nuovo = aspetta_schermo(p, [&](const Vista& v) {
        const std::vector<std::string> s = v.storia();
        const std::vector<size_t> dove = dopo_le_opzioni(s, 1);
        if (dove.size() != 1 || dove[0] >= s.size()) return false;
        // Up to the last row with anything on it: the screen's empty rows
        // below are no one's.
        auto fine = s.end();
        while (fine != s.begin() && fine[-1].empty()) --fine;
        if (fine <= s.begin() + static_cast<long>(dove[0])) return false;
        dopo_fg.assign(s.begin() + static_cast<long>(dove[0]), fine);
        return dopo_fg.size() > 2 && dopo_fg.front() == r + "7" && dopo_fg.back() == r + "7" &&
               v.cursore().first == 1;
    });
    EXPECT_TRUE(di_nuovo) << "the line not drawn again below, the cursor after the reply: "
                          << testing::PrintToString(dopo_fg);
    p.batti(canc + invio);
    ASSERT_TRUE(rispondi(p, c, come_sono, 2));
    ASSERT_TRUE(p.aspetta(aiuti::riga_punteggio(c.punti))) << "no box with the score " << c.punti;
    ASSERT_TRUE(resta_in_attesa(p)) << "at the last key wait";
    p.batti(" ");
    ASSERT_TRUE(p.aspetta("$ ")) << "no prompt after the quiz";
    p.batti("exit\n");
    EXPECT_TRUE(esce_con(p, 0));
    EXPECT_TRUE(p.vista().estranei().empty()) << "a control drawn: " << testing::PrintToString(p.vista().estranei());
    EXPECT_TRUE(stesse_in_tutto(p.prima(), p.impostazioni()));
    // The line left on the row after the options, then dash's rows, then
    // the line drawn again and mended.
    EXPECT_TRUE(schermo_delle_righe(p.vista(), [&](int i) {
        if (i > 1) return std::vector<std::string>{c.risposte.at(static_cast<size_t>(i - 1)), ""};
        std::vector<std::string> righe(dopo_fg.begin(), dopo_fg.end() - 1);
        righe.push_back(r);
        righe.push_back("");
        return righe;
    }));
}

// A run on a terminal that sends its reports only when told
// (Risponde::a_comando), at its first key wait, the sonda written just
// before `sondata`, with the terminal's unread bytes at hand.
struct Trattenuti {
    Partita p{[] {
        Avvio a;
        a.risponde = Avvio::Risponde::a_comando;
        return a;
    }()};
    bool attesa = al_primo_tasto(p);
    orologio::time_point sondata = orologio::now();
    Terminale t{p.pid()};

    bool pronta() const { return attesa && t.aperto(); }
};

// Once the run is over: no report echoed by the terminal's driver in the
// output after `da`, and none left in its input for the shell.
void nulla_per_la_shell(Trattenuti& r, size_t da) {
    EXPECT_EQ(r.p.uscita().find("^[", da), std::string::npos) << "the driver echoed a report";
    // Only whole lines are counted in canonical mode.
    termios grezze = r.p.impostazioni();
    grezze.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    ASSERT_TRUE(r.p.imposta(grezze));
    EXPECT_EQ(r.t.non_letti(), 0) << "the reports were left for the shell";
}

// Ctrl-C at a reply while the terminal's reports to the sonda are still on
// their way: the program waits for them in key-wait mode, for up to a
// second after the sonda, before it dies of SIGINT, so that they reach no
// one after it: not echoed by the terminal's driver (^[[...R), not left in
// its input for the shell. The settings are the player's, whole. The
// reports come 300 ms after Ctrl-C; where the machine was so slow that
// the second was over by then, the run is tried again.
TEST(Modifica, CtrlCAtAReplyWithReportsOwed) {
    for (int volta = 1; volta <= 3; ++volta) {
        SCOPED_TRACE(testing::Message() << "try " << volta);
        Trattenuti r;
        ASSERT_TRUE(r.pronta()) << "no first key wait, or its terminal not to be looked at";
        Partita& p = r.p;
        p.batti("x");
        ASSERT_TRUE(aspetta_blocco(p, 1));
        p.batti("2");
        ASSERT_TRUE(p.aspetta("2")) << "the reply not drawn";
        const size_t da = p.uscita().size();
        p.batti("\x03");
        p.raccogli(300);
        const int presto = p.stato(0);
        if (ms_da(r.sondata) >= sonda_ms - 50) continue;
        EXPECT_EQ(presto, -1) << "it ended before the reports came: " << descrivi_stato(presto);
        p.rispondi();
        if (presto == -1) {
            EXPECT_TRUE(muore_di(p, SIGINT));
        }
        EXPECT_TRUE(stesse_in_tutto(p.prima(), p.impostazioni()));
        p.raccogli(50);
        // The line left on its row, the cursor at the start of the next.
        const std::vector<std::string> schermo = p.vista().schermo();
        const std::pair<int, int> cursore = p.vista().cursore();
        EXPECT_EQ(cursore.first, 0);
        ASSERT_GT(cursore.second, 0);
        EXPECT_EQ(schermo[static_cast<size_t>(cursore.second - 1)], "2") << "the reply line not left whole";
        EXPECT_TRUE(p.vista().estranei().empty()) << "a control drawn: " << testing::PrintToString(p.vista().estranei());
        nulla_per_la_shell(r, da);
        return;
    }
    GTEST_SKIP() << "the second after the sonda was over each time before the reports could come";
}

// A whole quiz pasted in with the start key and the last key, on a terminal
// whose reports are late: the last key is the way out, and it waits for the
// reports owed, up to the second after the sonda, so that they reach the
// program and not the shell after it.
TEST(Modifica, TheLastKeyWaitsForTheReportsOwed) {
    for (int volta = 1; volta <= 3; ++volta) {
        SCOPED_TRACE(testing::Message() << "try " << volta);
        Trattenuti r;
        ASSERT_TRUE(r.pronta()) << "no first key wait, or its terminal not to be looked at";
        Partita& p = r.p;
        std::string tutto = "x";
        for (int i = 0; i < numero_domande; ++i) tutto += "0\n";
        p.batti(tutto + " ");
        ASSERT_TRUE(p.aspetta(aiuti::riga_punteggio(1 + numero_domande))) << "no box for all skipped";
        const size_t da = p.uscita().size();
        p.raccogli(300);
        const int presto = p.stato(0);
        if (ms_da(r.sondata) >= sonda_ms - 50) continue;
        EXPECT_EQ(presto, -1) << "it ended before the reports came: " << descrivi_stato(presto);
        p.rispondi();
        EXPECT_TRUE(finisce_bene(p));
        nulla_per_la_shell(r, da);
        return;
    }
    GTEST_SKIP() << "the second after the sonda was over each time before the reports could come";
}

// ===========================================================================
// The terminal's reports, late
// ===========================================================================

// The terminal answers the sonda only once the player has typed the reply
// at question 1, and in two pieces: the first report whole, or only its
// ESC [ and a digit, or only its ESC, the rest after a key's pause. Every
// byte of them is taken out of the line: the reply counts, question 1 is
// not asked again, its row shows just the reply, no control drawn is
// foreign to the line; and what they say (a window drawing the box's lines
// and the letters two cells wide, xterm -cjk_width) holds for what is drawn
// after them: the result box has two-cell lines, as `riquadro_di` makes it.
TEST(Modifica, LateReportsInPiecesNeverShown) {
    const aiuti::Copione c = copione("punti-79.txt");
    const std::vector<std::string> riquadro = aiuti::riquadro_di(c.punti, 80, aiuti::in_celle(aiuti::in_utf8, 2, 2));
    struct {
        const char* nome;
        int ritardo_ms;  // before the first piece, after the reply is typed
        int primi;       // bytes sent first; -1: the first report whole
        int pausa_ms;    // before the rest
    } casi[] = {
        {"the first report, then the second", 0, -1, 50},
        {"ESC [ and a digit, the rest after a key's pause", 0, 3, 2 * resto_ms},
        {"the ESC alone, the rest after a key's pause", 0, 1, 2 * resto_ms},
        {"both, more than a second after the sonda", sonda_ms, -1, 0},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        Avvio a;
        a.risponde = Avvio::Risponde::a_comando;
        a.larghe_ambigue = true;
        Partita p(a);
        ASSERT_TRUE(al_primo_tasto(p));
        p.batti("x");
        ASSERT_TRUE(aspetta_blocco(p, 1));
        const std::string& r = c.risposte.at(0);
        p.batti(r);
        ASSERT_TRUE(p.aspetta(r)) << "the reply not drawn";
        const size_t primo = p.dovute().find('R') + 1;
        ASSERT_NE(primo, 0u) << "no report held back";
        p.raccogli(caso.ritardo_ms);
        p.rispondi(caso.primi < 0 ? primo : static_cast<size_t>(caso.primi));
        p.raccogli(caso.pausa_ms);
        p.rispondi();
        p.batti(invio);
        ASSERT_TRUE(rispondi(p, c, come_sono, 2));
        EXPECT_TRUE(alla_fine(p, c.punti));
        EXPECT_TRUE(schermo_delle_risposte(p.vista(), c.risposte));
        EXPECT_EQ(riquadro_sullo_schermo(p.vista(), riquadro.front(), riquadro.size()), riquadro)
            << "the box not drawn in two-cell lines";
    }
}

// The reports come while the reply line of question 1 is being edited, on
// a window of 40 columns, and say that the letters take two cells; at
// question `dove`, 1 or 2, an è is typed after the reply and 38 blanks, at
// the row's last column: it does not fit there, and goes to the next row,
// as the terminal puts it; rubbed out, the line is one row again, and
// nothing else is left on the screen. The rows written out by hand. The
// other replies typed as they are, and the score the script's.
void reports_hold_for_what_is_drawn_after(int dove) {
    const aiuti::Copione c = copione("punti-79.txt");
    Avvio a;
    a.colonne = 40;
    a.risponde = Avvio::Risponde::a_comando;
    a.larghe_ambigue = true;
    Partita p(a);
    ASSERT_TRUE(al_primo_tasto(p));
    Terminale t(p.pid());
    ASSERT_TRUE(t.aperto());
    p.batti("x");
    ASSERT_TRUE(aspetta_blocco(p, 1));
    p.batti(c.risposte.at(0));
    ASSERT_TRUE(p.aspetta(c.risposte.at(0))) << "the reply not drawn";
    p.rispondi();
    ASSERT_TRUE(aspetta_letti(p, t)) << "the reports not read";
    if (dove == 2) {
        p.batti(invio);
        ASSERT_TRUE(aspetta_blocco(p, 2));
    }
    const std::string& r = c.risposte.at(static_cast<size_t>(dove - 1));
    if (dove == 2) p.batti(r);
    // The reply and 38 blanks take 39 columns: è, two cells, begins the
    // second row.
    p.batti(std::string(38, ' ') + "\u00e8");
    std::vector<std::string> viste;
    const auto righe = [&](const std::vector<std::string>& attese, int colonna) {
        return aspetta_schermo(p, [&](const Vista& v) {
            const std::vector<std::string> s = v.storia();
            const std::vector<size_t> dopo = dopo_le_opzioni(s, dove);
            if (dopo.size() != 1) return false;
            const auto da = s.begin() + static_cast<long>(dopo[0]);
            viste.assign(da, da + std::min<long>(s.end() - da, static_cast<long>(attese.size())));
            return viste == attese && v.cursore().first == colonna;
        });
    };
    EXPECT_TRUE(righe({r, "\u00e8"}, 2)) << "with \u00e8: " << testing::PrintToString(viste)
                                           << ", the cursor at column " << p.vista().cursore().first;
    p.batti(backspace);
    EXPECT_TRUE(righe({r, ""}, 39)) << "\u00e8 rubbed out: " << testing::PrintToString(viste)
                                      << ", the cursor at column " << p.vista().cursore().first;
    p.batti(invio);
    ASSERT_TRUE(rispondi(p, c, come_sono, dove + 1));
    EXPECT_TRUE(alla_fine(p, c.punti));
    EXPECT_TRUE(schermo_delle_risposte(p.vista(), c.risposte));
}

TEST(Modifica, LateReportsHoldForTheLinesAfterThem) { reports_hold_for_what_is_drawn_after(2); }

// The reports come while question 1's line is being edited: the è typed
// after them is counted in the cells they tell, or a CR LF would follow it
// and, rubbed out, the line would be drawn one row too low, its first row
// left on the screen.
TEST(Modifica, LateReportsHoldForTheLineBeingEdited) { reports_hold_for_what_is_drawn_after(1); }

// A reply of 45 blanks and its digit, two rows on a window of 40 columns,
// then the window made 20 columns wide, as xterm does it, its rows cut and
// not wrapped again: the line is drawn again for the new width, on three
// rows from its first, the cursor after the digit; made 40 wide again, on
// two rows from the same first one, the third erased; Enter still gives
// the reply, and the score is the script's.
TEST(Modifica, AResizeDrawsTheLineAgain) {
    const aiuti::Copione c = copione("punti-79.txt");
    Avvio a;
    a.colonne = 40;
    Partita p(a);
    ASSERT_TRUE(al_primo_tasto(p));
    p.batti("x");
    ASSERT_TRUE(aspetta_blocco(p, 1));
    const std::string& r = c.risposte.at(0);
    ASSERT_EQ(r.size(), 1u);
    p.batti(std::string(45, ' ') + r);
    std::vector<std::string> viste;
    const auto righe = [&](const std::vector<std::string>& attese, int colonna) {
        return aspetta_schermo(p, [&](const Vista& v) {
            const std::vector<std::string> s = v.storia();
            const std::vector<size_t> dopo = dopo_le_opzioni(s, 1);
            if (dopo.size() != 1) return false;
            const auto da = s.begin() + static_cast<long>(dopo[0]);
            viste.assign(da, s.end());
            while (!viste.empty() && viste.back().empty()) viste.pop_back();
            return viste == attese && v.cursore().first == colonna;
        });
    };
    EXPECT_TRUE(righe({"", "     " + r}, 6)) << "at 40 columns: " << testing::PrintToString(viste);
    ASSERT_TRUE(p.ridimensiona(20, a.righe));
    EXPECT_TRUE(righe({"", "", "     " + r}, 6)) << "at 20 columns: " << testing::PrintToString(viste)
                                                  << ", the cursor at column " << p.vista().cursore().first;
    // Back to 40 columns, for the questions after it to be laid out as
    // the other tests see them: the line drawn again once more.
    ASSERT_TRUE(p.ridimensiona(40, a.righe));
    EXPECT_TRUE(righe({"", "     " + r}, 6)) << "at 40 columns again: " << testing::PrintToString(viste);
    p.batti(invio);
    ASSERT_TRUE(rispondi(p, c, come_sono, 2));
    EXPECT_TRUE(alla_fine(p, c.punti));
}

// ===========================================================================
// A paste, Shift+F3, echo off
// ===========================================================================

// All 33 replies of a script pasted in one write, with the start key or
// once question 1 is shown, their lines ended as the paste's text has them
// (LF) or as the terminal sends Enter (CR): each reply goes to its own
// question, each drawn on its own row once the block is shown, each block
// shown once, and the score is the script's row's.
TEST(Modifica, APastedQuiz) {
    const aiuti::Copione c = copione("punti-79.txt");
    struct {
        const char* nome;
        bool con_il_tasto;
        const char* fine_riga;
    } casi[] = {
        {"with the start key, LF", true, "\n"},
        {"after question 1 is shown, CR", false, "\r"},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        std::string incollato;
        for (const std::string& r : c.risposte) incollato += r + caso.fine_riga;
        Avvio a;
        a.risponde = Avvio::Risponde::subito;
        Partita p(a);
        ASSERT_TRUE(al_primo_tasto(p));
        if (caso.con_il_tasto) {
            p.batti("x" + incollato);
        } else {
            p.batti("x");
            ASSERT_TRUE(aspetta_blocco(p, 1));
            p.batti(incollato);
        }
        EXPECT_TRUE(alla_fine(p, c.punti));
        EXPECT_TRUE(schermo_delle_risposte(p.vista(), c.risposte));
    }
}

// Shift+F3, which xterm sends as ESC [ 1 ; 2 R, the shape of a report,
// typed at the start prompt before the terminal's reports come, amid the
// first reply, and at the last key wait: it is no key. The start wait
// waits on, the reply is the one typed, the last wait waits on, and the
// score is the script's row's.
TEST(Modifica, ShiftF3IsNoKey) {
    const aiuti::Copione c = copione("punti-79.txt");
    struct {
        const char* nome;
        Avvio::Risponde risponde;
    } casi[] = {
        {"the reports late", Avvio::Risponde::a_comando},
        {"the reports never sent", Avvio::Risponde::mai},
    };
    for (const auto& caso : casi) {
        SCOPED_TRACE(caso.nome);
        Avvio a;
        a.risponde = caso.risponde;
        Partita p(a);
        ASSERT_TRUE(al_primo_tasto(p));
        p.batti(shift_f3);
        EXPECT_TRUE(resta_in_attesa(p));
        EXPECT_EQ(p.uscita().find(domanda(1).titolo), std::string::npos) << "Shift+F3 ended the start key wait";
        p.rispondi();
        p.batti("x");
        ASSERT_TRUE(rispondi(p, c, [](int i, const std::string& r) {
            return i == 1 ? "7" + shift_f3 + backspace + r : r;
        }));
        ASSERT_TRUE(p.aspetta(riga_punteggio("punti-79.txt")));
        ASSERT_TRUE(p.aspetta_modo_tasto());
        p.batti(shift_f3);
        EXPECT_TRUE(resta_in_attesa(p)) << "Shift+F3 ended the last key wait";
        p.batti(" ");
        EXPECT_TRUE(finisce_bene(p));
        EXPECT_TRUE(schermo_delle_risposte(p.vista(), c.risposte));
    }
}

// With echo off in the player's settings (`stty -echo`), nothing of a
// reply line is drawn, Enter's line end and Ctrl-L's drawing included, as
// the terminal's own line editing draws nothing then; the line is edited
// all the same, and the replies count.
TEST(Modifica, EchoOffDrawsNoReply) {
    const aiuti::Copione c = copione("punti-60.txt");
    Avvio a;
    a.risponde = Avvio::Risponde::subito;
    a.impostazioni = [](termios& t) { t.c_lflag &= ~static_cast<tcflag_t>(ECHO); };
    Partita p(a);
    ASSERT_TRUE(al_primo_tasto(p));
    p.batti("x");
    ASSERT_TRUE(rispondi(p, c, [](int, const std::string& r) { return "7\x0c" + backspace + r; }));
    EXPECT_TRUE(alla_fine(p, c.punti));
    EXPECT_TRUE(schermo_delle_righe(p.vista(), [](int) { return std::vector<std::string>{""}; }));
}

}  // namespace
}  // namespace pty
