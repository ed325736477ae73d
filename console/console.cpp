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
      in_finestra_(piattaforma::dimensioni().colonne > 0),
      // Only characters written in UTF-8 can be drawn two cells wide: the
      // stand-ins and the other character sets' are one cell each.
      sonda_(in_finestra_ && codifica_.testo == codifica_utf8().testo && piattaforma::sondabile()),
      celle_(sonda_ ? al_massimo : Celle{}),
      filtro_(destinazione(), codifica_, in_finestra_ ? std::function<Finestra()>([this] { return finestra(); })
                                                      : std::function<Finestra()>()),
      ingresso_(),
      cout_originale_(std::cout.rdbuf(&filtro_)),
      cin_originale_(std::cin.rdbuf()) {
    piattaforma::prepara_uscita();
    if (std::streambuf* righe = ingresso_.risposte()) std::cin.rdbuf(righe);
}

Flussi::~Flussi() {
    std::cout.flush();
    std::cout.rdbuf(cout_originale_);
    std::cin.rdbuf(cin_originale_);
}

Finestra Flussi::finestra() const {
    Finestra f;
    if (!in_finestra_) return f;
    const piattaforma::Dimensioni d = piattaforma::dimensioni();
    f.colonne = d.colonne;
    f.utili = colonne_utili(f.colonne, piattaforma::a_capo_subito);
    f.righe = d.righe;
    // Reports that came after the first key wait's time for them still
    // teach the cells, for all that is drawn from then on.
    if (!sonda_ && !imparate_ && ingresso_.celle_imparate(celle_)) imparate_ = true;
    f.celle = celle_;
    return f;
}

// The keyboard of a terminal that shows UTF-8 sends it too.
void Flussi::aspetta_tasto() {
    std::cout.flush();
    if (!sonda_) {
        ingresso_.aspetta_tasto(nullptr);
        return;
    }
    sonda_ = false;
    Celle imparate;
    imparate_ = ingresso_.aspetta_tasto(&imparate);
    celle_ = imparate_ ? imparate : Celle{};
}

}  // namespace console
