// Setting up standard output and the key wait, on top of the platform.
#include <iostream>

#include "console/console.h"
#include "console/piattaforma.h"

namespace console {

Uscita::Uscita()
    : filtro_(std::cout.rdbuf(), uscita_utf8(), larghezza),
      originale_(std::cout.rdbuf(&filtro_)) {
    prepara_uscita();
}

Uscita::~Uscita() {
    std::cout.flush();
    std::cout.rdbuf(originale_);
}

void tasto() {
    std::cout.flush();
    attendi_tasto();
}

}  // namespace console
