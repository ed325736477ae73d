// What the quiz needs from the console: reading a numeric reply, waiting for
// one keystroke, and setting up standard output for the terminal at hand.
#pragma once

#include <iosfwd>
#include <streambuf>

#include "console/filtro.h"

namespace console {

// Reads one decimal integer reply from `in` into `slot`. On failure (no
// digit, end of input, or a stream already failed) the slot keeps its value
// and the stream is left in the failed state. Flushes the tied stream first.
void leggi(std::istream& in, int& slot);

// Waits for one keystroke at the keyboard, without echo and without Enter,
// and throws the key away. Returns at once when there is no keyboard.
void tasto();

// For the lifetime of the object, standard output goes through the filter
// that fits the terminal: UTF-8 for the nine characters where the locale
// wants it, and the 80-column wrap on wider terminals. The destructor
// flushes and puts the original buffer back.
class Uscita {
public:
    Uscita();
    ~Uscita();
    Uscita(const Uscita&) = delete;
    Uscita& operator=(const Uscita&) = delete;

private:
    Filtro filtro_;
    std::streambuf* originale_;
};

}  // namespace console
