// Keys on a real terminal: the start key read whole and unseen, keys typed
// ahead, and key waits that read the terminal whatever standard input is.
#include <dirent.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/kcmp.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quiz/domande.h"
#include "tests/pty/passi.h"
#include "tests/pty/vista.h"

namespace pty {
namespace {

using pty::operator<<;  // found for the parameters when gtest prints them

// ===========================================================================
// The settings of a key wait
// ===========================================================================

// The settings a key wait reads the terminal in, from those before it: one
// byte at a time as it comes, with no line editing, no echo, no Ctrl-V or
// Ctrl-O taken by the driver, Ctrl-S and Ctrl-Q as keys, and Ctrl-C,
// Ctrl-\ and Ctrl-Z still the signals they were. A read waits for one byte
// (VMIN 1) and for no timer (VTIME 0): a timer that ran out would end a read
// with nothing. The harness's settings before the run have VMIN 0 and
// VTIME 7, so that settings that leave either as it was show.
testing::AssertionResult per_un_tasto(const termios& prima, const termios& t) {
    if (t.c_lflag & (ICANON | ECHO | IEXTEN)) {
        return testing::AssertionFailure() << "line editing, echo or IEXTEN on: c_lflag " << esadecimale(t.c_lflag);
    }
    if (!(t.c_lflag & ISIG)) return testing::AssertionFailure() << "no signal keys: c_lflag " << esadecimale(t.c_lflag);
    if (t.c_iflag & IXON) return testing::AssertionFailure() << "flow control on: c_iflag " << esadecimale(t.c_iflag);
    if (t.c_cc[VMIN] != 1 || t.c_cc[VTIME] != 0) {
        return testing::AssertionFailure() << "VMIN " << int(t.c_cc[VMIN]) << " VTIME " << int(t.c_cc[VTIME])
                                           << ", not 1 and 0";
    }
    for (int c : {VINTR, VQUIT, VSUSP}) {
        if (t.c_cc[c] != prima.c_cc[c]) {
            return testing::AssertionFailure() << "c_cc[" << c << "] " << int(prima.c_cc[c]) << " became "
                                               << int(t.c_cc[c]);
        }
    }
    return testing::AssertionSuccess();
}

// Whether process pid has its handlers in place, as /proc shows them: for
// the signals that end it or stop it from the terminal, SIGCONT and
// SIGWINCH, all caught from the first key wait to the end of the run.
testing::AssertionResult segnali_presi(pid_t pid) {
    unsigned long long presi;
    if (!maschera(pid, "SigCgt", presi)) return testing::AssertionSuccess() << "no /proc";
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH}) {
        if (!(presi >> (sig - 1) & 1)) {
            return testing::AssertionFailure() << "signal " << sig << " not caught: SigCgt " << esadecimale(presi);
        }
    }
    return testing::AssertionSuccess();
}

// ===========================================================================
// The start key
// ===========================================================================

struct Tasto {
    const char* nome;
    const char* byte;
    const char* dopo = nullptr;  // the rest of the key, 100 ms later, as over a slow link
};

class PrimoTasto : public testing::TestWithParam<Tasto> {};

// The key at the start prompt is read whole, not shown, and not taken as a
// reply: question 1 is shown once, nothing after it, and waits, with the
// terminal in key-wait mode and the handlers in place, as from the first
// key wait to the end of the run. Then "1" and Enter: the player sees "1"
// on the reply row, the program's echo of it, and question 2 follows. The
// terminal reports to the sonda at once, as xterm does.
TEST_P(PrimoTasto, NotEchoedNotAReply) {
    Avvio a;
    a.locale = "C.UTF-8";
    a.risponde = Avvio::Risponde::subito;
    Partita p(a);
    ASSERT_TRUE(al_primo_tasto(p));
    size_t da = p.uscita().size();
    p.batti(GetParam().byte);
    if (GetParam().dopo) {
        p.raccogli(100);
        p.batti(GetParam().dopo);
    }

    ASSERT_TRUE(p.aspetta(blocco_ascii(1)));
    p.raccogli(silenzio_ms);
    EXPECT_EQ(p.uscita().substr(da), blocco_ascii(1))
        << "the key was echoed, or question 1 did not stay waiting";
    EXPECT_TRUE(per_un_tasto(p.prima(), p.impostazioni())) << "at a reply";
    EXPECT_TRUE(segnali_presi(p.pid())) << "at a reply";

    p.batti("1\n");
    ASSERT_TRUE(aspetta_blocco(p, 2));
    p.raccogli(silenzio_ms);
    EXPECT_TRUE(risposta_vista(p, 1, "1"));
    const std::string titolo = std::string("\r\n") + domanda(1).titolo + "\r\n";
    EXPECT_EQ(p.uscita().find(titolo, p.uscita().find(titolo) + 1), std::string::npos) << "question 1 shown again";
}

