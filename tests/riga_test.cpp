// The reply line as the player edits it, without a terminal: each key the
// editor knows, in each form terminals send it, and every other key doing
// nothing; UTF-8 and 8-bit characters, and the cells each takes; the line
// as a terminal shows what the editor draws (tests/terminale.h), on
// windows of every width, wrapped, rubbed out back across a row's edge,
// ended, resized, left for a stop and taken up again. Every expected line
// and screen is written out by hand.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "console/riga.h"
#include "tests/terminale.h"

namespace {

using console::Caratteri;
using console::Celle;
using console::Chiusura;
using console::Riga;
using console::celle_carattere;

// ===========================================================================
// Keys, and the line with the screen it is drawn on
// ===========================================================================

// Keys one after the other, each as the reader of the terminal gives it.
struct Tasti {
    std::vector<std::string> tasti;

    Tasti operator+(const Tasti& altri) const {
        Tasti t = *this;
        t.tasti.insert(t.tasti.end(), altri.tasti.begin(), altri.tasti.end());
        return t;
    }
};

Tasti tasto(std::string t) { return Tasti{{std::move(t)}}; }

// Each character of `testo` typed, one UTF-8 character a key.
Tasti batti(std::string_view testo) {
    Tasti t;
    for (std::size_t i = 0; i < testo.size();) {
        std::size_t n = 1;
        while (i + n < testo.size() && (static_cast<unsigned char>(testo[i + n]) & 0xC0) == 0x80) ++n;
        t.tasti.emplace_back(testo.substr(i, n));
        i += n;
    }
    return t;
}

Tasti volte(const Tasti& t, int n) {
    Tasti r;
    for (int i = 0; i < n; ++i) r = r + t;
    return r;
}

const Tasti invio = tasto("\r");
const Tasti sinistra = tasto("\x1b[D");
const Tasti destra = tasto("\x1b[C");
const Tasti inizio = tasto("\x1b[H");
const Tasti fine = tasto("\x1b[F");
const Tasti canc = tasto("\x1b[3~");  // Delete
const Tasti ctrl_d = tasto("\x04");
const Tasti indietro = tasto("\x7f");  // Backspace
const Tasti ctrl_h = tasto("\x08");
const Tasti ctrl_k = tasto("\x0b");
const Tasti ctrl_l = tasto("\x0c");
const Tasti ctrl_u = tasto("\x15");
const Tasti ctrl_w = tasto("\x17");
const Tasti ctrl_x = tasto("\x18");

// A line on a window `colonne` wide (0: unknown), and a terminal's screen
// that takes every byte drawn after each key. The characters take the
// cells celle_carattere gives them, on the line and on the screen alike.
// With `a_capo` LF alone, the terminal turns each LF into CR LF (ONLCR)
// on its way to the screen.
struct Prova {
    explicit Prova(int colonne, Celle ambigui = {}, bool utf8 = true, Caratteri caratteri = {}, bool eco = true,
                   std::string_view a_capo = "\r\n")
        : celle([=](std::string_view c) { return celle_carattere(c, utf8, ambigui); }),
          riga(celle, caratteri, colonne, eco, a_capo),
          schermo(colonne, celle, utf8),
          onlcr(a_capo == "\n") {}

    Chiusura premi(const Tasti& t) {
        Chiusura c = Chiusura::aperta;
        for (const std::string& k : t.tasti) {
            c = riga.premi(k);
            disegnato = riga.prendi_disegno();
            tutto += disegnato;
            scrivi(disegnato);
        }
        return c;
    }

    void ridimensiona(int colonne) {
        schermo.ridimensiona(colonne);
        riga.ridimensiona(colonne);
        const std::string d = riga.prendi_disegno();
        tutto += d;
        scrivi(d);
    }

    void scrivi(std::string_view d) {
        if (!onlcr) {
            schermo.scrivi(d);
            return;
        }
        for (char b : d) schermo.scrivi(b == '\n' ? std::string_view("\r\n") : std::string_view(&b, 1));
    }

