// What the quiz needs from the console: reading a numeric reply, waiting for
// one keystroke, and setting up the standard streams for the terminal at
// hand.
#pragma once

#include <iosfwd>
#include <streambuf>

#include "console/filtro.h"

namespace console {

// Reads one decimal integer reply from `in` into `slot`. On failure (no
// digit, end of input, or a stream already failed) the slot keeps its value
// and the stream is left in the failed state. Flushes the tied stream first.
void leggi(std::istream& in, int& slot);

// The window standard output is shown in, as the layout of the text needs
// it. All 0 when standard output is a file or a pipe, or its size unknown.
struct Finestra {
    int colonne = 0;  // its width
    int utili = 0;    // how many characters a row ending in a line end holds
    int righe = 0;    // its height, 0 where unknown
};

// For the lifetime of the object the standard streams fit the terminal:
// output goes through the filter (the nine characters as the terminal shows
// them, lines laid out for the window's width), and replies typed at a
// terminal are read a line at a time. The destructor flushes and puts the
// original buffers back.
// The object also holds what is decided once, at the start, for the
// terminal: the character set, which its keys come in too, and whether
// standard output is a window whose size is asked as the text is written.
class Flussi {
public:
    Flussi();
    ~Flussi();
    Flussi(const Flussi&) = delete;
    Flussi& operator=(const Flussi&) = delete;

    // Waits for one keystroke at the keyboard, without echo and without
    // Enter, and throws the key away. Returns at once when there is no
    // keyboard.
    void aspetta_tasto();

    // The window as it is now.
    Finestra finestra() const;

private:
    // In this order: the filter is built from the two before it.
    Codifica codifica_;
    bool in_finestra_;
    Filtro filtro_;
    std::streambuf* cout_originale_;
    std::streambuf* cin_originale_;
};

}  // namespace console