INSTANTIATE_TEST_SUITE_P(Pty, PrimoTasto,
                         testing::Values(Tasto{"digit", "2"},
                                         Tasto{"arrow_up", "\x1b[A"},
                                         Tasto{"F1_ss3", "\x1bOP"},
                                         Tasto{"F5_csi", "\x1b[15~"},
                                         Tasto{"alt_x", "\x1bx"},
                                         Tasto{"bare_esc", "\x1b"},
                                         Tasto{"ctrl_up_csi_params", "\x1b[1;5A"},
                                         Tasto{"linux_console_F1", "\x1b[[A"},
                                         Tasto{"rxvt_alt_up", "\x1b\x1b[A"},
                                         Tasto{"meta_F5", "\x1b\x1b[15~"},
                                         Tasto{"arrow_up_slow", "\x1b", "[A"},
                                         Tasto{"F1_linux_console_slow", "\x1b[[", "A"},
                                         Tasto{"ctrl_s", "\x13"},
                                         Tasto{"ctrl_q", "\x11"},
                                         Tasto{"ctrl_v", "\x16"},
                                         Tasto{"utf8_e_grave", "\xC3\xA8"},
                                         Tasto{"utf8_e_grave_slow", "\xC3", "\xA8"},
                                         Tasto{"utf8_euro", "\xE2\x82\xAC"},
                                         Tasto{"utf8_replacement_char", "\xEF\xBF\xBD"},
                                         Tasto{"utf8_above_bmp", "\xF0\x9F\x98\x80"},
                                         Tasto{"utf8_last_code_point", "\xF4\x8F\xBF\xBF"},
                                         Tasto{"utf8_above_bmp_slow", "\xF0\x9F", "\x98\x80"}),
                         PerNome());

class TastoERisposta : public testing::TestWithParam<Tasto> {};

// The start key and the reply to question 1 in one write, as a paste or a
// quick hand gives them: the key ends where its bytes say, and what follows
// it is the reply, which counts, so question 2 follows at once. The key is
// not shown; the reply is, as typed, on the row under question 1, which is
// shown once.
TEST_P(TastoERisposta, WhatFollowsTheKeyIsTheFirstReply) {
    Partita p(80, 24, "C.UTF-8");
    ASSERT_TRUE(al_primo_tasto(p));
    const size_t da = p.uscita().size();
    p.batti(std::string(GetParam().byte) + "1\n");
    ASSERT_TRUE(aspetta_blocco(p, 2));
    p.raccogli(silenzio_ms);
    EXPECT_EQ(p.uscita().compare(da, blocco_ascii(1).size(), blocco_ascii(1)), 0)
        << "the key was echoed before question 1";
    EXPECT_TRUE(risposta_vista(p, 1, "1"));
    EXPECT_EQ(p.uscita().find(blocco_ascii(1), da + 1), std::string::npos) << "question 1 shown again";
    EXPECT_TRUE(per_un_tasto(p.prima(), p.impostazioni())) << "at a reply";
}

