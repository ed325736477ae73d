// The cells of the quiz's bytes, as the window draws them.
#include "console/finestra.h"

#include "console/caratteri.h"

namespace console {

// The labels are the quiz's code-page-850 byte constants, not letters: a plain 'a' takes the
// default, one cell.
int Celle::di(char c) const {
    switch (c) {
        case a:
        case e:
        case u: return lettere;
        case b:
        case b1:
        case b2:
        case b3:
        case b4:
        case b5: return riquadro;
        default: return 1;
    }
}

int Celle::di(std::string_view testo) const {
    int n = 0;
    for (char c : testo) n += di(c);
    return n;
}

// Columns 3 and then 4 on one row give riquadro 2 and lettere 1. Across two rows the difference of
// columns would measure nothing.
bool celle_misurate(int riga1, int colonna1, int riga2, int colonna2, Celle& celle) {
    const int riquadro = colonna1 - 1;
    const int lettere = colonna2 - colonna1;
    const auto plausibile = [](int n) { return n == 1 || n == 2; };
    if (riga1 != riga2 || !plausibile(riquadro) || !plausibile(lettere)) return false;
    celle = {riquadro, lettere};
    return true;
}

}  // namespace console
