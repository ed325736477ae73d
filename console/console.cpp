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

// The most cells each of the nine can take: a row laid out for them fits
// whether the window draws them in one cell or two.
constexpr Celle al_massimo{2, 2};

}  // namespace

Flussi::Flussi()
    : codifica_(piattaforma::codifica_uscita()),
      // Files and pipes have no size, and cost no size request at all.
      in_finestra_(piattaforma::larghezza() > 0),
      // Only characters written in UTF-8 can be drawn two cells wide: the
      // stand-ins and the other character sets' are one cell each.
      da_chiedere_(in_finestra_ && codifica_.testo == codifica_utf8().testo && piattaforma::interrogabile()),
      filtro_(destinazione(), codifica_, in_finestra_ ? piattaforma::larghezza : nullptr,
              piattaforma::a_capo_subito),
      cout_originale_(std::cout.rdbuf(&filtro_)),
      cin_originale_(std::cin.rdbuf()) {
    piattaforma::prepara_uscita();
    if (std::streambuf* righe = piattaforma::buffer_risposte()) std::cin.rdbuf(righe);
    if (da_chiedere_) filtro_.imposta_celle(al_massimo);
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
    f.celle = celle_;
    return f;
}

// The keyboard of a terminal that shows UTF-8 sends it too.
void Flussi::aspetta_tasto() {
    std::cout.flush();
    if (!da_chiedere_) {
        piattaforma::leggi_tastiera(codifica_.utf8, nullptr);
        return;
    }
    da_chiedere_ = false;
    Celle imparate;
    if (piattaforma::leggi_tastiera(codifica_.utf8, &imparate)) celle_ = imparate;
    filtro_.imposta_celle(celle_);
}

}  // namespace console
