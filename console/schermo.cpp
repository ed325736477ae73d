#include "console/schermo.h"

#include "console/finestra.h"

namespace console {

bool misura_schermo(Schermo& schermo, Celle& celle) {
    // Room for the two at two cells each, and for the cursor after them.
    constexpr int posto = 4;
    int x0, y0, larghezza;
    if (!schermo.cursore(x0, y0, larghezza) || posto >= larghezza) return false;
    const int x = x0 + posto < larghezza ? x0 : 0;
    if (!schermo.salva(x, y0, posto)) return false;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool ok = (x == x0 || schermo.sposta(x, y0)) && schermo.scrivi(u"\u2551") && schermo.cursore(x1, y1, larghezza) &&
              schermo.scrivi(u"\u00e0") && schermo.cursore(x2, y2, larghezza);
    ok = schermo.ripristina() && ok;
    ok = schermo.sposta(x0, y0) && ok;
    // The console's columns count from 0, those celle_misurate takes from 1.
    return ok && celle_misurate(y1, x1 - x + 1, y2, x2 - x + 1, celle);
}

}  // namespace console
