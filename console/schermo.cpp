#include "console/schermo.h"

#include "console/celle.h"

namespace console {

bool misura_schermo(Schermo& schermo, Celle& celle) {
    // Room for the two at two cells each.
    constexpr int posto = 4;
    int x0, y0, larghezza;
    if (!schermo.cursore(x0, y0, larghezza) || x0 + posto > larghezza) return false;
    if (!schermo.salva(x0, y0, posto)) return false;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool ok = schermo.scrivi(u"\u2551") && schermo.cursore(x1, y1, larghezza) && schermo.scrivi(u"\u00e0") &&
              schermo.cursore(x2, y2, larghezza);
    ok = schermo.ripristina() && ok;
    // The same rule as for a terminal's reports, whose columns count from 1.
    return ok && celle_dai_rapporti({{y1, x1 - x0 + 1}, {y2, x2 - x0 + 1}}, celle);
}

}  // namespace console
