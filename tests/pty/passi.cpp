// The steps that many of the pseudo-terminal tests take.
#include "tests/pty/passi.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "quiz/domande.h"

namespace pty {

// The steps drive a Partita and turn what it shows (output bytes, screen, state changes, terminal
// settings) into answers or gtest results that name what differed. The waits use up what they
// match: aspetta moves on in the output and stato takes the next state change, so the calls must
// follow the order of the run, from al_primo_tasto through the questions to the ending. The checks
// of how a run ends share fine_o_arresto and descrivi_stato. The helpers taking a pid read /proc
// instead and leave the Partita untouched.
const std::string prompt = "iniziare)\r\n\r\n";

std::string percorso_risposte(const std::string& nome) { return std::string(TELEQUIZ_RISPOSTE) + "/" + nome; }

aiuti::Copione copione(const std::string& nome) { return aiuti::copione(TELEQUIZ_RISPOSTE, nome); }

std::string riga_punteggio(const std::string& nome) {
    return aiuti::riga_punteggio(copione(nome).punti);
}

// Joined from the question table's bytes as they are, neither converted to a character set nor
// broken into rows, so it matches only where each line fits the window.
std::string blocco_ascii(int i) {
    const Domanda& d = domanda(i);
    return std::string("\r\n") + d.titolo + "\r\n" + d.domanda + "\r\n\r\n1) " + d.opzioni[0] +
           "\r\n2) " + d.opzioni[1] + "\r\n3) " + d.opzioni[2] + "\r\n";
}

// The second wait starts where the first one ended, so an equal third option of an earlier
// question cannot satisfy it. Each wait has its own time limit, and the second is skipped when the
// title does not come.
bool aspetta_blocco(Partita& p, int i) {
    const Domanda& d = domanda(i);
    return p.aspetta(std::string("\r\n") + d.titolo + "\r\n") &&
           p.aspetta(std::string("\r\n3) ") + d.opzioni[2] + "\r\n");
}

testing::AssertionResult risposta_vista(const Partita& p, int i, const std::string& testo) {
    const Domanda& d = domanda(i);
    std::string titolo = d.titolo;
    // The title is compared with a whole row, so its trailing blanks go: "FRIENDS: " becomes
    // "FRIENDS:". A title of blanks alone would give npos + 1, which is 0, and be emptied.
    titolo.erase(titolo.find_last_not_of(' ') + 1);
    const std::string opzione = std::string("3) ") + d.opzioni[2];
    const std::vector<std::string> storia = p.vista().storia();
    auto k = std::find(storia.begin(), storia.end(), titolo);
    // Searched from the title on, so that the same option under an earlier question is not taken.
    // The whole row must be equal, which is why an option broken over two rows is not found.
    if (k != storia.end()) k = std::find(k, storia.end(), opzione);
    // The increment runs only when the option was found, so the end iterator is never advanced;
    // after it, k is the reply's row.
    if (k == storia.end() || ++k == storia.end()) {
        return testing::AssertionFailure() << "no row under \"" << opzione << "\" of question " << i;
    }
    if (*k != testo) return testing::AssertionFailure() << "the reply row shows \"" << *k << "\", not \"" << testo << "\"";
    if (!p.vista().estranei().empty()) {
        std::string primo;
        // Without the cast, a byte above 0x7F would be sign-extended where char is signed, and
        // 0x9B would print as ffffffffffffff9b.
        for (char c : p.vista().estranei().front()) primo += "\\x" + esadecimale(static_cast<unsigned char>(c));
        return testing::AssertionFailure() << "a control the screen does not know: " << primo;
    }
    return testing::AssertionSuccess();
}

namespace {

// From byte `da` of `visto` on, the first difference from `atteso`, as
// some bytes of each.
std::string differenza(const std::string& visto, size_t da, const std::string& atteso) {
    // Counts the equal bytes: for "abXd" from byte 1 against "bYd", k stops at 1 and the text says
    // at byte 2 "Xd" is not "Yd". Where one string ends first, its excerpt is empty. `da` must not
    // be past the end of `visto`, or substr throws.
    size_t k = 0;
    while (da + k < visto.size() && k < atteso.size() && visto[da + k] == atteso[k]) ++k;
    return "at byte " + std::to_string(da + k) + " \"" + visto.substr(da + k, 40) + "\" is not \"" +
           atteso.substr(k, 40) + "\"";
}

}  // namespace

// Cuts the expected bytes into one piece more than there are replies, then finds the pieces in
// order in the output. Whatever lies between two pieces is taken as a reply's echo and judged by
// what it draws, not by its bytes, since the same row can be drawn in more than one way.
testing::AssertionResult come_un_file(const std::string& uscita, const std::string& file,
                                      const std::vector<std::string>& risposte, int colonne) {
    std::string atteso;
    for (char ch : file) atteso += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    // The file cut after each question's last option, where its reply is
    // echoed on the terminal.
    std::vector<std::string> pezzi;
    size_t da = 0;
    for (size_t i = 1; i <= risposte.size(); ++i) {
        const std::string fine = std::string("\r\n3) ") + domanda(static_cast<int>(i)).opzioni[2] + "\r\n";
        const size_t k = atteso.find(fine, da);
        if (k == std::string::npos) return testing::AssertionFailure() << "no question " << i << " in the file";
        // The piece keeps the option's own line end, so the next one starts exactly where the echo
        // is inserted.
        pezzi.push_back(atteso.substr(da, k + fine.size() - da));
        da = k + fine.size();
    }
    // What follows the last option is added even when there are no replies, so pezzi[0] exists
    // below.
    pezzi.push_back(atteso.substr(da));

    if (uscita.compare(0, pezzi[0].size(), pezzi[0]) != 0) {
        return testing::AssertionFailure() << "before the first reply, " << differenza(uscita, 0, pezzi[0]);
    }
    size_t u = pezzi[0].size();
    for (size_t i = 1; i < pezzi.size(); ++i) {
        // The whole piece is searched for, so a single wrong byte in it means not found; the
        // message then works out where the difference lies.
        const size_t k = uscita.find(pezzi[i], u);
        if (k == std::string::npos) {
            // Past the echo's row, for the difference to be the file's.
            const size_t riga = uscita.find("\r\n", u);
            return testing::AssertionFailure() << "after the echo of reply " << i << ", "
                                               << differenza(uscita, riga == std::string::npos ? u : riga + 2,
                                                             pezzi[i]);
        }
        // A new screen for each echo puts the reply on row 0. The reply "0" echoed as "0" and a
        // line end leaves the cursor at (0, 1), the start of the next row; an echo without its
        // line end, or with a second one, fails.
        Vista eco(colonne, 24, true);
        eco.scrivi(uscita.substr(u, k - u));
        const std::vector<std::string> righe = eco.storia();
        if (righe[0] != risposte[i - 1] || eco.cursore() != std::make_pair(0, 1) || !eco.estranei().empty()) {
            return testing::AssertionFailure() << "the echo of reply " << i << " is shown as \"" << righe[0]
                                               << "\", not as \"" << risposte[i - 1]
                                               << "\" alone on its row: \"" << uscita.substr(u, k - u) << "\"";
        }
        u = k + pezzi[i].size();
    }
    if (u != uscita.size()) return testing::AssertionFailure() << "more after the file: \"" << uscita.substr(u, 40) << "\"";
    return testing::AssertionSuccess();
}

// The prompt is awaited before the question to the terminal because that is their order in the
// output, and aspetta does not look back. Each of the waits may take the full ms.
testing::AssertionResult al_primo_tasto(Partita& p, int ms) {
    if (!p.avviata()) return testing::AssertionFailure() << "the program did not start";
    if (!p.aspetta(prompt, ms)) return testing::AssertionFailure() << "no start prompt";
    if (!p.aspetta_modo_tasto(ms)) return testing::AssertionFailure() << "no key wait at the start prompt";
    // The first sonda is the run's flag, the second the text looked for in the output.
    if (p.avvio().sonda && !p.aspetta(sonda, ms)) {
        return testing::AssertionFailure() << "no question to the terminal at the start prompt";
    }
    return testing::AssertionSuccess();
}

namespace {

std::string segnale(int sig) { return std::to_string(sig) + " (" + strsignal(sig) + ")"; }
std::string ucciso_da(int sig) { return "killed by signal " + segnale(sig); }
std::string uscito_con(int codice) { return "exited with status " + std::to_string(codice); }

testing::AssertionResult altra_fine(const std::string& attesa, int st) {
    return testing::AssertionFailure() << "expected: " << attesa << "; came: " << descrivi_stato(st);
}

}  // namespace

testing::AssertionResult muore_di(Partita& p, int sig, int ms) {
    const int st = fine_o_arresto(p, ms);
    // -1 means that nothing came and is not a wait status, so it is ruled out before the macros
    // decode it. A stop is not waited past: it fails here as another ending.
    if (st != -1 && WIFSIGNALED(st) && WTERMSIG(st) == sig) return testing::AssertionSuccess();
    return altra_fine(ucciso_da(sig), st);
}

testing::AssertionResult esce_con(Partita& p, int codice, int ms) {
    const int st = fine_o_arresto(p, ms);
    if (st != -1 && WIFEXITED(st) && WEXITSTATUS(st) == codice) return testing::AssertionSuccess();
    return altra_fine(uscito_con(codice), st);
}

testing::AssertionResult finisce_bene(Partita& p, int ms) {
    // The end comes first, so that the program can write no more requests or change the settings
    // while they are checked.
    testing::AssertionResult fine = esce_con(p, 0, ms);
    if (!fine) return fine;
    // Counted over the whole run, not from this call on.
    const int richieste = p.avvio().sonda ? 2 : 0;
    if (p.richieste() != richieste) {
        return testing::AssertionFailure() << p.richieste() << " cursor position requests, not " << richieste;
    }
    if (!p.vista().estranei().empty()) {
        std::string primo;
        for (char c : p.vista().estranei().front()) primo += "\\x" + esadecimale(static_cast<unsigned char>(c));
        return testing::AssertionFailure() << p.vista().estranei().size()
                                           << " controls other than line ends and the cursor position "
                                              "request, the first "
                                           << primo;
    }
    return stesse_impostazioni(p.prima(), p.impostazioni());
}

std::string descrivi_stato(int st) {
    if (st == -1) return "no state change in the time waited";
    if (WIFEXITED(st)) return uscito_con(WEXITSTATUS(st));
    if (WIFSIGNALED(st)) return ucciso_da(WTERMSIG(st));
    if (WIFSTOPPED(st)) return "stopped by signal " + segnale(WSTOPSIG(st));
    if (WIFCONTINUED(st)) return "continued";
    return "status " + esadecimale(static_cast<unsigned>(st));
}

testing::AssertionResult resta_in_attesa(Partita& p) {
    if (!p.aspetta_modo_tasto()) return testing::AssertionFailure() << "no key wait";
    p.raccogli(silenzio_ms);
    // With no time to wait, this takes a change that came during the silence, such as an exit, or
    // one still queued from before the call.
    if (p.stato(0) != -1) return testing::AssertionFailure() << "the wait did not wait";
    // Catches a program that left the key wait but is still running, which gives no state change.
    if (!modo_tasto(p.impostazioni())) return testing::AssertionFailure() << "the wait was left";
    return testing::AssertionSuccess();
}

testing::AssertionResult ferma_e_riprendi(Partita& p) {
    p.batti("\x1a");
    int st = p.stato();
    if (st == -1 || !WIFSTOPPED(st)) return testing::AssertionFailure() << "Ctrl-Z did not stop it";
    // The terminal must leave the job first, so that the fg that follows really hands it back.
    p.alla_shell(riprendi_terminale);
    return riprendi_con_fg(p);
}

testing::AssertionResult riprendi_con_fg(Partita& p) {
    p.alla_shell(in_primo_piano_cmd);
    const int st = p.stato();
    if (st == -1 || !WIFCONTINUED(st)) return testing::AssertionFailure() << "not continued: " << descrivi_stato(st);
    return testing::AssertionSuccess();
}

long long ms_da(orologio::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(orologio::now() - t).count();
}

// Each resume skipped starts a new wait of ms, so the total may be longer than ms. A stop is
// returned like an end.
int fine_o_arresto(Partita& p, int ms) {
    int st;
    do st = p.stato(ms);
    while (st != -1 && WIFCONTINUED(st));
    return st;
}

int descrittore_aperto(pid_t pid, int fd) {
    struct stat st;
    // Looked at first to tell a system without /proc from a closed descriptor. A process that is
    // gone gives 0, not -1.
    if (stat("/proc/self/fd", &st) != 0) return -1;
    std::string nome = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    // The entry is a symbolic link, and lstat looks at the link itself, so a descriptor on a pipe
    // or a deleted file still counts as open.
    return lstat(nome.c_str(), &st) == 0 ? 1 : 0;
}

int descrittori_aperti(pid_t pid) {
    DIR* cartella = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (!cartella) return -1;
    int n = 0;
    while (const dirent* voce = readdir(cartella)) {
        // Leaves out "." and "..". Asked of the calling process itself, the count would include
        // the descriptor opendir holds.
        if (voce->d_name[0] != '.') ++n;
    }
    closedir(cartella);
    return n;
}

bool maschera(pid_t pid, const std::string& campo, unsigned long long& bit) {
    std::ifstream stato("/proc/" + std::to_string(pid) + "/status");
    const std::string etichetta = campo + ":";
    for (std::string riga; std::getline(stato, riga);) {
        if (riga.compare(0, etichetta.size(), etichetta) != 0) continue;
        // stoull skips the tab after the label. A value of 0000000000000002 has bit 1 set, which
        // is signal 2, SIGINT. When the field is not found, `bit` is left as it was.
        bit = std::stoull(riga.substr(etichetta.size()), nullptr, 16);
        return true;
    }
    return false;
}

testing::AssertionResult segnali_come_all_avvio(pid_t pid) {
    unsigned long long presi, bloccati;
    if (!maschera(pid, "SigCgt", presi) || !maschera(pid, "SigBlk", bloccati))
        return testing::AssertionSuccess() << "no /proc";
    // The signals of a faulting instruction are no key wait's: a sanitizer's
    // runtime catches them from the start to report the fault.
    unsigned long long guasti = 0;
    // Signal numbers start at 1 and bits at 0: SIGSEGV, 11 on Linux, is bit 10, or 0x400. Only the
    // caught mask is cleared of these, so blocking one of them still fails.
    for (int sig : {SIGILL, SIGTRAP, SIGBUS, SIGFPE, SIGSEGV}) guasti |= 1ull << (sig - 1);
    presi &= ~guasti;
    if (presi != 0) return testing::AssertionFailure() << "signals caught: SigCgt " << esadecimale(presi);
    if (bloccati != 0) return testing::AssertionFailure() << "signals blocked: SigBlk " << esadecimale(bloccati);
    return testing::AssertionSuccess();
}

long long tempo_cpu(pid_t pid) {
    std::ifstream stato("/proc/" + std::to_string(pid) + "/stat");
    std::string riga;
    if (!std::getline(stato, riga)) return -1;
    // The fields after the command's name, which is in parentheses and may
    // hold blanks: the state is the third field, utime and stime the 14th
    // and 15th.
    std::istringstream campi(riga.substr(riga.rfind(')') + 2));
    std::string campo;
    // Kept at -1 until read, so a line cut short gives -1 rather than a partial sum.
    long long utime = -1, stime = -1;
    // Counting starts at 3 because the text was cut after the last closing parenthesis, which
    // holds even for a name with parentheses in it.
    for (int n = 3; campi >> campo && n <= 15; ++n) {
        if (n == 14) utime = std::stoll(campo);
        if (n == 15) stime = std::stoll(campo);
    }
    return utime < 0 || stime < 0 ? -1 : utime + stime;
}

std::vector<std::string> con_guasto(const std::string& guasto) {
#ifdef TELEQUIZ_GUASTI
    // A sanitized program whose sanitizer's runtime is a library of its own
    // (GCC's) checks that the runtime was loaded first; here the faults
    // come first, and hand on to it every call they do not fail.
    return {"LD_PRELOAD=" TELEQUIZ_GUASTI, "TELEQUIZ_GUASTO=" + guasto, "ASAN_OPTIONS=verify_asan_link_order=0"};
#else
    (void)guasto;
    // Empty also means that the program would run without the fault, so the caller has to check
    // for it before starting a run.
    return {};
#endif
}

int ignora(pid_t pid, int sig) {
    unsigned long long bit;
    if (!maschera(pid, "SigIgn", bit)) return -1;
    return (bit >> (sig - 1)) & 1;
}

}  // namespace pty
