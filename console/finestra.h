// The window that standard output is shown in, and the rule that lays text
// out for it: as on the console the quiz was written for, or, on a narrower
// window, for the window's own rows.
#pragma once

#include <string_view>

namespace console {

// The columns of the console the quiz's text was laid out for.
inline constexpr int console_colonne = 80;

// Whether a window `colonne` wide (0: not a window) is narrower than that
// console, so that the text is laid out for it instead.
inline bool stretta(int colonne) { return colonne > 0 && colonne < console_colonne; }

// How many cells a row of a window `colonne` wide can hold and still take a
// line end of its own without an empty row after it: all of them where the
// cursor waits at the right edge for the next character, one less where a
// full last column moves the cursor down at once (`a_capo_subito`).
inline int colonne_utili(int colonne, bool a_capo_subito) { return a_capo_subito ? colonne - 1 : colonne; }

// Ends a line of a paragraph that goes on in the next line. Where the text
// is laid out as on the 80-column console (files, pipes, windows as wide as
// that) it is a line end, as the lines were written; a narrower window
// takes it for a blank, and fills the paragraph's rows anew.
inline constexpr char continua = '\x1E';

// How many cells the window draws each of the nine characters beyond ASCII
// in: one, or two where the terminal gives the characters of ambiguous
// East Asian width two cells, as CJK terminals do. The six box characters
// are of that class, and so are the three accented letters.
struct Celle {
    int riquadro = 1;  // the box's lines and corners
    int lettere = 1;   // à, è and ù

    // The cells of one byte the quiz writes: its own code-page-850 byte for
    // the nine, one for every other.
    int di(char c) const;
    // The cells of bytes the quiz writes.
    int di(std::string_view testo) const;
};

// The cells learned from where the cursor was after the box's line ║ and
// then the letter à were written from the first column of a row, the
// columns counted from 1: false, and `celle` untouched, unless the two are
// on the same row and took one or two cells each.
bool celle_misurate(int riga1, int colonna1, int riga2, int colonna2, Celle& celle);

// All 0 when standard output is a file or a pipe, or its size unknown.
struct Finestra {
    int colonne = 0;  // its width
    int utili = 0;    // colonne_utili() of that width
    int righe = 0;    // its height, 0 where unknown
    Celle celle;      // as the window draws the nine
};

}  // namespace console
