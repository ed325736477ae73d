// The window that standard output is shown in, and the rule that lays text
// out for it: as on the console the quiz was written for, or, on a narrower
// window, for the window's own rows.
#pragma once

namespace console {

// The columns of the console the quiz's text was laid out for.
inline constexpr int console_colonne = 80;

// Whether a window `colonne` wide (0: not a window) is narrower than that
// console, so that the text is laid out for it instead.
inline bool stretta(int colonne) { return colonne > 0 && colonne < console_colonne; }

// How many characters a row of a window `colonne` wide can hold and still
// take a line end of its own without an empty row after it: all of them
// where the cursor waits at the right edge for the next character, one less
// where a full last column moves the cursor down at once (`a_capo_subito`).
inline int colonne_utili(int colonne, bool a_capo_subito) { return a_capo_subito ? colonne - 1 : colonne; }

// All 0 when standard output is a file or a pipe, or its size unknown.
struct Finestra {
    int colonne = 0;  // its width
    int utili = 0;    // colonne_utili() of that width
    int righe = 0;    // its height, 0 where unknown
};

}  // namespace console
