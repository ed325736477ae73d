// End-to-end: the built program with replies piped in, started in a new
// session with no controlling terminal, so its key waits return at once.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "quiz/quiz.h"
#include "tests/aiuti.h"

#ifndef TELEQUIZ_BINARIO
#error "TELEQUIZ_BINARIO must name the program under test"
#endif
#ifndef TELEQUIZ_DATI
#error "TELEQUIZ_DATI must name the folder of the expected outputs"
#endif

namespace {

// What one run of the program left: its output and its exit status.
struct Corsa {
    std::string uscita;
    int stato = -1;  // exit status, or -1 when it did not exit normally
};

// mkstemp replaces the X's of the template in place, so the path returned is the array as it
// stands afterwards. The caller owns the file and must unlink it. A failed mkstemp marks the test
// as failed without stopping it.
std::string file_temporaneo(const std::string& contenuto) {
    char nome[] = "/tmp/telequiz-test-XXXXXX";
    int fd = mkstemp(nome);
    if (fd < 0) ADD_FAILURE() << "mkstemp failed";
    size_t scritti = 0;
    // write may take fewer bytes than asked, so the loop goes on from what is already written; an
    // error ends it.
    while (fd >= 0 && scritti < contenuto.size()) {
        ssize_t n = write(fd, contenuto.data() + scritti, contenuto.size() - scritti);
        if (n <= 0) break;
        scritti += static_cast<size_t>(n);
    }
    if (fd >= 0) close(fd);
    return nome;
}

using aiuti::leggi_file;
using aiuti::ripeti;

enum class Uscita { file, chiusa, piena, pipe_senza_lettore };

// Runs the program on `ingresso` (nullptr: standard input closed) under the
// locale `lc_all`, with standard output to a file, closed, on a full
// device, or on a pipe nobody reads. Kills it if it has not ended within a minute.
Corsa esegui(const std::string* ingresso, const char* lc_all = "C",
             Uscita uscita = Uscita::file, std::vector<std::string> argomenti = {}) {
    std::string in = ingresso ? file_temporaneo(*ingresso) : "";
    std::string out = file_temporaneo("");
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        // An ignored signal stays ignored across execv, so a test runner that ignores SIGPIPE
        // would otherwise hide what a write to the broken pipe does.
        signal(SIGPIPE, SIG_DFL);  // as a shell would start it
        if (ingresso) {
            int fd = open(in.c_str(), O_RDONLY);
            dup2(fd, 0);
            close(fd);
        } else {
            close(0);
        }
        if (uscita == Uscita::file) {
            // With standard input closed, this open gets descriptor 0, the lowest free one; the
            // close after dup2 frees it again, so the program still starts without a standard
            // input.
            int fd = open(out.c_str(), O_WRONLY | O_TRUNC);
            dup2(fd, 1);
            close(fd);
        } else if (uscita == Uscita::piena) {
            int fd = open("/dev/full", O_WRONLY);
            dup2(fd, 1);
            close(fd);
        } else if (uscita == Uscita::pipe_senza_lettore) {
            int p[2];
            if (pipe(p) != 0) _exit(126);
            // The parent never holds this pipe, so closing the read end here leaves it with no
            // reader before the program's first write.
            close(p[0]);
            dup2(p[1], 1);
            close(p[1]);
        } else {
            close(1);
        }
        setenv("LC_ALL", lc_all, 1);
        std::vector<char*> argv{const_cast<char*>(TELEQUIZ_BINARIO)};
        // The pointers go into the strings of argomenti, this function's own copy, which live
        // until execv replaces the process.
        for (std::string& a : argomenti) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(TELEQUIZ_BINARIO, argv.data());
        // Reached only when execv fails. _exit rather than exit, so that the forked copy of the
        // test process runs no exit handlers and flushes no inherited buffers.
        _exit(127);
    }
    Corsa corsa;
    int stato = 0;
    auto fine = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // WNOHANG gives 0 while the child runs, which lets the loop watch the deadline between waits.
    while (waitpid(pid, &stato, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > fine) {
            kill(pid, SIGKILL);
            // Reaps the killed child. Its status is then a death by signal, so corsa.stato keeps
            // its -1.
            waitpid(pid, &stato, 0);
            ADD_FAILURE() << "the program did not end";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(stato)) corsa.stato = WEXITSTATUS(stato);
    corsa.uscita = leggi_file(out);
    if (ingresso) unlink(in.c_str());
    unlink(out.c_str());
    return corsa;
}

// For calls with a string at hand. esegui(nullptr) still picks the pointer overload, as that
// conversion ranks above building a string.
Corsa esegui(const std::string& ingresso, const char* lc_all = "C") {
    return esegui(&ingresso, lc_all);
}

// The expected output of a run that shows the given question blocks in that
// order and scores `punti`, in code-page-850 bytes. A file gets a line end
// where the introduction's paragraphs go on.
std::string uscita_prevista(const std::vector<int>& blocchi, int punti) {
    // The text comes from the quiz's own writers, so a comparison with it checks which blocks
    // appear, their order and the score; the exact bytes are held to the saltate files instead.
    std::ostringstream out;
    std::string introduzione;
    {
        std::ostringstream intro;
        scrivi_introduzione(intro);
        introduzione = intro.str();
    }
    for (char& c : introduzione) {
        if (c == console::continua) c = '\n';
    }
    out << introduzione;
    for (int i : blocchi) scrivi_domanda(out, i);
    // scrivi_risultato is given no score, so it is set in the shared pti first; each call
    // overwrites the last one's.
    pti = punti;
    scrivi_risultato(out);
    return out.str();
}

// The blocks in prima, then every question from primo to the last: da(2, {1, 1}) is 1, 1, 2, 3 and
// so on, question 1 shown twice.
std::vector<int> da(int primo, std::vector<int> prima = {}) {
    for (int i = primo; i <= numero_domande; ++i) prima.push_back(i);
    return prima;
}

// One digit and a line end per question, so the first n replies are the first 2 * n bytes.
std::string chiave() {
    std::string s;
    for (int i = 1; i <= numero_domande; ++i) s += std::to_string(domanda(i).giusta) + "\n";
    return s;
}

std::string sbagliate() {
    std::string s;
    // Maps 1 to 2, 2 to 3 and 3 to 1: still a valid option, but not the right one.
    for (int i = 1; i <= numero_domande; ++i) s += std::to_string(domanda(i).giusta % 3 + 1) + "\n";
    return s;
}

const std::string saltate_cp850 = leggi_file(TELEQUIZ_DATI "/saltate.cp850");
const std::string saltate_utf8 = leggi_file(TELEQUIZ_DATI "/saltate.utf8");

TEST(Programma, AllSkippedGivesTheExactBytes) {
    // Without this, an empty expected file would match a program that writes nothing.
    ASSERT_FALSE(saltate_cp850.empty());
    const std::string zeri = ripeti("0\n", numero_domande);
    struct {
        const char* nome;
        std::string ingresso;
    } casi[] = {
        {"zero replies", zeri},
        {"CR LF line ends", ripeti("0\r\n", numero_domande)},
        {"all on one line", ripeti("0 ", numero_domande)},
        {"empty input", ""},
        {"letters at once", "abc\n"},
        {"NUL bytes", std::string(8, '\0')},
        {"bytes above 0x7F", "\xE8\xC9\xFF\n"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        Corsa e = esegui(c.ingresso);
        EXPECT_EQ(e.stato, 0);
        EXPECT_EQ(e.uscita, saltate_cp850);
    }
    Corsa chiusa = esegui(nullptr);
    EXPECT_EQ(chiusa.stato, 0);
    EXPECT_EQ(chiusa.uscita, saltate_cp850);
}

TEST(Programma, Utf8LocaleWritesTheSameTextInUtf8) {
    ASSERT_FALSE(saltate_utf8.empty());
    const std::string zeri = ripeti("0\n", numero_domande);
    // A locale that is not installed cannot be set, so the encoding has to follow from its name.
    for (const char* locale : {"C.UTF-8", "xx_YY.utf8"}) {  // the second is not installed
        SCOPED_TRACE(locale);
        Corsa e = esegui(&zeri, locale);
        EXPECT_EQ(e.stato, 0);
        EXPECT_EQ(e.uscita, saltate_utf8);
    }
    EXPECT_EQ(esegui(&zeri, "xx_YY.ISO-8859-1").uscita, saltate_cp850);
}

// The score starts at 1; a right reply adds 3, a skipped question 1, a wrong reply 0. So "1 3"
// with 31 skipped gives 1 + 3 + 3 + 31 = 38. A reply out of range scores nothing and shows the
// block again; letters or the end of input skip all the questions left.
TEST(Programma, RepliesDecideTheBlocksAndTheScore) {
    const std::string zeri32 = ripeti("0\n", numero_domande - 1);
    std::vector<int> ultima_due_volte = da(1);
    ultima_due_volte.push_back(numero_domande);
    struct {
        const char* nome;
        std::string ingresso;
        std::vector<int> blocchi;
        int punti;
    } casi[] = {
        {"all right", chiave(), da(1), 100},
        {"all wrong", sbagliate(), da(1), 1},
        {"out of range, then a wrong answer", "7\n2\n" + zeri32, da(2, {1, 1}), 33},
        {"negative and large replies are asked again", "-1\n4\n10\n1\n" + zeri32,
         da(2, {1, 1, 1, 1}), 36},
        {"2^32 + 2 does not wrap into option 2", "4294967298\n1\n" + zeri32, da(2, {1, 1}), 36},
        {"two replies on one line", "1 3\n" + ripeti("0\n", numero_domande - 2), da(1), 38},
        {"letters at question 3", "1\n3\nabc\n1\n", da(1), 38},
        {"digit then letter", "1x\n", da(1), 36},
        {"out of range, then letters", "5\nabc\n", da(2, {1, 1}), 34},
        {"out of range, then the end of input", "5\n", da(2, {1, 1}), 34},
        {"out of range as the last byte", "5", da(2, {1, 1}), 34},
        {"last question out of range, then the end",
         chiave().substr(0, 2 * (numero_domande - 1)) + "9\n", ultima_due_volte, 1 + 1 + 3 * 32},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        Corsa e = esegui(c.ingresso);
        EXPECT_EQ(e.stato, 0);
        EXPECT_EQ(e.uscita, uscita_prevista(c.blocchi, c.punti));
    }
}

TEST(Programma, ManyOutOfRangeRepliesEnd) {
    constexpr int volte = 100000;
    Corsa e = esegui(ripeti("5\n", volte));
    EXPECT_EQ(e.stato, 0);
    // Parentheses, not braces: volte + 1 copies of 1, the first showing of question 1 and one more
    // after each refused reply. The input then ends, and 33 skipped questions give 34.
    std::vector<int> blocchi(volte + 1, 1);
    EXPECT_EQ(e.uscita, uscita_prevista(da(2, blocchi), 34));
}

TEST(Programma, EndsWithStatusZeroWhateverOutputDoes) {
    const std::string zeri = ripeti("0\n", numero_domande);
    EXPECT_EQ(esegui(&zeri, "C", Uscita::chiusa).stato, 0);
    EXPECT_EQ(esegui(&zeri, "C", Uscita::piena).stato, 0);
    // Status 0 also shows that SIGPIPE did not kill the program, as a death by signal would leave
    // -1.
    EXPECT_EQ(esegui(&zeri, "C", Uscita::pipe_senza_lettore).stato, 0);
    EXPECT_EQ(esegui(nullptr, "C", Uscita::chiusa).stato, 0);
}

TEST(Programma, ArgumentsAreIgnored) {
    const std::string zeri = ripeti("0\n", numero_domande);
    Corsa e = esegui(&zeri, "C", Uscita::file, {"--help", "-x", "altro"});
    EXPECT_EQ(e.stato, 0);
    EXPECT_EQ(e.uscita, saltate_cp850);
}

}  // namespace
