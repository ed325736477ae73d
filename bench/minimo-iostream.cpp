// What the C++ runtime's streams cost on their own: the bytes of minimo.c,
// in the same writes, but through std::cout with a flush after each, as the
// quiz flushes; the replies read with std::getline. Built by bench/avvio
// with the shared runtime and the package's flags: the floor the program is
// judged against.
#include <iostream>
#include <string>

#include "scritture.h"

int main() {
    std::string risposta;
    std::getline(std::cin, risposta);
    const unsigned char* p = uscita;
    for (unsigned i = 0; i < sizeof pezzi / sizeof pezzi[0]; i++) {
        std::cout.write(reinterpret_cast<const char*>(p), pezzi[i]);
        std::cout.flush();
        p += pezzi[i];
    }
    return 0;
}