INSTANTIATE_TEST_SUITE_P(Pty, TastoERisposta,
                         testing::Values(Tasto{"digit", "2"},
                                         Tasto{"arrow_up", "\x1b[A"},
                                         Tasto{"utf8_e_grave", "\xC3\xA8"},
                                         // DEL ends the character it follows, and is part of the key.
                                         Tasto{"utf8_lead_then_del", "\xE2\x7F"},
                                         // C1 is no lead: a key of one byte.
                                         Tasto{"c1_byte", "\xC1"},
                                         // U+07D0, from DF, the highest lead of two.
                                         Tasto{"utf8_u07d0", "\xDF\x90"},
                                         // An Italian keyboard's keys from C2, the lowest lead.
                                         Tasto{"utf8_pound", "\xC2\xA3"},
                                         Tasto{"utf8_degree", "\xC2\xB0"},
                                         Tasto{"utf8_section", "\xC2\xA7"},
                                         // The edges of the leads of three and four bytes.
                                         Tasto{"utf8_u0905_from_e0", "\xE0\xA4\x85"},
                                         Tasto{"utf8_replacement_char_from_ef", "\xEF\xBF\xBD"},
                                         Tasto{"utf8_u10000_from_f0", "\xF0\x90\x80\x80"},
                                         Tasto{"utf8_last_code_point_from_f4", "\xF4\x8F\xBF\xBF"},
                                         // F5 is no lead: a key of one byte.
                                         Tasto{"f5_byte", "\xF5"}),
                         PerNome());

// ===========================================================================
// Key-wait mode, from the first key wait to the end
// ===========================================================================

struct Attesa {
    const char* nome;
    enum Quale { primo_tasto, risposta, ultimo_tasto } quale;
    bool dopo_fg = false;  // Ctrl-Z and fg at it first
};

class ModoTasto : public testing::TestWithParam<Attesa> {};

// At each kind of wait, for a key or at a reply line half typed, and after
// Ctrl-Z and fg at it, the terminal is in the settings for one key; and
// SIGKILL at it, which no program outlives to put anything back, leaves
// them so: they were the program's, not a moment of their change.
TEST_P(ModoTasto, OneByteWithNoTimer) {
    const Attesa& attesa = GetParam();
    Avvio a;
    a.risponde = Avvio::Risponde::subito;  // nothing owed to the sonda at Ctrl-Z
    Partita p(a);
    ASSERT_TRUE(al_primo_tasto(p));
    p.raccogli(50);  // the reports read, not thrown away by Ctrl-Z and waited for
    if (attesa.quale == Attesa::risposta) {
        p.batti("x");
        ASSERT_TRUE(aspetta_blocco(p, 1));
        p.batti("0\n");
        ASSERT_TRUE(aspetta_blocco(p, 2));
        p.batti("3");
        ASSERT_TRUE(p.aspetta("3")) << "the reply line's key not shown";
    }
    if (attesa.quale == Attesa::ultimo_tasto) {
        p.batti("x");
        ASSERT_TRUE(aspetta_blocco(p, 1));
        std::string risposte;
        for (int i = 1; i <= numero_domande; ++i) risposte += "0\n";
        p.batti(risposte);
        ASSERT_TRUE(p.aspetta(riga_punteggio("tutte-saltate.txt")));
        ASSERT_TRUE(p.aspetta_modo_tasto()) << "no last key wait";
    }
    if (attesa.dopo_fg) {
        ASSERT_TRUE(ferma_e_riprendi(p));
        ASSERT_TRUE(p.aspetta_modo_tasto()) << "fg did not bring back key-wait mode";
    }
    EXPECT_TRUE(per_un_tasto(p.prima(), p.impostazioni()));
    ASSERT_EQ(kill(p.pid(), SIGKILL), 0);
    ASSERT_TRUE(muore_di(p, SIGKILL));
    EXPECT_TRUE(per_un_tasto(p.prima(), p.impostazioni())) << "after SIGKILL";
}

INSTANTIATE_TEST_SUITE_P(Pty, ModoTasto,
                         testing::Values(Attesa{"start_key", Attesa::primo_tasto},
                                         Attesa{"start_key_after_ctrl_z_fg", Attesa::primo_tasto, true},
                                         Attesa{"reply", Attesa::risposta},
                                         Attesa{"reply_after_ctrl_z_fg", Attesa::risposta, true},
                                         Attesa{"last_key", Attesa::ultimo_tasto},
                                         Attesa{"last_key_after_ctrl_z_fg", Attesa::ultimo_tasto, true}),
                         PerNome());

