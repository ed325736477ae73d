// Faults of the system for the pseudo-terminal tests: a library the harness
// preloads into the program (LD_PRELOAD) where a run asks for one with
// TELEQUIZ_GUASTO (passi.h, con_guasto):
//
//   tcsetattr_eio    every change of a terminal's settings fails with EIO,
//                    as on a terminal hung up after the program found it
//                    in the foreground and before it set it;
//   scrittura_vuota  every write to standard output takes no byte and
//                    leaves errno at EINTR, as a signal that interrupts a
//                    write (SIGCONT) may leave it;
//   fermo_dopo_sigttou
//                    the program stops (SIGSTOP) just after each SIGTTOU it
//                    sends its process group, once it holds its signals off
//                    again: where SIGTTOU is ignored and stopped nothing, a
//                    test can bring the job to the foreground at the very
//                    moment the program has seen that it stays in the
//                    background.
//
// Any other call, and every call without TELEQUIZ_GUASTO, is the C
// library's. The fault is read once, as the library is loaded: a handler
// of the program may change the settings, and must find nothing to set up.
// Built on Linux only, where the dynamic loader preloads it and RTLD_NEXT
// finds the C library's own function.
#include <dlfcn.h>
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Only named here: glibc's <termios.h> declares tcsetattr as throwing
// nothing (__THROW), and a definition seen beside it would have to say so
// too, in the C library's own words.
struct termios;

namespace {

enum class Guasto { nessuno, tcsetattr_eio, scrittura_vuota, fermo_dopo_sigttou };

Guasto guasto = Guasto::nessuno;
int (*vera_tcsetattr)(int, int, const termios*) = nullptr;
ssize_t (*vera_write)(int, const void*, size_t) = nullptr;
int (*vera_kill)(pid_t, int) = nullptr;
int (*vera_sigprocmask)(int, const sigset_t*, sigset_t*) = nullptr;
bool sigttou_mandato = false;  // to the process group, and the mask not set since

constexpr int uscita = 1;  // standard output

__attribute__((constructor)) void prepara() {
    vera_tcsetattr = reinterpret_cast<int (*)(int, int, const termios*)>(dlsym(RTLD_NEXT, "tcsetattr"));
    vera_write = reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(dlsym(RTLD_NEXT, "write"));
    vera_kill = reinterpret_cast<int (*)(pid_t, int)>(dlsym(RTLD_NEXT, "kill"));
    vera_sigprocmask =
        reinterpret_cast<int (*)(int, const sigset_t*, sigset_t*)>(dlsym(RTLD_NEXT, "sigprocmask"));
    const char* nome = std::getenv("TELEQUIZ_GUASTO");
    if (!nome) return;
    if (std::strcmp(nome, "tcsetattr_eio") == 0) guasto = Guasto::tcsetattr_eio;
    if (std::strcmp(nome, "scrittura_vuota") == 0) guasto = Guasto::scrittura_vuota;
    if (std::strcmp(nome, "fermo_dopo_sigttou") == 0) guasto = Guasto::fermo_dopo_sigttou;
}

}  // namespace

extern "C" int tcsetattr(int fd, int quando, const termios* t) {
    if (guasto == Guasto::tcsetattr_eio) {
        errno = EIO;
        return -1;
    }
    return vera_tcsetattr(fd, quando, t);
}

extern "C" ssize_t write(int fd, const void* byte, size_t n) {
    if (guasto == Guasto::scrittura_vuota && fd == uscita && n > 0) {
        errno = EINTR;
        return 0;
    }
    return vera_write(fd, byte, n);
}

// The C library declares these two as throwing nothing (__THROW), which a
// definition must restate.
extern "C" int kill(pid_t chi, int sig) __THROW {
    const int fatto = vera_kill(chi, sig);
    if (guasto == Guasto::fermo_dopo_sigttou && sig == SIGTTOU && chi == 0) sigttou_mandato = true;
    return fatto;
}

extern "C" int sigprocmask(int come, const sigset_t* maschera, sigset_t* vecchia) __THROW {
    const int fatto = vera_sigprocmask(come, maschera, vecchia);
    if (sigttou_mandato) {
        sigttou_mandato = false;
        vera_kill(getpid(), SIGSTOP);
    }
    return fatto;
}
