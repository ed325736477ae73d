// The few facts and actions that differ between POSIX terminals and the
// Windows console. One implementation per platform; nothing else in the
// program looks at the platform.
#pragma once

namespace console {

// Readies the process for writing to standard output. Output errors are not
// looked at, so a pipe closed by its reader must not end the run either.
void prepara_uscita();

// True when the nine characters must be written in UTF-8 rather than as
// code-page-850 bytes.
bool uscita_utf8();

// Columns of the terminal that standard output is on, or 0 when standard
// output is not a terminal or its width is unknown.
int larghezza();

// Waits for one whole keystroke at the keyboard without echo.
void attendi_tasto();

}  // namespace console
