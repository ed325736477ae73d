// Setting up the standard streams and the key wait, on top of the platform.
#include <iostream>

#include "console/console.h"
#include "console/piattaforma.h"

namespace console {

namespace {

std::streambuf* destinazione() {
    std::streambuf* b = buffer_uscita();
    return b ? b : std::cout.rdbuf();
}

}  // namespace

Flussi::Flussi()
    : codifica_(codifica_uscita()),
      // Files and pipes have no size, and cost no size request at all.
      in_finestra_(larghezza() > 0),
      filtro_(destinazione(), codifica_, in_finestra_ ? larghezza : nullptr, a_capo_subito),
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

Finestra Flussi::finestra() const {
    Finestra f;
    if (!in_finestra_) return f;
    f.colonne = larghezza();
    f.utili = colonne_utili(f.colonne, a_capo_subito);
    f.righe = altezza();
    return f;
}

// The keyboard of a terminal that shows UTF-8 sends it too.
void Flussi::aspetta_tasto() {
    std::cout.flush();
    attendi_tasto(codifica_.utf8);
}

}  // namespace console
