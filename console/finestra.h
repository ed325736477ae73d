// The window that standard output is shown in, as the layout of the text
// needs it.
#pragma once

namespace console {

// All 0 when standard output is a file or a pipe, or its size unknown.
struct Finestra {
    int colonne = 0;  // its width
    int utili = 0;    // how many characters a row ending in a line end holds
    int righe = 0;    // its height, 0 where unknown
};

}  // namespace console
