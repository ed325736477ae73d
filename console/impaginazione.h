// How the output filter lays out the quiz's lines for the window, on the
// quiz's own bytes, before any of them is translated.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/finestra.h"

namespace console {

// Where laid-out text goes, a run of bytes at a time. `scrivi` returns false
// when the bytes could not be written.
class Sbocco {
public:
    virtual bool scrivi(const char* s, std::size_t n) = 0;

protected:
    ~Sbocco() = default;
};

// Lines written in pieces, each piece laid out for the window as it is when
// the piece comes, and passed on to `sbocco`:
//  - on a window at least as wide as the console, a line end is added after
//    the 80th cell of any line, where that console wraps, if a row holds 80
//    cells and its line end (Finestra::utili); a character that would cross
//    that edge goes to the next row, as it would on the console;
//  - on a narrower window, a line longer than a row breaks at its last
//    blank: the blanks there become one line end. A word longer than a row
//    is cut at its edge. Lines that fit pass unchanged.
// The mark `continua` that ends a line of a paragraph is a line end on the
// wide window, a blank on the narrow one. Rows are measured in cells: one a
// byte, but for the nine characters, still single bytes here, which take
// the cells the window draws them in (Finestra::celle).
class Impaginazione {
public:
    explicit Impaginazione(Sbocco& sbocco);

    // Lays out `testo` for `finestra` (a window of no columns takes the text
    // as it is). On a narrow window the end of the row is held until it is
    // known where the row breaks.
    bool disponi(std::string_view testo, const Finestra& finestra);

    // Passes on the end of the row held so far, as at a flush, so that it is
    // on the screen; a row that goes on may still break before it.
    bool rilascia();

private:
    bool imita_console(const char* p, const char* fine, int utili);
    bool adatta(const char* p, const char* fine, int misura);

    Sbocco& sbocco_;
    Celle celle_;            // the cells the window draws the nine in, for the piece at hand
    int colonna_ = 0;        // cells of the current row, written or held
    std::string riga_;       // the end of the row, held until it is known where it breaks
    bool spezzata_ = false;  // the row began at a break: blanks and one line end more are the break's
};

}  // namespace console
