// The window that standard output is shown in, as the layout of the text
// needs it.
#pragma once

namespace console {

// The columns of the console the quiz's text was laid out for.
inline constexpr int console_colonne = 80;

// Whether a window `colonne` wide (0: not a window) is narrower than that
// console, so that the text is laid out for it instead.
inline bool stretta(int colonne) { return colonne > 0 && colonne < console_colonne; }

// All 0 when standard output is a file or a pipe, or its size unknown.
struct Finestra {
    int colonne = 0;  // its width
    int utili = 0;    // how many characters a row ending in a line end holds
    int righe = 0;    // its height, 0 where unknown
};

}  // namespace console
