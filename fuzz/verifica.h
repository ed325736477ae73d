// A fuzz target's checks: a condition that does not hold ends the run with
// abort, naming the condition and where it is, so that libFuzzer keeps the
// input that broke it.
#pragma once

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void guasto(const char* file, int riga, const char* cosa) {
    std::fprintf(stderr, "%s:%d: %s\n", file, riga, cosa);
    std::abort();
}

#define VERIFICA(condizione) \
    do {                     \
        if (!(condizione)) guasto(__FILE__, __LINE__, #condizione); \
    } while (0)
