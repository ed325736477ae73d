// Setting up the standard streams and the key wait, on top of the platform.
#include <iostream>

#include "console/console.h"
#include "console/piattaforma.h"

namespace console {

namespace {

// Decided once, with the output's character set: the keyboard of a terminal
// that shows UTF-8 sends it too.
Codifica codifica;

const Codifica& decidi_codifica() {
    codifica = codifica_uscita();
    return codifica;
}

// Decided once, at the start: whether standard output is a window whose size
// is known. Files and pipes then cost no size request at all.
bool in_finestra = false;

int (*decidi_finestra())() {
    in_finestra = larghezza() > 0;
    return in_finestra ? larghezza : nullptr;
}

std::streambuf* destinazione() {
    std::streambuf* b = buffer_uscita();
    return b ? b : std::cout.rdbuf();
}

}  // namespace

Flussi::Flussi()
    : filtro_(destinazione(), decidi_codifica(), decidi_finestra(), a_capo_subito),
      cout_originale_(std::cout.rdbuf(&filtro_)),
      cin_originale_(std::cin.rdbuf()) {
    prepara_uscita();
    if (std::streambuf* righe = buffer_risposte()) std::cin.rdbuf(righe);
}

Flussi::~Flussi() {
    std::cout.flush();
    std::cout.rdbuf(cout_originale_);
    std::cin.rdbuf(cin_originale_);
}

Finestra finestra() {
    Finestra f;
    if (!in_finestra) return f;
    f.colonne = larghezza();
    f.utili = colonne_utili(f.colonne, a_capo_subito);
    f.righe = altezza();
    return f;
}

void tasto() {
    std::cout.flush();
    attendi_tasto(codifica.utf8);
}

}  // namespace console
