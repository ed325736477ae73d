/* The least a program can do to give the output of a scripted quiz run: the
   same bytes in the same write() calls, taken from a table of a recorded run
   that bench/registra writes to scritture.h. It reads the replies once, as
   the quiz does with its input buffer, and ends with status 0. */
#include <unistd.h>

#include "scritture.h"

int main(void) {
    char risposte[4096];
    ssize_t letti = read(0, risposte, sizeof risposte);
    (void)letti;

    const unsigned char* p = uscita;
    for (unsigned i = 0; i < sizeof pezzi / sizeof pezzi[0]; i++) {
        /* Output errors are not looked at, as in the quiz. */
        ssize_t scritti = write(1, p, pezzi[i]);
        (void)scritti;
        p += pezzi[i];
    }
    return 0;
}
