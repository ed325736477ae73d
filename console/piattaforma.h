// The few facts and actions that differ between POSIX terminals and the
// Windows console. One implementation per platform; nothing else in the
// program looks at the platform.
#pragma once

#include <memory>
#include <streambuf>

#include "console/codifica.h"
#include "console/finestra.h"

namespace console::piattaforma {

// Readies the process for writing to standard output. Output errors are not
// looked at, so a pipe closed by its reader must not end the run either.
void prepara_uscita();

// How the nine characters are written on standard output, for the terminal
// or file it is and the locale or code page in force.
Codifica codifica_uscita();

// The size of the window that standard output is shown in: its columns and
// rows, each 0 when standard output is not a terminal or it is unknown.
struct Dimensioni {
    int colonne = 0;
    int righe = 0;
};
Dimensioni dimensioni();

// Whether a character written in the last column of a row moves the cursor
// to the next row at once, so that a line end right after it adds an empty
// row. Where it does not, the cursor waits at the edge for what comes next.
extern const bool a_capo_subito;

// The stream buffer that the filtered output is written to, or nullptr where
// standard output's own serves.
std::streambuf* buffer_uscita();

// Whether the terminal or console that standard output is can be asked how
// many cells it draws characters in: the sonda can go to it.
bool sondabile();

// The keyboard and, where standard input is its terminal too, the replies
// typed at it: the terminal's input for the whole run, in one object, with
// what was read of it ahead and what is still owed in answer to the sonda.
class Ingresso {
public:
    Ingresso();
    ~Ingresso();
    Ingresso(const Ingresso&) = delete;
    Ingresso& operator=(const Ingresso&) = delete;

    // The stream buffer that replies are read through, or nullptr where
    // standard input's own serves.
    std::streambuf* risposte();

    // Reads one whole keystroke at the keyboard, without echo and without
    // Enter, waiting for it. Given `celle`, it also learns meanwhile, with
    // the sonda, how many cells standard output's terminal draws a box
    // character and an accented letter in, and says whether it did; a
    // terminal that is slow to tell delays what follows the key by 250 ms
    // from the sonda at the most.
    bool aspetta_tasto(Celle* celle);

    // The cells learned from the terminal's reports so far, late ones too.
    bool celle_imparate(Celle& celle) const;

private:
    struct Stato;
    std::unique_ptr<Stato> stato_;
};

}  // namespace console::piattaforma
