// Setting up the standard streams and the key wait, on top of the platform.
#include <iostream>

#include "console/console.h"
#include "console/piattaforma.h"

namespace console {

namespace {

std::streambuf* destinazione() {
    std::streambuf* b = piattaforma::buffer_uscita();
    return b ? b : std::cout.rdbuf();
}

}  // namespace

Flussi::Flussi()
    : codifica_(piattaforma::codifica_uscita()),
      // Files and pipes have no size, and cost no size request at all.
      in_finestra_(piattaforma::larghezza() > 0),
      filtro_(destinazione(), codifica_, in_finestra_ ? piattaforma::larghezza : nullptr,
              piattaforma::a_capo_subito),
      cout_originale_(std::cout.rdbuf(&filtro_)),
      cin_originale_(std::cin.rdbuf()) {
    piattaforma::prepara_uscita();
    if (std::streambuf* righe = piattaforma::buffer_risposte()) std::cin.rdbuf(righe);
}

Flussi::~Flussi() {
    std::cout.flush();
    std::cout.rdbuf(cout_originale_);
    std::cin.rdbuf(cin_originale_);
}

Finestra Flussi::finestra() const {
    Finestra f;
    if (!in_finestra_) return f;
    f.colonne = piattaforma::larghezza();
    f.utili = colonne_utili(f.colonne, piattaforma::a_capo_subito);
    f.righe = piattaforma::altezza();
    return f;
}

// The keyboard of a terminal that shows UTF-8 sends it too.
void Flussi::aspetta_tasto() {
    std::cout.flush();
    piattaforma::leggi_tastiera(codifica_.utf8);
}

}  // namespace console
