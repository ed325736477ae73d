// The reply reader: one decimal integer from any stream.
#pragma once

#include <iosfwd>

namespace console {

// Reads one decimal integer reply from `in` into `slot`. On failure (no
// digit, end of input, or a stream already failed) the slot keeps its value
// and the stream is left in the failed state. Flushes the tied stream first.
void leggi_risposta(std::istream& in, int& slot);

}  // namespace console
