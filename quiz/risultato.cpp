#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "console/caratteri.h"
#include "quiz/quiz.h"

// The border characters written so far in the top or bottom row.
static int conta;

namespace {

// The console the box was drawn for has 24 rows: the box's 7, the 16 line
// ends after it and the cursor's row.
constexpr int console_righe = 24;
constexpr int a_capo_prima = 15;
constexpr int a_capo_dopo = 16;

// The narrowest box. Its longest word ("Complimenti,", 12 characters) takes
// 16 columns with the margins and the borders; at 20 the verdicts take at
// most five rows and the box no more than 12.
constexpr int larghezza_minima = 20;

// The verdict for each band of scores, from the band's lowest score up; the
// box puts its margin before it, as before the score. The letters è and ù
// stand as the bytes of the constants `e` and `u`.
static_assert(e == '\x8A' && u == '\x97', "the verdicts spell è and ù as e and u");

struct Verdetto {
    int da;
    const char* testo;
};

constexpr Verdetto verdetti[] = {
    {1, "Che figura... proprio non ci siamo!"},
    {20, "Se non le hai saltate tutte fai abbastanza pena!"},
    {40, "Insomma... poteva andare meglio..."},
    {60, "Non c'\x8A male, anche se potresti impegnarti di pi\x97!"},
    {80, "Complimenti, hai fatto un buon punteggio!"},
    {100, "WOW!!! HAI TOTALIZZATO IL MASSIMO! SEI UN GENIO COME MIRVEL!!!"},
};

const char* verdetto(int punti) {
    const char* testo = verdetti[0].testo;
    for (const Verdetto& v : verdetti) {
        if (punti >= v.da) testo = v.testo;
    }
    return testo;
}

// The words of `testo` on lines of at most `misura` cells, broken at
// blanks; a word longer than a line is cut.
std::vector<std::string> spezza(const std::string& testo, int misura, const console::Celle& celle) {
    const int m = std::max(misura, 1);
    std::vector<std::string> righe;
    std::string riga;
    std::istringstream parole(testo);
    for (std::string parola; parole >> parola;) {
        while (celle.di(parola) > m) {
            if (!riga.empty()) righe.push_back(riga);
            riga.clear();
            // As much of the word as fits, one character at least.
            size_t k = 0;
            for (int usate = 0; k < parola.size() && (k == 0 || usate + celle.di(parola[k]) <= m); ++k) {
                usate += celle.di(parola[k]);
            }
            righe.push_back(parola.substr(0, k));
            parola.erase(0, k);
        }
        if (riga.empty()) {
            riga = parola;
        } else if (celle.di(riga) + 1 + celle.di(parola) <= m) {
            riga += " " + parola;
        } else {
            righe.push_back(riga);
            riga = parola;
        }
    }
    if (!riga.empty() || righe.empty()) righe.push_back(riga);
    return righe;
}

// One box at a given width: each row is a border character, `interno`
// cells and a border character, then `fine_riga`.
struct Riquadro {
    std::ostream& out;
    int interno;
    const char* fine_riga;
    const console::Celle& celle;
    int righe = 0;  // rows written

    // The top or bottom border.
    void bordo(char sinistra, char destra) {
        out << sinistra;
        for (conta = 0; conta < interno / celle.riquadro; conta++) out << b;
        out << destra << fine_riga;
        ++righe;
    }

    // A row holding `testo`, padded with blanks to the border.
    void riga(const std::string& testo) {
        out << b5 << testo;
        for (int i = celle.di(testo); i < interno; i++) out << ' ';
        out << b5 << fine_riga;
        ++righe;
    }

    // `testo` over as many rows as it needs, each with one blank of margin
    // on either side.
    void paragrafo(const std::string& testo) {
        for (const std::string& pezzo : spezza(testo, interno - 2, celle)) riga(" " + pezzo);
    }
};

}  // namespace

void scrivi_risultato(std::ostream& out, const console::Finestra& finestra) {
    for (int i = 0; i < a_capo_prima; i++) out << std::endl;

    // On the 80-column console each row fills a whole line and the console's
    // wrap puts the next one below it, so there is no line end among them. A
    // narrower box ends each row with a line end of its own: the output
    // filter then sees whole rows that fit, never a line to break at its
    // blanks.
    // Box characters two cells wide fill a border only of an even width.
    const console::Celle& celle = finestra.celle;
    const bool stretta = console::stretta(finestra.colonne);
    int larghezza = stretta ? std::max(larghezza_minima, finestra.utili) : console::console_colonne;
    larghezza -= larghezza % celle.riquadro;
    Riquadro riquadro{out, larghezza - 2 * celle.riquadro, stretta ? "\n" : "", celle};

    riquadro.bordo(b1, b2);
    riquadro.riga("");
    riquadro.paragrafo("Hai totalizzato " + std::to_string(pti) + " punti su 100");
    riquadro.riga("");
    riquadro.paragrafo(verdetto(pti));
    riquadro.riga("");
    riquadro.bordo(b3, b4);

    // The line ends after the box, with the cursor's row below them, fit
    // in the console's 24 rows or in the window's, if fewer, with the box.
    // The row that follows the box's last is the first of those.
    const int righe = finestra.righe > 0 ? std::min(finestra.righe, console_righe) : console_righe;
    const int dopo = std::clamp(righe - riquadro.righe - 1, 0, a_capo_dopo);
    for (int i = 0; i < dopo; i++) out << std::endl;
}
