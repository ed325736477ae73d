// What the output and the terminal's input share on a POSIX system: writing
// to a descriptor whole, telling the controlling terminal, and the
// character set of a terminal's keys.
#pragma once

#include <cstddef>

namespace console::piattaforma {

// Writes `n` bytes to `fd`, going on after a write cut short or interrupted
// by a signal; returns how many were written, fewer where a write fails.
size_t scrivi_tutto(int fd, const char* s, size_t n);

// Whether `fd` is this process's controlling terminal, the one /dev/tty
// opens.
bool di_controllo(int fd);

// Whether the keys of the terminal `fd` come in UTF-8.
bool tasti_utf8(int fd);

}  // namespace console::piattaforma
