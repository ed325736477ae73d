// One quiz: the introduction, the 33 questions with their reply check, the
// score and the result screen.
#pragma once

#include <iosfwd>

#include "quiz/domande.h"

// The accepted reply to question i in r[i]: 0 skipped, 1-3 the option
// chosen. Slot 0 is not used.
extern int r[numero_domande + 1];

// The points: 1 to start with, raised by punteggio().
extern int pti;

// Writes the introduction with the rules and the prompt for the start key.
void introduzione(std::ostream& out);

// Plays one whole quiz from the initial state, reading replies from `in`,
// writing to `out` and waiting for keys through `tasto`.
void gioca(std::istream& in, std::ostream& out, void (*tasto)());

// Adds to pti the points the replies in r are worth: 1 for each skipped
// question, 3 for each right answer.
void punteggio();

// Writes the result screen for pti: 15 line ends, the 80-column box with
// the score and the verdict of its band, 16 line ends.
void risultato(std::ostream& out);