// Every change of the terminal's settings fails with EIO, as when the
// terminal is hung up between the program's look at the foreground and its
// setting: the start key wait gives up at once, as on any terminal it
// cannot have one key at a time, rather than try again for ever with the
// signals held off. So question 1 comes with no key typed, and Ctrl-C at
// its reply ends the run as usual, the settings as they were.
TEST(Impostazioni, ASettingThatFailsWithEioIsNotTriedAgain) {
    Avvio a;
    a.ambiente = con_guasto("tcsetattr_eio");
    if (a.ambiente.empty()) GTEST_SKIP() << "no library of faults to preload here";
    a.sonda = false;
    Partita p(a);
    ASSERT_TRUE(p.avviata());
    ASSERT_TRUE(p.aspetta(prompt)) << "no start prompt";
    EXPECT_TRUE(aspetta_blocco(p, 1)) << "no question 1 without a key";
    p.batti("\x03");
    EXPECT_TRUE(muore_di(p, SIGINT));
    EXPECT_TRUE(stesse_in_tutto(p.prima(), p.impostazioni()));
}

// ===========================================================================
// Keys typed ahead, and replies from elsewhere
// ===========================================================================

const std::string tutte_giuste = percorso_risposte("tutte-giuste.txt");

// The start key, all 33 replies and the last key in one write, as a paste:
// the replies are taken one line at a time, and the key after the last one
// is left for the last wait.
TEST(Anticipo, AWholeQuizInOneBurst) {
    std::string risposte = aiuti::leggi_file(tutte_giuste);
    ASSERT_FALSE(risposte.empty()) << tutte_giuste;
    Partita p(80, 24, "C.UTF-8");
    ASSERT_TRUE(al_primo_tasto(p));
    p.batti("x" + risposte + " ");
    EXPECT_TRUE(finisce_bene(p)) << "the last key did not end the run";
    EXPECT_TRUE(p.aspetta(riga_punteggio("tutte-giuste.txt")));
}

// A key typed before the program runs is the first wait's key.
TEST(Anticipo, AKeyTypedBeforeTheStart) {
    Avvio a;
    a.battuto_prima = "x";
    Partita p(a);
    ASSERT_TRUE(p.avviata());
    ASSERT_TRUE(p.aspetta(prompt));
    ASSERT_TRUE(p.aspetta(blocco_ascii(1))) << "the early key did not end the first wait";
    p.batti("1\n");
    EXPECT_TRUE(p.aspetta(blocco_ascii(2)));
}

// Replies piped in while the player sits at the terminal: the key waits
// read the terminal, never standard input, and the last one still waits
// once standard input has ended.
TEST(Anticipo, RepliesPipedInKeysFromTheTerminal) {
    Avvio a;
    a.con_risposte = true;
    a.risposte = aiuti::leggi_file(tutte_giuste);
    ASSERT_FALSE(a.risposte.empty()) << tutte_giuste;
    Partita p(a);
    ASSERT_TRUE(al_primo_tasto(p));
    p.raccogli(silenzio_ms);
    EXPECT_EQ(p.uscita().find(blocco_ascii(1)), std::string::npos) << "the first wait did not wait";

    p.batti("x");
    ASSERT_TRUE(p.aspetta(riga_punteggio("tutte-giuste.txt")));
    ASSERT_TRUE(resta_in_attesa(p)) << "at the last key wait";
    p.batti("x");
    EXPECT_TRUE(finisce_bene(p));
}

// Replies typed at another terminal that standard input is, the keys and
// the text at the controlling one (`telequiz < /dev/pts/N`).
Avvio da_altrove() {
    Avvio a;
    a.altro_terminale = true;
    a.risposte_altrove = true;
    return a;
}

// The end of a run whose replies, those of `c`, were typed at the other
// terminal: the box with their score; on that terminal each reply on a row
// of its own, once, and nothing else; the last key wait; a good end.
testing::AssertionResult finisce_altrove(Partita& p, const aiuti::Copione& c) {
    if (!p.aspetta(aiuti::riga_punteggio(c.punti)))
        return testing::AssertionFailure() << "the replies were not the other terminal's";
    Vista altrove(p.avvio().colonne, p.avvio().righe, true);
    altrove.scrivi(p.uscita_altra());
    std::vector<std::string> righe = c.risposte;
    righe.push_back("");  // the cursor's, after the last
    if (altrove.storia() != righe)
        return testing::AssertionFailure() << "the echo where they were typed: " << testing::PrintToString(altrove.storia());
    if (!altrove.estranei().empty()) return testing::AssertionFailure() << "a control foreign to the line drawn there";
    if (!resta_in_attesa(p)) return testing::AssertionFailure() << "no last key wait";
    p.batti(" ");
    return finisce_bene(p);
}