    std::function<int(std::string_view)> celle;
    Riga riga;
    aiuti::Terminale schermo;
    bool onlcr;
    std::string disegnato;  // what the last key drew
    std::string tutto;      // all drawn
};

// The screen shows the rows `righe` (blanks at their ends left out),
// nothing else, and the cursor at `riga`, `colonna`.
void mostra(const Prova& p, const std::vector<std::string>& righe, int riga, int colonna) {
    EXPECT_EQ(p.schermo.righe(), righe);
    EXPECT_EQ(p.schermo.riga(), riga);
    EXPECT_EQ(p.schermo.colonna(), colonna);
    EXPECT_FALSE(p.schermo.sospeso()) << "the cursor is left on the last character, not where the next goes";
    EXPECT_EQ(p.schermo.estranei(), std::vector<std::string>{});
}

// ===========================================================================
// The editing keys, in every form
// ===========================================================================

struct CasoTasti {
    const char* nome;
    Tasti tasti;
    std::string testo;  // the line after them
    std::size_t cursore;
    Caratteri caratteri = {};
};

// The terminal's own erase, kill and word erase set to other keys, as
// `stty erase ^H kill ^X werase undef` does, and to printable ones.
const Caratteri acca_e_x{0x08, 0x18, -1, 0x04};
const Caratteri stampabili{'#', '@', -1, 0x04};
// Word erase moved, as `stty werase ^T` and `stty werase %` do; and every
// one of them off.
const Caratteri parola_ctrl_t{0x7F, 0x15, 0x14, 0x04};
const Caratteri parola_stampabile{0x7F, 0x15, '%', 0x04};
const Caratteri spenti{-1, -1, -1, -1};

const std::vector<CasoTasti> casi_tasti = {
    {"typed at the end", batti("abc"), "abc", 3},
    {"typed before the character under the cursor", batti("abc") + sinistra + batti("x"), "abxc", 3},
    {"Left, CSI D", batti("abc") + sinistra + sinistra + batti("x"), "axbc", 2},
    {"Left, SS3 D", batti("abc") + tasto("\x1bOD") + tasto("\x1bOD") + batti("x"), "axbc", 2},
    {"Left, Ctrl-B", batti("abc") + tasto("\x02") + tasto("\x02") + batti("x"), "axbc", 2},
    {"Left at the start", batti("ab") + inizio + sinistra + batti("x"), "xab", 1},
    {"Right, CSI C", batti("abc") + volte(sinistra, 3) + destra + batti("x"), "axbc", 2},
    {"Right, SS3 C", batti("abc") + volte(sinistra, 3) + tasto("\x1bOC") + batti("x"), "axbc", 2},
    {"Right, Ctrl-F", batti("abc") + volte(sinistra, 3) + tasto("\x06") + batti("x"), "axbc", 2},
    {"Right at the end", batti("ab") + destra + batti("x"), "abx", 3},
    {"Home, CSI H", batti("abc") + inizio + batti("x"), "xabc", 1},
    {"Home, CSI 1~", batti("abc") + tasto("\x1b[1~") + batti("x"), "xabc", 1},
    {"Home, CSI 7~", batti("abc") + tasto("\x1b[7~") + batti("x"), "xabc", 1},
    {"Home, SS3 H", batti("abc") + tasto("\x1bOH") + batti("x"), "xabc", 1},
    {"Home, Ctrl-A", batti("abc") + tasto("\x01") + batti("x"), "xabc", 1},
    {"End, CSI F", batti("abc") + inizio + fine + batti("x"), "abcx", 4},
    {"End, CSI 4~", batti("abc") + inizio + tasto("\x1b[4~") + batti("x"), "abcx", 4},
    {"End, CSI 8~", batti("abc") + inizio + tasto("\x1b[8~") + batti("x"), "abcx", 4},
    {"End, SS3 F", batti("abc") + inizio + tasto("\x1bOF") + batti("x"), "abcx", 4},
    {"End, Ctrl-E", batti("abc") + inizio + tasto("\x05") + batti("x"), "abcx", 4},
    {"Delete at the start", batti("abc") + inizio + canc, "bc", 0},
    {"Delete in the middle", batti("abc") + sinistra + sinistra + canc, "ac", 1},
    {"Delete at the end", batti("abc") + canc, "abc", 3},
    {"Ctrl-D under the cursor", batti("abc") + inizio + ctrl_d + ctrl_d, "c", 0},
    {"Ctrl-D at the end", batti("abc") + ctrl_d, "abc", 3},
    {"Backspace 0x7F", batti("abc") + indietro, "ab", 2},
    {"Backspace 0x7F in the middle", batti("abc") + sinistra + indietro, "ac", 1},
    {"Backspace 0x7F at the start", batti("abc") + inizio + indietro, "abc", 0},
    {"Backspace 0x08", batti("abc") + ctrl_h + ctrl_h, "a", 1},
    {"Backspace 0x08 in the middle", batti("abc") + sinistra + ctrl_h, "ac", 1},
    {"Ctrl-K in the middle", batti("abcd") + sinistra + sinistra + ctrl_k, "ab", 2},
    {"Ctrl-K at the start", batti("abc") + inizio + ctrl_k, "", 0},
    {"Ctrl-K at the end", batti("abc") + ctrl_k, "abc", 3},
    {"kill, Ctrl-U", batti("abc") + sinistra + ctrl_u, "c", 0},
    {"kill at the start", batti("abc") + inizio + ctrl_u, "abc", 0},
    {"word erase, Ctrl-W", batti("uno due  tre") + ctrl_w, "uno due  ", 9},
    {"word erase over the blanks before the word", batti("uno due  tre") + ctrl_w + ctrl_w, "uno ", 4},
    {"word erase in the middle of a word", batti("uno due") + sinistra + sinistra + ctrl_w, "uno ue", 4},
    {"word erase over blanks alone", batti("  ") + ctrl_w, "", 0},
    {"word erase at the start", batti("ab cd") + inizio + ctrl_w, "ab cd", 0},
    {"erase set to 0x08", batti("abc") + ctrl_h, "ab", 2, acca_e_x},
    {"0x7F still Backspace with erase 0x08", batti("abc") + indietro, "ab", 2, acca_e_x},
    {"kill set to Ctrl-X", batti("abc") + sinistra + ctrl_x, "c", 0, acca_e_x},
    {"Ctrl-U with kill set to Ctrl-X", batti("abc") + ctrl_u, "abc", 3, acca_e_x},
    {"Ctrl-W with word erase off", batti("ab cd") + ctrl_w, "ab cd", 5, acca_e_x},
    {"erase set to #", batti("ab#"), "a", 1, stampabili},
    {"erase # on an empty line", batti("#"), "", 0, stampabili},
    {"kill set to @", batti("ab@c"), "c", 1, stampabili},
    {"Ctrl-W with erase and kill printable", batti("ab cd") + ctrl_w, "ab cd", 5, stampabili},
    {"word erase set to Ctrl-T", batti("uno due") + tasto("\x14"), "uno ", 4, parola_ctrl_t},
    {"word erase set to Ctrl-T, in a word", batti("uno due") + sinistra + tasto("\x14"), "uno e", 4, parola_ctrl_t},
    {"Ctrl-W with word erase set to Ctrl-T", batti("uno due") + ctrl_w, "uno due", 7, parola_ctrl_t},
    {"word erase set to %", batti("uno due%"), "uno ", 4, parola_stampabile},
    {"word erase % twice", batti("uno due%%"), "", 0, parola_stampabile},
    {"Backspace 0x7F with erase off", batti("abc") + indietro, "ab", 2, spenti},
    {"Backspace 0x08 with erase off", batti("abc") + ctrl_h, "ab", 2, spenti},
    {"Ctrl-U with kill off", batti("abc") + ctrl_u, "abc", 3, spenti},
    {"Ctrl-W with word erase off, all off", batti("ab cd") + ctrl_w, "ab cd", 5, spenti},
    {"Ctrl-D under the cursor with end of input off", batti("abc") + inizio + ctrl_d, "bc", 0, spenti},
};

// Each case on a window of no known width, where the line is one row, and
// on one of 3 columns, where its characters (ASCII, one cell each) are
// rows of 3 and the cursor at cell `cursore`.
TEST(Riga, EditingKeysInEveryForm) {
    for (const CasoTasti& c : casi_tasti) {
        for (int colonne : {0, 3}) {
            SCOPED_TRACE(std::string(c.nome) + ", " + std::to_string(colonne) + " columns");
            Prova p(colonne, {}, true, c.caratteri);
            EXPECT_EQ(p.premi(c.tasti), Chiusura::aperta);
            EXPECT_EQ(p.riga.testo(), c.testo);
            EXPECT_EQ(p.riga.cursore(), c.cursore);
            std::vector<std::string> righe;
            const std::size_t passo = colonne > 0 ? static_cast<std::size_t>(colonne) : c.testo.size() + 1;
            for (std::size_t i = 0; i < c.testo.size(); i += passo) righe.push_back(c.testo.substr(i, passo));
            while (!righe.empty() && righe.back().find_last_not_of(' ') == std::string::npos) righe.pop_back();
            for (std::string& r : righe) r.erase(r.find_last_not_of(' ') + 1);
            const int k = static_cast<int>(c.cursore);
            mostra(p, righe, colonne > 0 ? k / colonne : 0, colonne > 0 ? k % colonne : k);
        }
    }
}

// Ctrl-D, or the terminal's end-of-input character, on an empty line ends
// the input, draws nothing, and leaves the line for a new reply.
TEST(Riga, EndOfInputOnAnEmptyLine) {
    const struct {
        const char* nome;
        Tasti prima;
        Tasti tasto;
        Caratteri caratteri;
    } casi[] = {
        {"Ctrl-D", {}, ctrl_d, {}},
        {"Ctrl-D after the line is rubbed out", batti("ab") + indietro + indietro, ctrl_d, {}},
        {"Ctrl-D after Ctrl-U", batti("ab") + ctrl_u, ctrl_d, {}},
        {"end of input set to Ctrl-Z", {}, tasto("\x1a"), {0x7F, 0x15, 0x17, 0x1A}},
        {"Ctrl-D with end of input set to Ctrl-Z", {}, ctrl_d, {0x7F, 0x15, 0x17, 0x1A}},
        {"Ctrl-D with end of input off", {}, ctrl_d, spenti},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        Prova p(40, {}, true, c.caratteri);
        EXPECT_EQ(p.premi(c.prima), Chiusura::aperta);
        EXPECT_EQ(p.premi(c.tasto), Chiusura::fine);
        EXPECT_EQ(p.disegnato, "");
        EXPECT_EQ(p.riga.testo(), "");
        mostra(p, {}, 0, 0);
        EXPECT_EQ(p.premi(batti("1")), Chiusura::aperta);
        EXPECT_EQ(p.riga.testo(), "1");
        mostra(p, {"1"}, 0, 1);
    }
    // The end-of-input character set elsewhere does nothing on a line that
    // has something.
    Prova p(40, {}, true, {0x7F, 0x15, 0x17, 0x1A});
    EXPECT_EQ(p.premi(batti("ab") + tasto("\x1a")), Chiusura::aperta);
    EXPECT_EQ(p.riga.testo(), "ab");
}

// Every key that is no editing key and no character: the line, the
// cursor and the screen as they were.
TEST(Riga, EveryOtherKeyChangesNothing) {
    const struct {
        const char* nome;
        std::string tasto;
        Caratteri caratteri = {};
    } casi[] = {
        {"F1, SS3 P", "\x1bOP"},
        {"F5, CSI 15~", "\x1b[15~"},
        {"F12, CSI 24~", "\x1b[24~"},
        {"F1, Linux console", "\x1b[[A"},
        {"Insert, CSI 2~", "\x1b[2~"},
        {"PgUp, CSI 5~", "\x1b[5~"},
        {"PgDn, CSI 6~", "\x1b[6~"},
        {"Up, CSI A", "\x1b[A"},
        {"Down, CSI B", "\x1b[B"},
        {"Up, SS3 A", "\x1bOA"},
        {"Shift-Tab, CSI Z", "\x1b[Z"},
        {"Ctrl-Left, CSI 1;5D", "\x1b[1;5D"},
        {"Ctrl-Right, CSI 1;5C", "\x1b[1;5C"},
        {"Shift-Home, CSI 1;2H", "\x1b[1;2H"},
        {"Alt-Delete, CSI 3;3~", "\x1b[3;3~"},
        {"a cursor position report, CSI 12;3R", "\x1b[12;3R"},
        {"Alt+x", "\x1bx"},
        {"Alt+Backspace", "\x1b\x7f"},
        {"Alt+e grave", "\x1b\xc3\xa8"},
        {"Alt+Left, rxvt", "\x1b\x1b[D"},
        {"lone Esc", "\x1b"},
        {"Esc twice", "\x1b\x1b"},
        {"Tab", "\t"},
        {"NUL", std::string(1, '\0')},
        {"Ctrl-V", "\x16"},
        {"Ctrl-G", "\x07"},
        {"Ctrl-T", "\x14"},
        {"Ctrl-Y", "\x19"},
        {"Ctrl-backslash", "\x1c"},
        {"Ctrl-]", "\x1d"},
        {"Ctrl-^", "\x1e"},
        {"Ctrl-_", "\x1f"},
        {"C1 CSI, a byte", "\x9b"},
        {"C1 NEL, a byte", "\x85"},
        {"C1 DCS, a byte", "\x90"},
        {"C1 CSI in UTF-8", "\xc2\x9b"},
        {"C1 NEL in UTF-8", "\xc2\x85"},
        {"C1 APC in UTF-8", "\xc2\x9f"},
        {"no bytes", ""},
        {"two characters in one key", "xy"},
        {"Ctrl-U with kill set to Ctrl-X", "\x15", acca_e_x},
        {"Ctrl-W with word erase off", "\x17", acca_e_x},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        Prova p(80, {}, true, c.caratteri);
        p.premi(batti("ab cd") + sinistra + sinistra);
        EXPECT_EQ(p.premi(tasto(c.tasto)), Chiusura::aperta);
        EXPECT_EQ(p.riga.testo(), "ab cd");
        EXPECT_EQ(p.riga.cursore(), 3u);
        mostra(p, {"ab cd"}, 0, 3);
    }
}

// Ctrl-L draws the line again over whatever else came onto its rows.
TEST(Riga, CtrlLDrawsTheLineAgain) {
    Prova p(10);
    p.premi(batti("abcdefghijklm") + sinistra + sinistra);
    mostra(p, {"abcdefghij", "klm"}, 1, 1);
    p.schermo.sporca(0, 3, "^[[12;3R");
    p.schermo.sporca(1, 0, "^[[12;5R");
    p.schermo.sporca(2, 0, "xyz");
    EXPECT_EQ(p.premi(ctrl_l), Chiusura::aperta);
    EXPECT_EQ(p.riga.testo(), "abcdefghijklm");
    mostra(p, {"abcdefghij", "klm"}, 1, 1);
}

// ===========================================================================
// Characters
// ===========================================================================

// The cells of a character, written out by hand for each.
TEST(Riga, CellsOfACharacter) {
    const Celle uno{1, 1}, due{2, 2}, riquadro_due{2, 1}, lettere_due{1, 2};
    const struct {
        const char* nome;
        std::string carattere;
        bool utf8;
        Celle celle;
        int attese;
    } casi[] = {
        {"a", "a", true, uno, 1},
        {"blank", " ", true, uno, 1},
        {"blank, 8-bit", " ", false, uno, 1},
        {"last of two bytes, U+07FF", "\xdf\xbf", true, due, 1},
        {"first of three bytes, U+0800", "\xe0\xa0\x80", true, due, 1},
        {"first of four bytes, U+10000", "\xf0\x90\x80\x80", true, due, 1},
        {"last code point, U+10FFFF", "\xf4\x8f\xbf\xbf", true, due, 1},
        {"past the last code point", "\xf4\x90\x80\x80", true, due, 0},
        {"first box line, U+2500, box two", "\xe2\x94\x80", true, riquadro_due, 2},
        {"tilde", "~", true, due, 1},
        {"DEL", "\x7f", true, uno, 0},
        {"Tab", "\t", true, uno, 0},
        {"NUL", std::string(1, '\0'), true, uno, 0},
        {"e grave", "\xc3\xa8", true, uno, 1},
        {"e grave, ambiguous two", "\xc3\xa8", true, due, 2},
        {"a grave, letters two", "\xc3\xa0", true, lettere_due, 2},
        {"u grave, box two, letters one", "\xc3\xb9", true, riquadro_due, 1},
        {"box line", "\xe2\x95\x91", true, uno, 1},
        {"box line, ambiguous two", "\xe2\x95\x91", true, due, 2},
        {"box line, box two, letters one", "\xe2\x95\x91", true, riquadro_due, 2},
        {"box line, letters two, box one", "\xe2\x95\x91", true, lettere_due, 1},
        {"box corner", "\xe2\x95\x94", true, riquadro_due, 2},
        {"n tilde, not ambiguous", "\xc3\xb1", true, due, 1},
        {"no-break space", "\xc2\xa0", true, due, 1},
        {"CJK ideograph", "\xe4\xb8\xad", true, uno, 2},
        {"CJK ideograph, ambiguous two", "\xe4\xb8\xad", true, due, 2},
        {"Hangul syllable", "\xed\x95\x9c", true, uno, 2},
        {"full-width A", "\xef\xbc\xa1", true, uno, 2},
        {"emoji", "\xf0\x9f\x98\x80", true, uno, 2},
        {"combining acute", "\xcc\x81", true, uno, 0},
        {"zero width space", "\xe2\x80\x8b", true, uno, 0},
        {"byte order mark", "\xef\xbb\xbf", true, uno, 0},
        {"C1 NEL", "\xc2\x85", true, uno, 0},
        {"C1 CSI", "\xc2\x9b", true, uno, 0},
        {"lone lead byte", "\xc3", true, uno, 0},
        {"lone continuation byte", "\xa8", true, uno, 0},
        {"cut three-byte character", "\xe4\xb8", true, uno, 0},
        {"overlong slash", "\xc0\xaf", true, uno, 0},
        {"overlong three bytes", "\xe0\x80\xaf", true, uno, 0},
        {"surrogate", "\xed\xa0\x80", true, uno, 0},
        {"past U+10FFFF", "\xf4\x90\x80\x80", true, uno, 0},
        {"0xFF", "\xff", true, uno, 0},
        {"two characters", "ab", true, uno, 0},
        {"nothing", "", true, uno, 0},
        {"8-bit: a", "a", false, uno, 1},
        {"8-bit: e grave", "\xe8", false, due, 1},
        {"8-bit: no-break space", "\xa0", false, uno, 1},
        {"8-bit: 0xFF", "\xff", false, uno, 1},
        {"8-bit: C1 NEL", "\x85", false, uno, 0},
        {"8-bit: C1 APC", "\x9f", false, uno, 0},
        {"8-bit: DEL", "\x7f", false, uno, 0},
        {"8-bit: a control", "\x1b", false, uno, 0},
        {"8-bit: two bytes", "\xc3\xa8", false, uno, 0},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(celle_carattere(c.carattere, c.utf8, c.celle), c.attese);
    }
}

struct CasoCaratteri {
    const char* nome;
    Tasti tasti;
    std::string testo;
    std::size_t cursore;  // a byte index
    int colonna;          // the cursor's cell
    Celle ambigui = {};
};

const std::vector<CasoCaratteri> casi_caratteri = {
    {"e grave", batti("è"), "è", 2, 1},
    {"a, u and e grave in their places", batti("àù") + sinistra + batti("è"), "àèù", 4, 2},
    {"a rubbed-out e grave leaves nothing of it", batti("caffè") + indietro, "caff", 4, 4},
    {"e acute rubbed out before the cursor", batti("perché?") + sinistra + indietro, "perch?", 5, 5},
    {"u grave rubbed out with 0x08", batti("più") + ctrl_h, "pi", 2, 2},
    {"Delete takes all of u grave", batti("più!") + sinistra + sinistra + canc, "pi!", 2, 2},
    {"Ctrl-K from a grave", batti("perà") + sinistra + ctrl_k, "per", 3, 3},
    {"Left steps over a whole character", batti("àb") + sinistra + sinistra + batti("x"), "xàb", 1, 1},
    {"Right steps over a whole character", batti("àb") + inizio + destra + batti("x"), "àxb", 3, 2},
    {"word erase over accented letters", batti("è così") + ctrl_w, "è ", 3, 2},
    {"two-cell characters", batti("日本") + sinistra + batti("x"), "日x本", 4, 3},
    {"a two-cell character rubbed out", batti("日本") + indietro, "日", 3, 2},
    {"a grave two cells wide", batti("àa") + sinistra, "àa", 2, 2, {2, 2}},
    {"box line two cells wide", batti("║║"), "║║", 6, 4, {2, 1}},
};

TEST(Riga, Utf8Characters) {
    for (const CasoCaratteri& c : casi_caratteri) {
        SCOPED_TRACE(c.nome);
        Prova p(0, c.ambigui);
        p.premi(c.tasti);
        EXPECT_EQ(p.riga.testo(), c.testo);
        EXPECT_EQ(p.riga.cursore(), c.cursore);
        std::string riga = c.testo;
        riga.erase(riga.find_last_not_of(' ') + 1);
        mostra(p, {riga}, 0, c.colonna);
    }
}

// A key that is no whole valid character, or one of no cells, never
// enters the line, wherever the cursor is.
TEST(Riga, InvalidOrCutUtf8NeverEntersTheLine) {
    std::vector<std::string> tasti = {
        "\xc3",          "\xc3\x28",     "\xe4\xb8",        "\xf0\x9f\x98", "\xa8",
        "\xc0\xaf",      "\xe0\x80\xaf", "\xed\xa0\x80",    "\xed\xbf\xbf", "\xf4\x90\x80\x80",
        "\xf8\x88\x80\x80\x80",          "\xc3\xa8\xa8",    "\xc3\xa8\xc3\xa8",
        "\xcc\x81",      "\xe2\x80\x8b", "\xef\xbb\xbf",    "\xe2\x80\xae",
    };
    for (int b = 0x80; b <= 0xFF; ++b) tasti.emplace_back(1, static_cast<char>(b));
    for (const std::string& t : tasti) {
        for (bool in_mezzo : {false, true}) {
            std::string nome;
            for (char b : t) nome += std::to_string(static_cast<unsigned char>(b)) + " ";
            SCOPED_TRACE(nome + (in_mezzo ? "in the middle" : "at the end"));
            Prova p(80);
            p.premi(batti("aè") + (in_mezzo ? sinistra : Tasti{}));
            p.premi(tasto(t));
            EXPECT_EQ(p.riga.testo(), "aè");
            EXPECT_EQ(p.riga.cursore(), in_mezzo ? 1u : 3u);
            mostra(p, {"aè"}, 0, in_mezzo ? 1 : 2);
        }
    }
}

// An 8-bit terminal: each byte of 0xA0-0xFF is a character of one cell,
// each of 0x80-0x9F a control that never enters the line.
TEST(Riga, EightBitCharacters) {
    for (int b = 0x80; b <= 0xFF; ++b) {
        SCOPED_TRACE(b);
        const std::string c(1, static_cast<char>(b));
        Prova p(4, {}, false);
        p.premi(batti("abc") + tasto(c));
        if (b >= 0xA0) {
            EXPECT_EQ(p.riga.testo(), "abc" + c);
            EXPECT_EQ(p.riga.cursore(), 4u);
            mostra(p, {"abc" + c}, 1, 0);
            p.premi(indietro);
            EXPECT_EQ(p.riga.testo(), "abc");
        } else {
            EXPECT_EQ(p.riga.testo(), "abc");
            mostra(p, {"abc"}, 0, 3);
        }
    }
    // Two bytes that are è in UTF-8 are two characters here, each a key.
    Prova p(0, {}, false);
    p.premi(tasto("\xc3") + tasto("\xa8") + sinistra);
    EXPECT_EQ(p.riga.testo(), "\xc3\xa8");
    EXPECT_EQ(p.riga.cursore(), 1u);
    mostra(p, {"\xc3\xa8"}, 0, 1);
}

// ===========================================================================
// The line on the screen
// ===========================================================================

struct CasoDisegno {
    const char* nome;
    int colonne;
    Tasti tasti;
    std::vector<std::string> righe;
    int riga, colonna;  // the cursor's
    Celle ambigui = {};
};

const std::string quaranta = "0123456789abcdefghijklmnopqrstuvwxyzABCD";

const std::vector<CasoDisegno> casi_disegno = {
    {"1 column", 1, batti("abc"), {"a", "b", "c"}, 3, 0},
    {"1 column, Left", 1, batti("abc") + sinistra, {"a", "b", "c"}, 2, 0},
    {"1 column, Home", 1, batti("abc") + inizio, {"a", "b", "c"}, 0, 0},
    {"1 column, Backspace in the middle", 1, batti("abc") + sinistra + sinistra + indietro, {"b", "c"}, 0, 0},
    {"1 column, e grave", 1, batti("è"), {"è"}, 1, 0},
    {"2 columns", 2, batti("abc"), {"ab", "c"}, 1, 1},
    {"2 columns, full", 2, batti("abcd"), {"ab", "cd"}, 2, 0},
    {"2 columns, End after Home", 2, batti("abcd") + inizio + fine, {"ab", "cd"}, 2, 0},
    {"2 columns, two cells after one", 2, batti("a日"), {"a", "日"}, 2, 0},
    {"2 columns, on the two cells", 2, batti("a日") + sinistra, {"a", "日"}, 1, 0},
    {"2 columns, two cells rubbed out", 2, batti("a日") + indietro, {"a"}, 0, 1},
    {"5 columns, Home, Right", 5, batti("abcdefg") + inizio + destra, {"abcde", "fg"}, 0, 1},
    {"5 columns, at the start of the second row", 5, batti("abcdefg") + sinistra + sinistra, {"abcde", "fg"}, 1, 0},
    {"5 columns, at the last column", 5, batti("abcdefg") + volte(sinistra, 3), {"abcde", "fg"}, 0, 4},
    {"5 columns, typed at the start", 5, batti("abcde") + inizio + batti("x"), {"xabcd", "e"}, 0, 1},
    {"5 columns, Delete pulls the row back", 5, batti("abcdef") + inizio + canc, {"bcdef"}, 0, 0},
    {"5 columns, Ctrl-U over two rows", 5, batti("abcdefghijk") + sinistra + ctrl_u, {"k"}, 0, 0},
    {"5 columns, Ctrl-K over two rows", 5, batti("abcdefghijk") + inizio + destra + ctrl_k, {"a"}, 0, 1},
    {"5 columns, word erase across the edge", 5, batti("ab cdefgh") + ctrl_w, {"ab"}, 0, 3},
    {"5 columns, two cells not fitting in the last column", 5, batti("abcd日"), {"abcd", "日"}, 1, 2},
    {"5 columns, on two cells wrapped", 5, batti("abcd日") + sinistra, {"abcd", "日"}, 1, 0},
    {"5 columns, two cells pulled back", 5, batti("abcd日") + sinistra + indietro, {"abc日"}, 0, 3},
    {"5 columns, two cells pushed on", 5, batti("abc日") + inizio + batti("x"), {"xabc", "日"}, 0, 1},
    {"5 columns, filled by two cells", 5, batti("abc日"), {"abc日"}, 1, 0},
    {"5 columns, wrapped two cells rubbed out", 5, batti("abcd日") + indietro, {"abcd"}, 0, 4},
    {"5 columns, Left from wrapped two cells", 5, batti("abcd日") + sinistra + sinistra, {"abcd", "日"}, 0, 3},
    {"5 columns, typed before two cells, pushing them on", 5, batti("abc日") + sinistra + batti("x"),
     {"abcx", "日"}, 1, 0},
    {"5 columns, Right over the edge", 5, batti("abcdefg") + inizio + volte(destra, 5), {"abcde", "fg"}, 1, 0},
    {"5 columns, Delete at the last column", 5, batti("abcdefg") + volte(sinistra, 3) + canc, {"abcdf", "g"}, 0, 4},
    {"2 columns, two cells a row", 2, batti("日本"), {"日", "本"}, 2, 0},
    {"2 columns, two cells a row, one rubbed out", 2, batti("日本") + indietro, {"日"}, 1, 0},
    {"2 columns, two cells a row, Delete on the first", 2, batti("日本x") + inizio + canc, {"本", "x"}, 0, 0},
    {"5 columns, two cells deleted before one-cell ones, End", 5, batti("日abcd") + inizio + canc + fine, {"abcd"}, 0, 4},
    {"5 columns, a grave two cells", 5, batti("abcdà"), {"abcd", "à"}, 1, 2, {2, 2}},
    {"5 columns, a e u two cells each", 5, batti("àèù"), {"àè", "ù"}, 1, 2, {2, 2}},
    {"5 columns, a e u one cell each", 5, batti("àèùab"), {"àèùab"}, 1, 0},
    {"40 columns, 41 characters", 40, batti(quaranta + "!"), {quaranta, "!"}, 1, 1},
    {"40 columns, 41, Backspace", 40, batti(quaranta + "!") + indietro, {quaranta}, 1, 0},
    {"40 columns, 41, Backspace twice", 40, batti(quaranta + "!") + indietro + indietro,
     {"0123456789abcdefghijklmnopqrstuvwxyzABC"}, 0, 39},
    {"40 columns, 41, Backspace twice, typed again", 40, batti(quaranta + "!") + indietro + indietro + batti("xy"),
     {"0123456789abcdefghijklmnopqrstuvwxyzABCx", "y"}, 1, 1},
    {"40 columns, Left back over the edge", 40, batti(quaranta + "!?") + volte(sinistra, 3), {quaranta, "!?"}, 0, 39},
    {"80 columns, a full row", 80, batti(quaranta + quaranta), {quaranta + quaranta}, 1, 0},
    {"80 columns, a full row, Home", 80, batti(quaranta + quaranta) + inizio, {quaranta + quaranta}, 0, 0},
    {"80 columns, 81", 80, batti(quaranta + quaranta + "!"), {quaranta + quaranta, "!"}, 1, 1},
    {"80 columns, 100, Left 30 times", 80, batti(quaranta + quaranta + "01234567890123456789") + volte(sinistra, 30),
     {quaranta + quaranta, "01234567890123456789"}, 0, 70},
    {"no width known, 200", 0, volte(batti(quaranta), 5), {quaranta + quaranta + quaranta + quaranta + quaranta}, 0, 200},
    {"no width known, 200, Home, Right", 0, volte(batti(quaranta), 5) + inizio + destra,
     {quaranta + quaranta + quaranta + quaranta + quaranta}, 0, 1},
};

// Each case with the line end drawn as CR LF, and as LF alone for a
// terminal that adds the CR itself: the same screen, and then no CR LF
// among the bytes, as the terminal's own echo has none.
TEST(Riga, DrawnAtEveryWidth) {
    for (const CasoDisegno& c : casi_disegno) {
        for (std::string_view a_capo : {"\r\n", "\n"}) {
            SCOPED_TRACE(std::string(c.nome) + (a_capo == "\n" ? ", LF alone" : ""));
            Prova p(c.colonne, c.ambigui, true, {}, true, a_capo);
            EXPECT_EQ(p.premi(c.tasti), Chiusura::aperta);
            mostra(p, c.righe, c.riga, c.colonna);
            if (a_capo == "\n") {
                EXPECT_EQ(p.tutto.find("\r\n"), std::string::npos);
            }
        }
    }
}

// Typed at the end of the line, a character is just written: a pasted
// line costs its length. Enter on it, a line end.
TEST(Riga, TypingDrawsTheCharacterAlone) {
    Prova p(80);
    p.premi(batti("2"));
    EXPECT_EQ(p.disegnato, "2");
    EXPECT_EQ(p.premi(invio), Chiusura::invio);
    EXPECT_EQ(p.disegnato, "\r\n");

    Prova q(5);
    std::string tutto;
    for (const std::string& k : batti("abcdefg").tasti) {
        q.riga.premi(k);
        tutto += q.riga.prendi_disegno();
    }
    EXPECT_EQ(tutto, "abcde\r\nfg");
}

// Enter puts the cursor at the start of the row after the line, as the
// terminal's own echo of the line end does, and the next line starts
// there: after a line that fills its last row, no empty row between.
TEST(Riga, EnterEndsTheLineOnTheRowAfterIt) {
    const struct {
        const char* nome;
        int colonne;
        Tasti tasti;
        std::vector<std::string> righe;
        int righe_riga;  // the rows the line took
    } casi[] = {
        {"an empty line", 5, {}, {}, 1},
        {"a short line", 5, batti("abc"), {"abc"}, 1},
        {"a line that fills its row", 5, batti("abcde"), {"abcde"}, 1},
        {"a line that fills two rows", 5, batti("abcdefghij"), {"abcde", "fghij"}, 2},
        {"a line over two rows", 5, batti("abcdefg"), {"abcde", "fg"}, 2},
        {"a line one character past a full row", 5, batti("abcdef"), {"abcde", "f"}, 2},
        {"Enter with the cursor at the start", 5, batti("abcdefg") + inizio, {"abcde", "fg"}, 2},
        {"Enter with the cursor on the first row", 5, batti("abcdefghij") + inizio + destra, {"abcde", "fghij"}, 2},
        {"a line filled by two cells", 5, batti("abc日"), {"abc日"}, 1},
        {"1 column", 1, batti("ab"), {"a", "b"}, 2},
        {"no width known", 0, batti(quaranta + quaranta + "!"), {quaranta + quaranta + "!"}, 1},
    };
    for (const auto& c : casi) {
        for (const char* a_capo : {"\r", "\n"}) {
            for (std::string_view fine_riga : {"\r\n", "\n"}) {
                SCOPED_TRACE(std::string(c.nome) + (a_capo[0] == '\r' ? ", CR" : ", LF") +
                             (fine_riga == "\n" ? ", drawn as LF alone" : ""));
                Prova p(c.colonne, {}, true, {}, true, fine_riga);
                p.premi(c.tasti);
                EXPECT_EQ(p.premi(tasto(a_capo)), Chiusura::invio);
                std::string testo;
                for (const std::string& r : c.righe) testo += r;
                EXPECT_EQ(p.riga.inviata(), testo);
                if (fine_riga == "\n") {
                    EXPECT_EQ(p.tutto.find("\r\n"), std::string::npos);
                }
                EXPECT_EQ(p.riga.testo(), "");
                EXPECT_EQ(p.riga.cursore(), 0u);
                mostra(p, c.righe, c.righe_riga, 0);
                std::vector<std::string> dopo = c.righe;
                dopo.resize(static_cast<std::size_t>(c.righe_riga));
                dopo.push_back("2");
                p.premi(batti("2"));
                if (c.colonne == 1) {
                    mostra(p, dopo, c.righe_riga + 1, 0);
                } else {
                    mostra(p, dopo, c.righe_riga, 1);
                }
            }
        }
    }
}

// A resized window: the line drawn again for its width from its first
// row, which an xterm-like terminal keeps where it was, cut at the new
// width.
TEST(Riga, ResizedWindow) {
    const std::string lettere = "abcdefghijklmnopqrstuvwxy";
    Prova p(10);
    p.premi(batti(lettere) + volte(sinistra, 7));
    mostra(p, {"abcdefghij", "klmnopqrst", "uvwxy"}, 1, 8);
    p.ridimensiona(6);
    mostra(p, {"abcdef", "ghijkl", "mnopqr", "stuvwx", "y"}, 3, 0);
    p.ridimensiona(30);
    mostra(p, {lettere}, 0, 18);
    p.ridimensiona(0);
    mostra(p, {lettere}, 0, 18);
    p.ridimensiona(4);
    mostra(p, {"abcd", "efgh", "ijkl", "mnop", "qrst", "uvwx", "y"}, 4, 2);
    p.premi(batti("!"));
    EXPECT_EQ(p.riga.testo(), "abcdefghijklmnopqr!stuvwxy");
    mostra(p, {"abcd", "efgh", "ijkl", "mnop", "qr!s", "tuvw", "xy"}, 4, 3);
    p.premi(fine);
    mostra(p, {"abcd", "efgh", "ijkl", "mnop", "qr!s", "tuvw", "xy"}, 6, 2);
    p.ridimensiona(13);
    mostra(p, {"abcdefghijklm", "nopqr!stuvwxy"}, 2, 0);
    p.ridimensiona(12);
    mostra(p, {"abcdefghijkl", "mnopqr!stuvw", "xy"}, 2, 2);
    p.premi(batti("z") + invio);
    mostra(p, {"abcdefghijkl", "mnopqr!stuvw", "xyz"}, 3, 0);

    // Two-cell characters: the terminal blanks one cut in half by the new
    // width, and the line drawn again wraps each that no longer fits.
    Prova q(5);
    q.premi(batti("日本語x"));
    mostra(q, {"日本", "語x"}, 1, 3);
    q.ridimensiona(3);
    mostra(q, {"日", "本", "語x"}, 3, 0);
    q.premi(inizio);
    mostra(q, {"日", "本", "語x"}, 0, 0);
    q.ridimensiona(4);
    mostra(q, {"日本", "語x"}, 0, 0);
    q.premi(canc);
    mostra(q, {"本語", "x"}, 0, 0);
    q.ridimensiona(2);
    mostra(q, {"本", "語", "x"}, 0, 0);
    q.premi(fine + indietro + indietro);
    mostra(q, {"本"}, 1, 0);
}

// Left for a stop, the cursor goes to a row of its own below the line,
// for what the shell writes; taken up again, the line is drawn anew from
// the start of the cursor's row, the cursor where it was in the line.
TEST(Riga, LeftForAStopAndTakenUpAgain) {
    const struct {
        const char* nome;
        int colonne;
        Tasti tasti;
        std::vector<std::string> righe;
        int riga, colonna;  // the cursor's, on the line's first row
    } casi[] = {
        {"an empty line", 10, {}, {}, 0, 0},
        {"over two rows, the cursor on the first", 10, batti("abcdefghijkl") + volte(sinistra, 3), {"abcdefghij", "kl"}, 0, 9},
        {"over two rows, the cursor at the end", 10, batti("abcdefghijkl"), {"abcdefghij", "kl"}, 1, 2},
        {"a full row", 10, batti("abcdefghij"), {"abcdefghij"}, 1, 0},
        {"a full row, the cursor at the start", 10, batti("abcdefghij") + inizio, {"abcdefghij"}, 0, 0},
        {"no width known", 0, batti("abc") + sinistra, {"abc"}, 0, 2},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        Prova p(c.colonne);
        p.premi(c.tasti);
        const std::string testo = p.riga.testo();
        p.riga.lascia();
        p.schermo.scrivi(p.riga.prendi_disegno());
        const int sotto = c.righe.empty() ? 1 : static_cast<int>(c.righe.size());
        mostra(p, c.righe, sotto, 0);
        p.schermo.scrivi("Fermato\r\n$ fg\r\ntelequiz\r\n");
        p.riga.riprendi();
        p.schermo.scrivi(p.riga.prendi_disegno());
        std::vector<std::string> righe = c.righe;
        righe.resize(static_cast<std::size_t>(sotto));
        for (const char* r : {"Fermato", "$ fg", "telequiz"}) righe.push_back(r);
        righe.insert(righe.end(), c.righe.begin(), c.righe.end());
        mostra(p, righe, sotto + 3 + c.riga, c.colonna);
        EXPECT_EQ(p.riga.testo(), testo);
    }
    // Typed after, the character goes in at the cursor, on the new rows.
    Prova p(10);
    p.premi(batti("abcdefghijkl") + volte(sinistra, 3));
    p.riga.lascia();
    p.schermo.scrivi(p.riga.prendi_disegno() + "$ fg\r\n");
    p.riga.riprendi();
    p.premi(batti("x"));
    mostra(p, {"abcdefghij", "kl", "$ fg", "abcdefghix", "jkl"}, 4, 0);
}

// Without echo nothing is drawn, whatever comes, and the line is edited
// all the same.
TEST(Riga, NoEchoDrawsNothing) {
    Prova p(5, {}, true, {}, false);
    std::string tutto;
    for (const Tasti& t : {batti("abcdefg日"), volte(sinistra, 3), batti("è"), tasto("\x1b[1~"), canc, ctrl_l,
                           indietro, ctrl_w, fine}) {
        p.premi(t);
        tutto += p.disegnato;
    }
    p.riga.ridimensiona(3);
    p.riga.lascia();
    p.riga.riprendi();
    tutto += p.riga.prendi_disegno();
    EXPECT_EQ(p.riga.testo(), "bcdeèfg日");
    EXPECT_EQ(p.premi(invio), Chiusura::invio);
    tutto += p.disegnato;
    EXPECT_EQ(p.premi(ctrl_d), Chiusura::fine);
    tutto += p.disegnato;
    EXPECT_EQ(tutto, "");
}

// The line holds Riga::massimo bytes at most: a character that would make
// it longer does nothing, wherever the cursor is; a shorter one still
// fits, and editing goes on.
TEST(Riga, AtMostMassimoBytes) {
    const std::size_t mib = 1048576;  // a MiB, as the header says
    ASSERT_EQ(Riga::massimo, mib);
    Prova p(0);
    const std::string pieno(mib - 1, 'a');
    p.premi(Tasti{std::vector<std::string>(mib - 1, "a")});
    EXPECT_EQ(p.riga.testo(), pieno);
    p.premi(batti("è"));
    EXPECT_EQ(p.riga.testo(), pieno);
    EXPECT_EQ(p.disegnato, "");
    p.premi(inizio + batti("日"));
    EXPECT_EQ(p.riga.testo(), pieno);
    EXPECT_EQ(p.riga.cursore(), 0u);
    p.premi(batti("b"));
    EXPECT_EQ(p.riga.testo(), "b" + pieno);
    EXPECT_EQ(p.riga.cursore(), 1u);
    p.premi(fine + batti("c"));
    EXPECT_EQ(p.riga.testo(), "b" + pieno);
    mostra(p, {"b" + pieno}, 0, static_cast<int>(mib));
    p.premi(indietro + batti("è"));
    EXPECT_EQ(p.riga.testo(), "b" + std::string(mib - 2, 'a'));
    p.premi(batti("cè"));
    EXPECT_EQ(p.riga.testo(), "b" + std::string(mib - 2, 'a') + "c");
    mostra(p, {"b" + std::string(mib - 2, 'a') + "c"}, 0, static_cast<int>(mib));
}

}  // namespace
