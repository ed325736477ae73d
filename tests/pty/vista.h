// A model of a terminal's screen, to see the program's output as a player
// sees it.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace pty {

// The cursor position request of the program's question to the terminal.
inline const std::string richiesta_posizione = "\x1b[6n";

// The sonda, the program's question to the terminal, whole, as it writes it
// after the start prompt: from the start of the row, ║ and a request, à and
// a request, then four blanks over them and the cursor back at the start of
// the row.
inline const std::string sonda = "\r\u2551\x1b[6n\u00e0\x1b[6n\r    \r";

// Whether the code point is one of the characters of ambiguous East Asian
// width that the program writes: à, è, ù and the box's double lines and
// corners (U+2550-U+2573).
bool ambigua(char32_t c);

// A terminal's screen as xterm shows what is written to it: each character
// takes one cell (a UTF-8 sequence when `utf8`, otherwise each byte), or two
// for the ambiguous ones where `larghe_ambigue` (xterm -cjk_width); a
// character written in the last column leaves the cursor there with a wrap
// pending, and the next character wraps first, as does a two-cell one that
// does not fit; past the last row the screen scrolls. A character written
// over half of a two-cell one blanks its other half. Of the controls it
// knows only those a reply line is drawn with, where n is a number, none
// or 0 meaning 1:
//   CR and LF;
//   BS, and ESC [ n D: back one column, or n, not past the first;
//   ESC [ n C: forward n columns, not past the last, never wrapping;
//   ESC [ n A: up n rows, not above the screen's top row;
//   ESC [ K and ESC [ 0 K: erase from the cursor to the end of its row;
//   ESC [ J and ESC [ 0 J: that, and every row of the screen below it;
//   ESC [ 6 n, the cursor position request: noted with where the cursor was.
// All but the request drop a pending wrap; with one pending, the cursor is
// in the last column, and moves and erasures start from there, as in
// xterm. Erased cells are blanks, and half a two-cell character erased
// erases the whole. Anything else is noted as foreign, and shown nowhere.
// Every row ever shown is kept, the rows scrolled off too, out of the
// cursor's reach.
class Vista {
public:
    Vista(int colonne, int righe, bool utf8, bool larghe_ambigue = false);

    void scrivi(const std::string& byte);

    // A new window size, as xterm takes it: rows keep their cells up to the
    // new width, and nothing is wrapped again.
    void ridimensiona(int colonne, int righe);

    // Every row so far, as text, the screen's rows last.
    std::vector<std::string> storia() const;

    // The rows on the screen now.
    std::vector<std::string> schermo() const;

    // Rows that the terminal's own wrap continued on the next row, erased
    // since or not.
    size_t continuate() const;

    // The cursor's column, the last while a wrap is pending, and its row on
    // the screen, both from 0.
    std::pair<int, int> cursore() const;

    // The reports owed to the cursor position requests written so far, as
    // xterm sends them (ESC [ row ; column R, from 1, the row on the
    // screen), oldest first; prendi_risposte hands them over once.
    std::vector<std::string> prendi_risposte();

    // Each control written that is none of those above, as its bytes.
    const std::vector<std::string>& estranei() const { return estranei_; }

private:
    void nuova_riga();
    void scendi();
    void metti(const std::string& carattere, int larghezza);
    bool esegui(const std::string& sequenza);
    void cancella(size_t riga, size_t da);
    size_t cima() const { return celle_.size() - static_cast<size_t>(righe_); }

    int colonne_, righe_;
    bool utf8_, larghe_;
    std::vector<std::vector<std::string>> celle_;
    std::vector<bool> continuata_;
    size_t y_ = 0;
    int x_ = 0;
    bool a_capo_ = false;
    std::vector<std::string> risposte_;
    std::vector<std::string> estranei_;
    std::string sospeso_;  // the start of a control sequence, until it ends
};

// The screen of a terminal of `colonne` x `righe` after `byte` were written
// to it, row by row, each row as wide as the terminal.
std::vector<std::string> schermo(const std::string& byte, int colonne, int righe, bool utf8,
                                 bool larghe_ambigue = false);

// The cells a row of the screen takes, ambiguous characters as
// `larghe_ambigue` says.
size_t celle(const std::string& riga, bool larghe_ambigue = false);

}  // namespace pty
