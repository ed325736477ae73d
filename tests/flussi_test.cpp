// The standard streams around a Flussi, on the platform's own console code:
// while it lives std::cout writes through the filter, and once it is gone
// std::cout and std::cin have the buffers they had before it, with all that
// was written out; and the buffer standard output is written through, which
// goes on after a write that took only part of the text. Standard output
// goes to a file or a pipe for the test, standard input comes from /dev/null
// or from a pseudo-terminal, so no terminal of the one who runs it is needed
// or touched.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "console/console.h"
#include "console/piattaforma.h"

namespace {

// A descriptor pointed elsewhere for the lifetime of the object, then put
// back as it was.
class Deviato {
public:
    Deviato(int fd, int altro) : fd_(fd), prima_(dup(fd)) { dup2(altro, fd); }
    ~Deviato() {
        dup2(prima_, fd_);
        close(prima_);
    }
    Deviato(const Deviato&) = delete;
    Deviato& operator=(const Deviato&) = delete;

private:
    int fd_;
    int prima_;
};

// The slave side of a new pseudo-terminal, or -1.
int terminale_nuovo(int& master) {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return -1;
    const char* nome = ptsname(master);
    return nome ? open(nome, O_RDWR | O_NOCTTY) : -1;
}

std::string leggi(int fd) {
    std::string testo;
    char pezzo[256];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, pezzo, sizeof pezzo)) > 0;) testo.append(pezzo, static_cast<size_t>(n));
    return testo;
}

TEST(Flussi, OriginalBuffersBackAfterwards) {
    for (bool terminale : {false, true}) {
        SCOPED_TRACE(terminale ? "standard input a terminal" : "standard input /dev/null");
        int master = -1;
        const int ingresso = terminale ? terminale_nuovo(master) : open("/dev/null", O_RDONLY);
        ASSERT_GE(ingresso, 0);
        char nome[] = "/tmp/flussi_test.XXXXXX";
        const int file = mkstemp(nome);
        ASSERT_GE(file, 0);
        unlink(nome);

        std::cout.flush();
        std::streambuf* const cout_prima = std::cout.rdbuf();
        std::streambuf* const cin_prima = std::cin.rdbuf();
        std::streambuf *cout_durante = nullptr, *cin_durante = nullptr;
        std::streambuf *cout_dopo = nullptr, *cin_dopo = nullptr;
        std::string scritto;
        {
            // No check may print while standard output is the file.
            Deviato risposte(STDIN_FILENO, ingresso);
            Deviato testo(STDOUT_FILENO, file);
            {
                console::Flussi flussi;
                cout_durante = std::cout.rdbuf();
                cin_durante = std::cin.rdbuf();
                std::cout << "prova\n";  // no flush: the end of Flussi gives it
            }
            cout_dopo = std::cout.rdbuf();
            cin_dopo = std::cin.rdbuf();
            std::cout.flush();
            scritto = leggi(file);
        }
        close(file);
        close(ingresso);
        if (master >= 0) close(master);

        EXPECT_NE(cout_durante, cout_prima) << "std::cout goes through the filter";
        EXPECT_EQ(cin_durante != cin_prima, terminale) << "replies from a terminal have a buffer of their own";
        EXPECT_EQ(cout_dopo, cout_prima);
        EXPECT_EQ(cin_dopo, cin_prima);
        EXPECT_EQ(scritto, "prova\n");
    }
}

volatile sig_atomic_t interruzioni = 0;
void interrompi(int) { interruzioni = interruzioni + 1; }

// Standard output on a pipe that is read slowly, and a timer whose signal
// interrupts the writes that wait for room in it: a write cut short by the
// signal, or stopped before its first byte, goes on from where it stopped,
// so the reader gets every byte once and in order.
TEST(Uscita, AShortWriteGoesOnFromWhereItStopped) {
    std::string testo;
    for (int i = 0; testo.size() < (1u << 20); ++i) testo += std::to_string(i) + " ";
    int tubo[2];
    ASSERT_EQ(pipe(tubo), 0);

    // The reader holds the signal off, so that it comes to the writer.
    sigset_t allarme, prima;
    sigemptyset(&allarme);
    sigaddset(&allarme, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &allarme, &prima);
    std::string letto;
    std::thread lettore([&] {
        char pezzo[4096];
        for (ssize_t n; (n = read(tubo[0], pezzo, sizeof pezzo)) > 0;) {
            letto.append(pezzo, static_cast<size_t>(n));
            usleep(20);
        }
    });
    pthread_sigmask(SIG_SETMASK, &prima, nullptr);

    // No SA_RESTART: the signal makes a waiting write return.
    struct sigaction sa{}, vecchia{};
    sa.sa_handler = interrompi;
    sigemptyset(&sa.sa_mask);
    ASSERT_EQ(sigaction(SIGALRM, &sa, &vecchia), 0);
    const itimerval ogni_200_us{{0, 200}, {0, 200}}, fermo{};
    interruzioni = 0;
    std::streamsize scritti = 0;
    {
        Deviato uscita(STDOUT_FILENO, tubo[1]);
        setitimer(ITIMER_REAL, &ogni_200_us, nullptr);
        scritti = console::piattaforma::buffer_uscita()->sputn(testo.data(),
                                                               static_cast<std::streamsize>(testo.size()));
        setitimer(ITIMER_REAL, &fermo, nullptr);
    }
    sigaction(SIGALRM, &vecchia, nullptr);
    close(tubo[1]);
    lettore.join();
    close(tubo[0]);

    EXPECT_GT(interruzioni, 0) << "no signal came while writing";
    EXPECT_EQ(scritti, static_cast<std::streamsize>(testo.size()));
    const auto diversi = std::mismatch(letto.begin(), letto.end(), testo.begin(), testo.end());
    EXPECT_TRUE(letto == testo) << letto.size() << " bytes read of " << testo.size() << ", the first wrong at "
                                << (diversi.first - letto.begin());
}

}  // namespace
