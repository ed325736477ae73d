/* Whole-process wall time of programs run in turn on the same input:
     cronometro ROUNDS INPUT PROGRAM...
   Each round starts every PROGRAM once, in the order given, with INPUT piped
   into its standard input (the whole of it already in the pipe, closed
   behind it) and standard output and error on /dev/null, in a session of its
   own (no controlling terminal, so the quiz's key waits return at once).
   A run's time goes from just before the spawn to the end of waitpid, so it
   holds the whole process: exec, the dynamic loader, the run and the exit.
   Taking the programs in turn spreads any slow spell of the machine over all
   of them. Prints a line for each PROGRAM: its name, the median and the 10th
   and 90th percentiles in microseconds, tab-separated; exits 1 if a run
   fails or ends non-zero. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double adesso_us(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

/* One run of `programma` with the `n` bytes of `dati` piped in; its time in
   microseconds, or -1 if it failed. */
static double una_corsa(const char* programma, const char* dati, size_t n) {
    int tubo[2];
    if (pipe2(tubo, O_CLOEXEC) != 0) return -1;
    int scritti = write(tubo[1], dati, n) == (ssize_t)n;
    close(tubo[1]);
    int in = tubo[0];
    if (!scritti) {
        close(in);
        return -1;
    }
    posix_spawn_file_actions_t azioni;
    posix_spawnattr_t attributi;
    posix_spawn_file_actions_init(&azioni);
    posix_spawn_file_actions_adddup2(&azioni, in, 0);
    posix_spawn_file_actions_addopen(&azioni, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&azioni, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_init(&attributi);
    posix_spawnattr_setflags(&attributi, POSIX_SPAWN_SETSID);

    char* argv[] = {(char*)programma, NULL};
    pid_t pid;
    int stato = -1;
    double inizio = adesso_us();
    int errore = posix_spawn(&pid, programma, &azioni, &attributi, argv, environ);
    if (errore == 0) waitpid(pid, &stato, 0);
    double fine = adesso_us();

    posix_spawn_file_actions_destroy(&azioni);
    posix_spawnattr_destroy(&attributi);
    close(in);
    if (errore != 0 || !WIFEXITED(stato) || WEXITSTATUS(stato) != 0) return -1;
    return fine - inizio;
}

/* The whole of `nome`, which must fit in a pipe's buffer, so that it can be
   written before the reader starts; NULL if it cannot be read or is larger. */
static char* leggi(const char* nome, size_t* n) {
    static char dati[65536];
    int fd = open(nome, O_RDONLY);
    if (fd < 0) return NULL;
    ssize_t letti = read(fd, dati, sizeof dati);
    char resto;
    int oltre = letti >= 0 && read(fd, &resto, 1) > 0;
    close(fd);
    if (letti < 0 || oltre) return NULL;
    *n = (size_t)letti;
    return dati;
}

static int confronta(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

int main(int argc, char** argv) {
    if (argc < 4) {
        fprintf(stderr, "usage: %s ROUNDS INPUT PROGRAM...\n", argv[0]);
        return 2;
    }
    int giri = atoi(argv[1]);
    const char* ingresso = argv[2];
    int quanti = argc - 3;
    if (giri < 1) return 2;
    size_t n;
    const char* dati = leggi(ingresso, &n);
    if (!dati) {
        fprintf(stderr, "cronometro: cannot read %s, or it is over 64 KiB\n", ingresso);
        return 1;
    }
    double* tempi = malloc(sizeof(double) * (size_t)giri * (size_t)quanti);
    if (!tempi) return 1;

    for (int g = 0; g < giri; g++) {
        for (int p = 0; p < quanti; p++) {
            double t = una_corsa(argv[3 + p], dati, n);
            if (t < 0) {
                fprintf(stderr, "cronometro: %s failed on %s\n", argv[3 + p], ingresso);
                return 1;
            }
            tempi[(size_t)p * (size_t)giri + (size_t)g] = t;
        }
    }
    for (int p = 0; p < quanti; p++) {
        double* t = tempi + (size_t)p * (size_t)giri;
        qsort(t, (size_t)giri, sizeof(double), confronta);
        double mediana = giri % 2 ? t[giri / 2] : (t[giri / 2 - 1] + t[giri / 2]) / 2;
        printf("%s\t%.1f\t%.1f\t%.1f\n", argv[3 + p], mediana, t[giri / 10], t[giri * 9 / 10]);
    }
    free(tempi);
    return 0;
}
