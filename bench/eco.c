/* How fast the reply line answers the keyboard, on a pseudo-terminal:
     eco PROGRAM [KEYS [REPLIES...]]
   Starts PROGRAM on a terminal of 80 x 24 (TERM=dumb, so that it asks the
   terminal nothing), presses the start key, and at question 1 types KEYS
   keys (2000 unless given) one at a time: a digit, then Backspace, each
   timed from its write to the first byte of its echo. Prints the median,
   the 99th percentile and the slowest, in microseconds. Then, for each
   count in REPLIES (2500 5000 10000 unless given), a new run that gets
   that many out-of-range replies "5" pasted in one write at question 1,
   timed from the write to the last of the question's blocks they show;
   prints the time per reply. Exits 1 when the 99th percentile is over
   1 ms, when a paste costs more than 1.5 times as much a reply as the
   smallest one does, or when the program does not behave. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double adesso_us(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

/* What the program wrote so far, and how far the last wait looked. */
static char* uscita;
static size_t lunghezza, capienza, visto;

/* Reads what is there, waiting up to `ms`: 0 when nothing came. */
static int leggi(int fd, int ms) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return 0;
    char b[65536];
    ssize_t n = read(fd, b, sizeof b);
    if (n <= 0) return 0;
    if (lunghezza + (size_t)n + 1 > capienza) {
        capienza = (lunghezza + (size_t)n + 1) * 2;
        uscita = realloc(uscita, capienza);
    }
    memcpy(uscita + lunghezza, b, (size_t)n);
    lunghezza += (size_t)n;
    uscita[lunghezza] = 0;
    return 1;
}

/* Waits for `volte` more times `testo` in the output, up to 60 s. */
static int aspetta(int fd, const char* testo, long volte) {
    double fine = adesso_us() + 60e6;
    while (volte > 0) {
        char* t = memmem(uscita + visto, lunghezza - visto, testo, strlen(testo));
        if (t) {
            visto = (size_t)(t - uscita) + strlen(testo);
            --volte;
            continue;
        }
        if (adesso_us() > fine) return 0;
        leggi(fd, 100);
    }
    return 1;
}

static pid_t avvia(const char* programma, int* master) {
    struct winsize ws = {24, 80, 0, 0};
    pid_t pid = forkpty(master, NULL, NULL, &ws);
    if (pid == 0) {
        setenv("TERM", "dumb", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        execl(programma, programma, (char*)NULL);
        _exit(127);
    }
    lunghezza = visto = 0;
    return pid;
}

static void ferma(pid_t pid, int master) {
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
    close(master);
}

static int confronta(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

static const char* fine_blocco = "3) Richard";

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: eco PROGRAM [KEYS [REPLIES...]]\n");
        return 2;
    }
    const long tasti = argc > 2 ? atol(argv[2]) : 2000;
    int master;
    pid_t pid = avvia(argv[1], &master);
    if (pid < 0 || !aspetta(master, "per iniziare)", 1)) return 1;
    if (write(master, "x", 1) != 1 || !aspetta(master, fine_blocco, 1)) return 1;
    double* tempi = calloc((size_t)tasti, sizeof *tempi);
    for (long i = 0; i < tasti; ++i) {
        const char* tasto = i % 2 ? "\x7f" : "1";
        while (leggi(master, 0)) {
        }
        const size_t prima = lunghezza;
        const double t0 = adesso_us();
        if (write(master, tasto, 1) != 1) return 1;
        while (lunghezza == prima) {
            if (!leggi(master, 1000)) {
                fprintf(stderr, "eco: no echo of key %ld\n", i);
                return 1;
            }
        }
        tempi[i] = adesso_us() - t0;
    }
    ferma(pid, master);
    qsort(tempi, (size_t)tasti, sizeof *tempi, confronta);
    const double p99 = tempi[(size_t)(tasti * 99 / 100)];
    printf("echo of %ld keys: median %.0f us, 99th percentile %.0f us, slowest %.0f us\n", tasti,
           tempi[tasti / 2], p99, tempi[tasti - 1]);
    int esito = p99 <= 1000 ? 0 : 1;

    static const long predefinite[] = {2500, 5000, 10000};
    const int quante = argc > 3 ? argc - 3 : 3;
    double primo = 0;
    for (int k = 0; k < quante; ++k) {
        const long n = argc > 3 ? atol(argv[3 + k]) : predefinite[k];
        pid = avvia(argv[1], &master);
        if (pid < 0 || !aspetta(master, "per iniziare)", 1)) return 1;
        if (write(master, "x", 1) != 1 || !aspetta(master, fine_blocco, 1)) return 1;
        char* incolla = malloc((size_t)n * 2);
        for (long i = 0; i < n; ++i) memcpy(incolla + 2 * i, "5\n", 2);
        const double t0 = adesso_us();
        /* The terminal's input queue holds 4 KiB: the rest goes in as the
           program reads, while its output is read here. */
        size_t fatti = 0, tutti = (size_t)n * 2;
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        while (fatti < tutti) {
            struct pollfd p[1] = {{master, POLLOUT | POLLIN, 0}};
            poll(p, 1, 1000);
            if (p[0].revents & POLLIN) leggi(master, 0);
            if (p[0].revents & POLLOUT) {
                ssize_t w = write(master, incolla + fatti, tutti - fatti);
                if (w > 0) fatti += (size_t)w;
            }
        }
        if (!aspetta(master, fine_blocco, n)) {
            fprintf(stderr, "eco: not every pasted reply showed the question again\n");
            return 1;
        }
        const double per_risposta = (adesso_us() - t0) / (double)n;
        ferma(pid, master);
        free(incolla);
        if (k == 0) primo = per_risposta;
        printf("%ld pasted replies: %.1f us a reply\n", n, per_risposta);
        if (per_risposta > 1.5 * primo) esito = 1;
    }
    return esito;
}
