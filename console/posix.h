// What the key wait and the reply reader share on a POSIX terminal: both
// read the same terminal, one key or one line at a time.
#pragma once

#include <string>

namespace console::piattaforma {

// What a key wait read from the terminal and did not take: bytes typed
// ahead while it waited for the terminal's reports, which the next reader
// of the terminal takes first; and how many reports are still to come,
// which whoever reads them takes out.
struct Avanzi {
    std::string byte;
    int rapporti = 0;
};
Avanzi& avanzi();

}  // namespace console::piattaforma