// Replies typed at another terminal that standard input is, the keys and
// the text at the controlling one (`telequiz < /dev/pts/N`): the key waits
// read the controlling terminal, the replies the other, each a line edited
// there and echoed there, where the player sees each reply on a row of its
// own; the score is the replies'.
TEST(Anticipo, RepliesFromAnotherTerminal) {
    const aiuti::Copione c = copione("punti-60.txt");
    ASSERT_EQ(c.risposte.size(), static_cast<size_t>(numero_domande));
    Partita p(da_altrove());
    ASSERT_TRUE(al_primo_tasto(p));
    p.batti("x");
    for (int i = 1; i <= numero_domande; ++i) {
        ASSERT_TRUE(aspetta_blocco(p, i)) << "question " << i;
        // Typed before the line is edited, a reply would have the driver's
        // echo there too.
        ASSERT_TRUE(p.aspetta_modo_tasto_altrove()) << "question " << i << "'s line not edited";
        p.batti_altrove(c.risposte[static_cast<size_t>(i - 1)] + "\n");
    }
    EXPECT_TRUE(finisce_altrove(p, c));
}

// The same replies typed ahead at the other terminal, all of them at the
// start key wait, while its driver still has it and echoes them: each is
// shown there once, by that echo, and not drawn again when its line is
// edited; half of the last one typed ahead too, the rest once its line is
// the program's, is still one reply on one row.
TEST(Anticipo, RepliesTypedAheadAtAnotherTerminalShownOnce) {
    const aiuti::Copione c = copione("punti-60.txt");
    ASSERT_EQ(c.risposte.size(), static_cast<size_t>(numero_domande));
    Partita p(da_altrove());
    ASSERT_TRUE(al_primo_tasto(p));
    std::string avanti;
    for (int i = 0; i + 1 < numero_domande; ++i) avanti += c.risposte[static_cast<size_t>(i)] + "\n";
    const std::string& ultima = c.risposte.back();
    avanti += ultima.substr(0, 1);
    p.batti_altrove(avanti);
    p.raccogli(100);  // echoed by the other terminal's driver
    p.batti("x");
    ASSERT_TRUE(aspetta_blocco(p, numero_domande)) << "the replies typed ahead were not taken";
    ASSERT_TRUE(p.aspetta_modo_tasto_altrove()) << "the last line not edited";
    p.batti_altrove(ultima.substr(1) + "\n");
    EXPECT_TRUE(finisce_altrove(p, c));
}

// Ctrl-Z and fg at the start key wait, the start key, a right reply, then
// Ctrl-Z and fg at the next reply: Ctrl-D at the start of the line still
// ends the replies, so the 32 questions left pass as skipped (1 point to
// start, 3 for the reply, 1 for each skipped), and the last key wait waits.
TEST(Anticipo, CtrlDAtAReplyAfterStopsEndsTheReplies) {
    std::string risposte = aiuti::leggi_file(tutte_giuste);
    std::string prima_risposta = risposte.substr(0, risposte.find('\n') + 1);
    ASSERT_EQ(prima_risposta.size(), 2u) << tutte_giuste;
    Partita p(80, 24, "C");
    ASSERT_TRUE(al_primo_tasto(p));
    ASSERT_TRUE(ferma_e_riprendi(p));
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "fg did not bring back key-wait mode";
    p.batti("x");
    ASSERT_TRUE(aspetta_blocco(p, 1));
    p.batti(prima_risposta);
    ASSERT_TRUE(aspetta_blocco(p, 2));

    ASSERT_TRUE(ferma_e_riprendi(p)) << "at a reply";
    // Typed before key-wait mode is back, Ctrl-D would be the driver's.
    ASSERT_TRUE(p.aspetta_modo_tasto()) << "fg did not bring back key-wait mode at a reply";
    p.batti("\x04");
    ASSERT_TRUE(p.aspetta(aiuti::riga_punteggio(36))) << "Ctrl-D did not end the replies";
    ASSERT_TRUE(resta_in_attesa(p)) << "at the last key wait";
    p.batti("x");
    EXPECT_TRUE(finisce_bene(p));
}

