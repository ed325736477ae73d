// The question bank: 33 questions about television series, always asked in
// this order, each with three options of which one is right.
#pragma once

#include <iosfwd>

struct Domanda {
    const char* titolo;      // the series, as shown on the title line
    const char* domanda;     // the question line
    const char* opzioni[3];  // the three answers, without their numbers
    int giusta;              // the number (1-3) of the right answer
};

inline constexpr int numero_domande = 33;

// Question i (1 to numero_domande).
const Domanda& domanda(int i);

// Writes the seven lines that show question i: an empty line, the title,
// the question, an empty line and the three numbered options.
void scrivi_domanda(std::ostream& out, int i);
