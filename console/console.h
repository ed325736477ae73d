// The standard streams set up for the terminal at hand, and the key wait.
#pragma once

#include <iosfwd>
#include <streambuf>

#include "console/filtro.h"
#include "console/finestra.h"

namespace console {

// For the lifetime of the object the standard streams fit the terminal:
// output goes through the filter (the nine characters as the terminal shows
// them, lines laid out for the window), and replies typed at a terminal are
// read a line at a time. The destructor flushes and puts the
// original buffers back.
//
// The object also holds what is decided once, at the start, for the
// terminal: the character set, which its keys come in too, and whether
// standard output is a window whose size is asked as the text is written;
// and what is learned once, at the first key wait, while the player reads
// the rules: how many cells the window draws the nine in.
class Flussi {
public:
    Flussi();
    ~Flussi();
    Flussi(const Flussi&) = delete;
    Flussi& operator=(const Flussi&) = delete;

    // Waits for one keystroke at the keyboard, without echo and without
    // Enter, and throws the key away. Returns at once when there is no
    // keyboard. The first wait also asks a window that shows the nine in
    // UTF-8 how many cells it draws them in; until it has said, rows are
    // laid out to fit either way, and where it never says, for one cell
    // each.
    void aspetta_tasto();

    // The window as it is now, with the cells it draws the nine in as far
    // as they are known: what the output filter lays lines out for, and the
    // result box too.
    Finestra finestra() const;

private:
    // In this order: the filter is built from those before it.
    Codifica codifica_;
    bool in_finestra_;
    bool da_chiedere_;  // the cells are still to be asked
    Celle celle_;       // until they are known, the most the nine can take
    Filtro filtro_;
    std::streambuf* cout_originale_;
    std::streambuf* cin_originale_;
};

}  // namespace console
