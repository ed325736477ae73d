// One quiz: the introduction, the 33 questions with their reply check, the
// score and the result screen.
#pragma once

#include <functional>
#include <iosfwd>

#include "console/finestra.h"
#include "quiz/domande.h"

// The accepted reply to question i in r[i]: 0 skipped, 1-3 the option
// chosen. Slot 0 is not used.
extern int r[numero_domande + 1];

// The points: 1 to start with, raised by calcola_punteggio().
extern int pti;

// Writes the introduction with the rules and the prompt for the start key.
void scrivi_introduzione(std::ostream& out);

// Plays one whole quiz from the initial state, reading replies from `in`,
// writing to `out`, waiting for keys through `aspetta_tasto`, and drawing
// the result for the window that `finestra` tells.
void gioca(std::istream& in, std::ostream& out, const std::function<void()>& aspetta_tasto,
           const std::function<console::Finestra()>& finestra);

// Adds to pti the points the replies in r are worth: 1 for each skipped
// question, 3 for each right answer.
void calcola_punteggio();

// Writes the result screen for pti: 15 line ends, the box with the score
// and the verdict of its band, and up to 16 line ends. The box is 80 cells
// wide, with no line end among its rows, for files, pipes and windows of 80
// columns or more; on a narrower window it is as wide as a row of the
// window, its texts broken over more rows, and each row ends with a line
// end. Its rows are measured in the cells the window draws the nine in, and
// where box lines take two cells an odd width leaves the last column out.
// A window too short for the box, the 16 line ends and the cursor's row
// gets fewer line ends, so that the box's top stays on the screen.
void scrivi_risultato(std::ostream& out, const console::Finestra& finestra = {});