struct Chiusura {
    const char* nome;
    std::vector<int> chiusi;
};

class Chiuso : public testing::TestWithParam<Chiusura> {};

// Started with standard input or standard error closed (<&-, 2>&-): the key
// waits still wait on the terminal, which the program opens on a descriptor
// of its own, so the closed ones stay closed while it waits. The replies then
// end at once (standard input closed) or with Ctrl-D, every question passes
// as skipped (the score of tutte-saltate.txt), and the last wait waits.
TEST_P(Chiuso, KeyWaitsOnTheTerminalAboveTheStandardThree) {
    Avvio a;
    a.chiusi = GetParam().chiusi;
    Partita p(a);
    auto restano_chiusi = [&](const char* dove) {
        for (int fd : a.chiusi) {
            int aperto = descrittore_aperto(p.pid(), fd);
            if (aperto >= 0) {
                EXPECT_EQ(aperto, 0) << "descriptor " << fd << " open at " << dove;
            }
        }
    };
    ASSERT_TRUE(al_primo_tasto(p));
    restano_chiusi("the first wait");
    p.raccogli(silenzio_ms);
    EXPECT_EQ(p.uscita().find(blocco_ascii(1)), std::string::npos) << "the first wait did not wait";
    p.batti("x");
    ASSERT_TRUE(aspetta_blocco(p, 1));
    bool ingresso_chiuso = std::find(a.chiusi.begin(), a.chiusi.end(), STDIN_FILENO) != a.chiusi.end();
    if (!ingresso_chiuso) p.batti("\x04");
    ASSERT_TRUE(p.aspetta(riga_punteggio("tutte-saltate.txt")));
    ASSERT_TRUE(resta_in_attesa(p)) << "at the last key wait";
    restano_chiusi("the last wait");
    p.batti("x");
    EXPECT_TRUE(finisce_bene(p));
}

INSTANTIATE_TEST_SUITE_P(Pty, Chiuso,
                         testing::Values(Chiusura{"stdin", {STDIN_FILENO}}, Chiusura{"stderr", {STDERR_FILENO}},
                                         Chiusura{"stdin_and_stderr", {STDIN_FILENO, STDERR_FILENO}}),
                         PerNome());

// A wait for a key or a reply takes no processor time: the program sleeps
// until the terminal has something for it, at the start key, at a reply,
// and at the last key, as /proc counts it over 300 ms of each.
TEST(Attese, WaitingTakesNoProcessorTime) {
    Avvio a;
    a.risponde = Avvio::Risponde::subito;
    Partita p(a);
    ASSERT_TRUE(al_primo_tasto(p));
    if (tempo_cpu(p.pid()) < 0) GTEST_SKIP() << "no /proc to count processor time in";
    const auto nessun_tempo = [&](const char* dove) {
        p.raccogli(50);
        const long long prima = tempo_cpu(p.pid());
        p.raccogli(silenzio_ms);
        // A tick is 10 ms; one may be counted for the wait's own start.
        EXPECT_LE(tempo_cpu(p.pid()) - prima, 1) << dove;
    };
    nessun_tempo("at the start key");
    p.batti("x");
    ASSERT_TRUE(aspetta_blocco(p, 1));
    nessun_tempo("at a reply");
    std::string risposte;
    for (int i = 1; i <= numero_domande; ++i) risposte += "0\n";
    p.batti(risposte);
    ASSERT_TRUE(p.aspetta(riga_punteggio("tutte-saltate.txt")));
    ASSERT_TRUE(p.aspetta_modo_tasto());
    nessun_tempo("at the last key");
    p.batti(" ");
    EXPECT_TRUE(finisce_bene(p));
}

