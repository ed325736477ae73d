// The standard streams set up for the terminal at hand, and the key wait.
#pragma once

#include <iosfwd>
#include <streambuf>

#include "console/filtro.h"
#include "console/finestra.h"
#include "console/piattaforma.h"

namespace console {

// For the lifetime of the object the standard streams fit the terminal:
// output goes through the filter (the nine characters as the terminal shows
// them, lines laid out for the window), and replies typed at a terminal are
// read a line at a time. The destructor flushes and puts the original
// buffers back.
//
// The object also holds what is decided once, at the start, for the
// terminal: the character set, which its keys come in too, and whether
// standard output is a window whose size is asked as the text is written;
// the terminal's input, for the key waits and the replies alike; and what
// is learned once, at the first key wait, while the player reads the
// rules: how many cells the window draws the nine in.
class Flussi {
public:
    Flussi();
    ~Flussi();
    Flussi(const Flussi&) = delete;
    Flussi& operator=(const Flussi&) = delete;

    // Waits for one keystroke at the keyboard, without echo and without
    // Enter, and throws the key away. Returns at once when there is no
    // keyboard. The first wait also asks a window that shows the nine in
    // UTF-8 how many cells it draws them in, with the sonda; until it has
    // said, rows are laid out to fit either way, and where it never says,
    // for one cell each.
    void aspetta_tasto();

    // The window as it is now, with the cells it draws the nine in as far
    // as they are known: what the output filter lays lines out for, and the
    // result box too.
    Finestra finestra() const;

private:
    // In this order: the filter and the input are built from those before.
    Codifica codifica_;
    bool in_finestra_;
    bool sonda_;  // the window is still to be asked how it draws the nine
    mutable bool imparate_ = false;  // the cells were learned from the window
    mutable Celle celle_;
    Filtro filtro_;
    piattaforma::Ingresso ingresso_;
    std::streambuf* cout_originale_;
    std::streambuf* cin_originale_;
};

}  // namespace console
