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

std::streambuf* destinazione() {
    std::streambuf* b = buffer_uscita();
    return b ? b : std::cout.rdbuf();
}

}  // namespace

Flussi::Flussi()
    : filtro_(destinazione(), decidi_codifica(), larghezza, a_capo_da),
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

void tasto() {
    std::cout.flush();
    attendi_tasto(codifica.utf8);
}

}  // namespace console
