// The Windows console's measure of the cells: how many cells the console
// draws a box character and an accented letter in, read off where its
// cursor goes when they are written. Pure logic: the console comes from the
// caller, so a test drives it with a fake one.
#pragma once

#include <string_view>

#include "console/finestra.h"

namespace console {

// The little of a console's screen the measure needs.
class Schermo {
public:
    virtual ~Schermo() = default;

    // Where the cursor is, and how many cells a row has. False where the
    // console cannot tell.
    virtual bool cursore(int& x, int& y, int& larghezza) = 0;

    // Puts the cursor at (x, y).
    virtual bool sposta(int x, int y) = 0;

    // Writes UTF-16 text at the cursor, as text for the console to show.
    virtual bool scrivi(std::u16string_view testo) = 0;

    // Keeps the `n` cells from (x, y) on, with what they show; ripristina
    // puts them back.
    virtual bool salva(int x, int y, int n) = 0;
    virtual bool ripristina() = 0;
};

// Learns the cells from where the cursor goes when ║ and then à are
// written, and puts back what was there and the cursor. A console moves its
// cursor to the next row as soon as the last cell of a row is written, so
// the two are written where the row has a cell left after the four they
// can take: at the cursor, or else at the start of its row. False, and
// `celle` untouched, where the console cannot tell or no row has room.
bool misura_schermo(Schermo& schermo, Celle& celle);

}  // namespace console