// The descriptors of process pid above the standard three that are open on
// a terminal (/dev/tty, /dev/pts/N), as /proc shows them.
std::vector<int> sul_terminale(pid_t pid) {
    std::vector<int> fd;
    const std::string cartella = "/proc/" + std::to_string(pid) + "/fd";
    DIR* d = opendir(cartella.c_str());
    if (!d) return fd;
    while (const dirent* voce = readdir(d)) {
        if (voce->d_name[0] == '.') continue;
        char dove[256];
        const std::string nome = cartella + "/" + voce->d_name;
        const ssize_t n = readlink(nome.c_str(), dove, sizeof dove - 1);
        if (n <= 0) continue;
        const std::string file(dove, static_cast<size_t>(n));
        const int numero = std::atoi(voce->d_name);
        if (numero > STDERR_FILENO && (file == "/dev/tty" || file.rfind("/dev/pts/", 0) == 0)) fd.push_back(numero);
    }
    closedir(d);
    std::sort(fd.begin(), fd.end());
    return fd;
}

// A copy in this process of what descriptor fd of process pid has open (its
// open file description, which a file opened anew never is), to tell later
// whether pid's descriptor fd is still that one. Linux only (pidfd_getfd
// and kcmp); where it cannot be had, `presa` is false.
class Copia {
public:
    Copia(pid_t pid, int fd) : pid_(pid), fd_(fd) {
#if defined(SYS_pidfd_open) && defined(SYS_pidfd_getfd) && defined(SYS_kcmp)
        const int processo = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        if (processo < 0) return;
        copia_ = static_cast<int>(syscall(SYS_pidfd_getfd, processo, fd, 0));
        close(processo);
#endif
    }
    ~Copia() {
        if (copia_ >= 0) close(copia_);
    }
    Copia(const Copia&) = delete;
    Copia& operator=(const Copia&) = delete;

    bool presa() const { return copia_ >= 0; }

    // Whether pid's descriptor fd is, now, what it was when copied.
    testing::AssertionResult la_stessa() const {
#if defined(SYS_pidfd_open) && defined(SYS_pidfd_getfd) && defined(SYS_kcmp)
        const long uguale = syscall(SYS_kcmp, getpid(), pid_, KCMP_FILE, copia_, fd_);
        if (uguale == 0) return testing::AssertionSuccess();
        if (uguale < 0) return testing::AssertionFailure() << "descriptor " << fd_ << " closed";
#endif
        return testing::AssertionFailure() << "descriptor " << fd_ << " opened anew";
    }

private:
    pid_t pid_;
    int fd_;
    int copia_ = -1;
};

// The terminal is opened once, for the key waits and the replies of the
// whole run: at a reply and at the last wait the program holds the same
// descriptors as at the first wait, and those on the terminal are the ones
// it opened then, not the terminal opened again on the same number.
TEST(Descrittori, TheTerminalIsOpenedOnce) {
    Partita p(80, 24, "C.UTF-8");
    ASSERT_TRUE(al_primo_tasto(p));
    const int al_primo = descrittori_aperti(p.pid());
    if (al_primo < 0) GTEST_SKIP() << "no /proc to count descriptors in";
    const std::vector<int> terminale = sul_terminale(p.pid());
    ASSERT_FALSE(terminale.empty()) << "no terminal opened above the standard three";
    {
        std::vector<std::unique_ptr<Copia>> copie;
        for (int fd : terminale) copie.push_back(std::make_unique<Copia>(p.pid(), fd));
        const auto gli_stessi = [&](const char* dove) {
            SCOPED_TRACE(dove);
            EXPECT_EQ(descrittori_aperti(p.pid()), al_primo);
            EXPECT_EQ(sul_terminale(p.pid()), terminale);
            for (const auto& c : copie) {
                if (c->presa()) {
                    EXPECT_TRUE(c->la_stessa());
                }
            }
        };
        p.batti("x");
        ASSERT_TRUE(aspetta_blocco(p, 1));
        gli_stessi("at a reply");
        std::string risposte;
        for (int i = 1; i <= numero_domande; ++i) risposte += "0\n";
        p.batti(risposte);
        ASSERT_TRUE(p.aspetta(riga_punteggio("tutte-saltate.txt")));
        ASSERT_TRUE(p.aspetta_modo_tasto());
        gli_stessi("at the last key wait");
    }
    p.batti(" ");
    EXPECT_TRUE(finisce_bene(p));
}

}  // namespace
}  // namespace pty
