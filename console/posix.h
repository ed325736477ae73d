// What the key wait, the reply reader and the output share on a POSIX
// terminal: the same terminal, read one key or one line at a time, and
// written whole.
#pragma once

#include <cstddef>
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

// Writes `n` bytes to `fd`, going on after a write cut short or interrupted
// by a signal; returns how many were written, fewer where a write fails.
size_t scrivi_tutto(int fd, const char* s, size_t n);

}  // namespace console::piattaforma
