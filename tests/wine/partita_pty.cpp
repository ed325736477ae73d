// The Windows program under Wine in a pseudo-terminal, played as a player
// would: a start key, one reply a question, the result box read off the
// screen, a last key, exit status 0.
//
//   partita_pty WINE EXE START LAST REPLIES SCORE [COLUMNS [CODEPAGE]]
//
// START and LAST name keys of the table below; REPLIES is a reply script
// with one reply a line, typed line by line as each question is shown;
// SCORE is the score that script gives, from the hand-written table of
// tests/risposte. COLUMNS is the terminal's width, 80 when not given; on a
// narrower one the box is a column narrower than the window. With CODEPAGE
// the console is set to that code page by `chcp` in `cmd` before the
// program starts, as a player's console may be; the screen must show the
// same characters on every one. The box's rows are those tests/aiuti.h's
// model of the box makes from the verdicts and the score's line written
// out by hand there, so this program is compiled with the project's root
// on its include path. Exit status 0 when the run went as it should;
// otherwise a message and the screen as this program saw it, on standard
// error. On success one line on standard output tells how many bytes
// reached the terminal and how long the box took to appear after the last
// reply.
//
// What Wine does in a terminal, and what this program relies on:
// - A console program gets a console whose keyboard is the terminal; Wine
//   takes the terminal out of canonical mode once it reads it, and keys
//   typed before that are echoed by the terminal and lost to the program.
// - The console's size is the terminal's at start; a later resize is
//   ignored, so the size is set before the program runs.
// - The console's characters reach the terminal in UTF-8 (LANG is set to
//   C.UTF-8 for that), whatever the console's code page.
// - The console draws each write between ESC [ ?25l and ESC [ ?25h, a blank
//   with nothing after it as ESC [ K ESC [ 1 C, line ends as CR LF or
//   CR CR LF.
// The screen model below knows those and nothing else: any other control or
// sequence fails the run, so that a change in what reaches the terminal is
// seen rather than read past.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <pty.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "tests/aiuti.h"

namespace {

using orologio = std::chrono::steady_clock;

int colonne = 80;
constexpr int righe = 25;
constexpr int avvio_ms = 60000;   // Wine's start, the first time the longest wait
constexpr int attesa_ms = 15000;  // any other expected output
constexpr int silenzio_ms = 1500; // how long "the program still waits" is watched

// ===========================================================================
// Keys, as the terminal sends them
// ===========================================================================

struct Tasto {
    const char* nome;
    const char* byte;
};

// Wine gives the arrows, Home, End, Ins, Del, PgUp and PgDn to _getch as
// 0xE0 and a second code, the second one already held. α is 0xE0 in the
// console's input code page 437, a character that is a key of its own; but
// Wine's _getch returns a character's byte sign-extended, so α comes as -32
// and never as the 0xE0 of an extended key: under Wine it shows that a
// character beyond ASCII is one key, not how a real console's 0xE0 is read.
// (Ó is not in code page 437: Wine gives it as O.)
const Tasto tasti[] = {
    {"freccia-su", "\x1b[A"},    {"freccia-giu", "\x1b[B"}, {"inizio", "\x1b[H"},
    {"fine", "\x1b[F"},          {"canc", "\x1b[3~"},       {"pagina-giu", "\x1b[6~"},
    {"alfa", "\xce\xb1"},        {"spazio", " "},           {"x", "x"},
};

const char* tasto(const std::string& nome) {
    for (const Tasto& t : tasti) {
        if (nome == t.nome) return t.byte;
    }
    return nullptr;
}

// ===========================================================================
// The screen
// ===========================================================================

// Code points in UTF-8, for the reports and the text read.
std::string utf8(char32_t c) {
    std::string t;
    if (c < 0x80) {
        t += static_cast<char>(c);
    } else if (c < 0x800) {
        t += static_cast<char>(0xC0 | (c >> 6));
        t += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        t += static_cast<char>(0xE0 | (c >> 12));
        t += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        t += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        t += static_cast<char>(0xF0 | (c >> 18));
        t += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        t += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        t += static_cast<char>(0x80 | (c & 0x3F));
    }
    return t;
}

std::string utf8(const std::u32string& s) {
    std::string t;
    for (char32_t c : s) t += utf8(c);
    return t;
}

// Well-formed UTF-8 as code points.
std::u32string da_utf8(const std::string& s) {
    std::u32string t;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i++]);
        const int seguono = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        char32_t punto = seguono == 0 ? c : c & (0x3F >> seguono);
        for (int k = 0; k < seguono && i < s.size(); ++k) {
            punto = punto << 6 | (static_cast<unsigned char>(s[i++]) & 0x3F);
        }
        t += punto;
    }
    return t;
}

// The terminal as Wine draws on it: cells of characters, the cursor, and
// the text in the order written, in UTF-8 (line ends as '\n', CR left out,
// cursor moves forward as blanks), which is what the waits look at. A
// character in the last column leaves the cursor there with a wrap pending,
// as xterm does; the next character wraps first.
class Schermo {
public:
    Schermo() : celle_(righe, std::u32string(colonne, U' ')) {}

    // Takes the bytes that came from the terminal; false, with errore()
    // saying why, at anything the model does not know.
    bool scrivi(const std::string& byte) {
        for (char ch : byte) {
            if (!errore_.empty()) return false;
            unsigned char c = static_cast<unsigned char>(ch);
            ++letti_;
            if (resto_utf8_ > 0) {
                if ((c & 0xC0) != 0x80) return sbaglia("broken UTF-8 sequence");
                punto_ = (punto_ << 6) | (c & 0x3F);
                if (--resto_utf8_ == 0) carattere_utf8();
            } else if (!sequenza_.empty()) {
                sequenza(c);
            } else if (c >= 0xC2 && c <= 0xDF) {
                punto_ = c & 0x1F;
                resto_utf8_ = 1;
            } else if (c >= 0xE0 && c <= 0xEF) {
                punto_ = c & 0x0F;
                resto_utf8_ = 2;
            } else if (c >= 0xF0 && c <= 0xF4) {
                punto_ = c & 0x07;
                resto_utf8_ = 3;
            } else if (c >= 0x80) {
                return sbaglia("a byte that is no UTF-8 lead");
            } else {
                controllo_o_testo(c);
            }
        }
        return errore_.empty();
    }

    const std::string& errore() const { return errore_; }
    const std::string& testo() const { return testo_; }
    const std::vector<std::u32string>& celle() const { return celle_; }
    long letti() const { return letti_; }

    // The screen row by row, with the cursor's place.
    std::string mostra() const {
        std::string t;
        for (int y = 0; y < righe; ++y) {
            std::string r = utf8(celle_[static_cast<size_t>(y)]);
            t += (y == y_ ? "> |" : "  |") + r + "|\n";
        }
        return t + "cursor at row " + std::to_string(y_ + 1) + ", column " + std::to_string(x_ + 1) +
               "; " + std::to_string(letti_) + " bytes read\n";
    }

private:
    bool sbaglia(const std::string& perche) {
        errore_ = perche + " at byte " + std::to_string(letti_);
        return false;
    }

    void controllo_o_testo(unsigned char c) {
        switch (c) {
            case '\x1b': sequenza_ = "\x1b"; return;
            case '\r': x_ = 0; a_capo_ = false; return;
            case '\n': scendi(); a_capo_ = false; testo_ += '\n'; return;
            case '\b':
                if (x_ > 0 && !a_capo_) --x_;
                a_capo_ = false;
                testo_ += '\b';
                return;
            default: break;
        }
        if (c < 0x20 || c == 0x7F) {
            sbaglia("control byte " + std::to_string(c));
            return;
        }
        metti(c);
    }

    // A character beyond ASCII. The C1 controls U+0080 to U+009F are what
    // bytes of another code page read as Latin-1 become, and U+FFFD what
    // bytes that are no character become: neither is text of the quiz.
    void carattere_utf8() {
        if (punto_ < 0xA0 || punto_ == 0xFFFD || (punto_ >= 0xD800 && punto_ <= 0xDFFF) || punto_ > 0x10FFFF) {
            char t[32];
            std::snprintf(t, sizeof t, "character U+%04X", punto_);
            sbaglia(t);
            return;
        }
        metti(punto_);
    }

    void metti(char32_t c) {
        if (a_capo_) {
            x_ = 0;
            scendi();
            a_capo_ = false;
        }
        celle_[static_cast<size_t>(y_)][static_cast<size_t>(x_)] = c;
        testo_ += utf8(c);
        if (x_ == colonne - 1) a_capo_ = true;
        else ++x_;
    }

    void scendi() {
        if (++y_ == righe) {
            celle_.erase(celle_.begin());
            celle_.emplace_back(colonne, U' ');
            y_ = righe - 1;
        }
    }

    // ESC [ parameters final: only those Wine was seen to send.
    void sequenza(unsigned char c) {
        sequenza_ += static_cast<char>(c);
        if (sequenza_.size() == 2) {
            if (c != '[') sbaglia("ESC followed by " + std::to_string(c));
            return;
        }
        if (c < 0x40 || c > 0x7E) {
            if (sequenza_.size() > 16) sbaglia("overlong escape sequence");
            return;
        }
        std::string s = sequenza_.substr(2);
        sequenza_.clear();
        if (s == "?25l") {
            if (nascosto_) sbaglia("ESC [ ?25l twice");
            nascosto_ = true;
        } else if (s == "?25h") {
            if (!nascosto_) sbaglia("ESC [ ?25h without ESC [ ?25l");
            nascosto_ = false;
        } else if (s == "K" || s == "0K") {
            for (int x = x_; x < colonne; ++x) celle_[static_cast<size_t>(y_)][static_cast<size_t>(x)] = U' ';
            a_capo_ = false;
        } else if (s.size() >= 2 && s.back() == 'C' &&
                   s.find_first_not_of("0123456789") == s.size() - 1) {
            int n = std::atoi(s.c_str());
            if (n == 0) n = 1;
            for (int i = 0; i < n && x_ < colonne - 1; ++i) {
                ++x_;
                testo_ += ' ';
            }
            a_capo_ = false;
        } else {
            sbaglia("unknown sequence ESC [ " + s);
        }
    }

    std::vector<std::u32string> celle_;
    int y_ = 0, x_ = 0;
    bool a_capo_ = false;
    bool nascosto_ = false;
    std::string sequenza_;
    char32_t punto_ = 0;
    int resto_utf8_ = 0;
    std::string testo_;
    std::string errore_;
    long letti_ = 0;
};

// ===========================================================================
// The program in a pseudo-terminal
// ===========================================================================

// A Unix path as cmd takes it: Wine's drive Z: is the Unix root, and the
// separator is the backslash.
std::string percorso_windows(std::string p) {
    for (char& c : p) {
        if (c == '/') c = '\\';
    }
    return p.compare(0, 1, "\\") == 0 ? "Z:" + p : p;
}

class PartitaWine {
public:
    // Starts `exe` under `wine` on a terminal of its own, `colonne` by
    // `righe`; with a `codepage` (not 0), through `cmd`, which sets the
    // console to it first.
    PartitaWine(const char* wine, const char* exe, int codepage) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(colonne);
        ws.ws_row = righe;
        const std::string comando = "chcp " + std::to_string(codepage) + " >nul & " + percorso_windows(exe);
        pid_ = forkpty(&master_, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            setenv("TERM", "xterm", 1);
            setenv("LANG", "C.UTF-8", 1);
            unsetenv("LC_ALL");
            if (codepage != 0) execl(wine, wine, "cmd", "/c", comando.c_str(), static_cast<char*>(nullptr));
            else execl(wine, wine, exe, static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    ~PartitaWine() {
        if (pid_ > 0 && !finito_) {
            // The whole process group: the program and the console Wine
            // started for it.
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }

    PartitaWine(const PartitaWine&) = delete;
    PartitaWine& operator=(const PartitaWine&) = delete;

    bool avviata() const { return pid_ > 0; }
    bool finito() const { return finito_; }
    int stato() const { return stato_; }
    const Schermo& schermo() const { return schermo_; }

    // Types `byte` in one write, as a terminal sends one key.
    bool batti(const std::string& byte) {
        return write(master_, byte.data(), byte.size()) == static_cast<ssize_t>(byte.size());
    }

    // The terminal is out of canonical mode: Wine's console reads it.
    bool tastiera_pronta() const {
        termios t;
        return tcgetattr(master_, &t) == 0 && !(t.c_lflag & ICANON);
    }

    // Reads output and watches for the end until `fatto` holds, ms pass, or
    // the output breaks the model; says whether `fatto` held.
    bool attendi(int ms, const std::function<bool()>& fatto) {
        auto fine = orologio::now() + std::chrono::milliseconds(ms);
        for (;;) {
            if (!schermo_.errore().empty()) return false;
            if (fatto()) return true;
            auto resta = std::chrono::duration_cast<std::chrono::milliseconds>(fine - orologio::now());
            if (resta.count() <= 0) return false;
            pollfd p{aperto_ ? master_ : -1, POLLIN, 0};
            int n = poll(&p, 1, static_cast<int>(std::min<long long>(resta.count(), 20)));
            if (n < 0 && errno != EINTR) return fatto();
            if (n > 0 && p.revents) {
                char buf[4096];
                ssize_t k = read(master_, buf, sizeof buf);
                if (k > 0) schermo_.scrivi(std::string(buf, static_cast<size_t>(k)));
                else if (k == 0 || errno != EINTR) aperto_ = false;  // EIO: the terminal is closed
            }
            if (!finito_) {
                int st;
                if (waitpid(pid_, &st, WNOHANG) == pid_) {
                    finito_ = true;
                    stato_ = st;
                }
            }
        }
    }

private:
    pid_t pid_ = -1;
    int master_ = -1;
    bool aperto_ = true;
    bool finito_ = false;
    int stato_ = 0;
    Schermo schermo_;
};

// ===========================================================================
// What the screen must show
// ===========================================================================

// The rows of the result box for `punti`, as the screen shows them, on
// a console `colonne` wide: the 80-column box from 80 columns on; on a
// narrower console a row that ends in a line end holds a column less than
// the window, since a full last column wraps at once.
std::vector<std::u32string> scatola(int punti) {
    std::vector<std::u32string> box;
    for (const std::string& r : aiuti::riquadro_di(punti, colonne >= 80 ? 80 : colonne - 1, aiuti::in_utf8)) {
        box.push_back(da_utf8(r));
    }
    return box;
}

// Every empty line the run writes before the box: three in the
// introduction, two in each question block, and the fifteen before the box.
constexpr int vuote_prima = 3 + 2 * 33 + 15;

// At the first key wait the program learns how many cells the console
// draws ║ and à in: it writes them on the empty row below the start prompt,
// reads where the cursor went, and puts back the cells as they were. Wine
// draws the row again, so the text written holds the two there, then
// blanks over them; that row is still an empty line.
const std::string misura_celle = "\n\u2551\u00e0";

int righe_vuote(std::string testo) {
    const size_t k = testo.find(misura_celle);
    if (k != std::string::npos) {
        const size_t dopo = testo.find_first_not_of(' ', k + misura_celle.size());
        testo.erase(k + 1, (dopo == std::string::npos ? testo.size() : dopo) - k - 1);
    }
    int n = 0;
    for (size_t p = testo.find("\n\n"); p != std::string::npos; p = testo.find("\n\n", p + 1)) ++n;
    return n + (testo.compare(0, 1, "\n") == 0);
}

// Where the box stands on the screen: the row of its top, or -1.
int trova_scatola(const std::vector<std::u32string>& celle, const std::vector<std::u32string>& box) {
    for (size_t y = 0; y + box.size() <= celle.size(); ++y) {
        bool tutte = true;
        for (size_t j = 0; j < box.size() && tutte; ++j) {
            const std::u32string& r = celle[y + j];
            tutte = r.compare(0, box[j].size(), box[j]) == 0 &&
                    r.find_first_not_of(U' ', box[j].size()) == std::u32string::npos;
        }
        if (tutte) return static_cast<int>(y);
    }
    return -1;
}

// Question blocks shown whole so far: lines that begin with "3) " and have
// their line end.
int blocchi(const std::string& testo) {
    int n = 0;
    for (size_t p = testo.find("3) "); p != std::string::npos; p = testo.find("3) ", p + 1)) {
        if ((p == 0 || testo[p - 1] == '\n') && testo.find('\n', p) != std::string::npos) ++n;
    }
    return n;
}

// The prompt's end, on whatever row the window puts it.
const std::string prompt = "iniziare)\n";

// Says why the run failed, with what the screen and the program show; false.
bool fallisce(const PartitaWine& p, const std::string& perche) {
    std::cerr << "FAIL: " << perche << "\n";
    if (!p.schermo().errore().empty()) std::cerr << "screen model: " << p.schermo().errore() << "\n";
    if (p.finito()) {
        int st = p.stato();
        if (WIFEXITED(st)) std::cerr << "the program ended with status " << WEXITSTATUS(st) << "\n";
        else if (WIFSIGNALED(st)) std::cerr << "the program died of signal " << WTERMSIG(st) << "\n";
    } else {
        std::cerr << "the program is still running\n";
    }
    std::cerr << "the screen:\n" << p.schermo().mostra();
    const std::string& t = p.schermo().testo();
    std::cerr << "the last text written:\n" << t.substr(t.size() > 600 ? t.size() - 600 : 0) << "\n";
    return false;
}

// ===========================================================================
// The run, step by step
// ===========================================================================

// What the command line asks for.
struct Argomenti {
    const char* wine = nullptr;
    const char* exe = nullptr;
    const char* primo = nullptr;   // the start key's bytes
    const char* ultimo = nullptr;  // the last key's
    std::vector<std::string> risposte;
    int punti = 0;
    int codepage = 0;  // 0: the console's own
};

// Reads the command line into `a`, and the terminal's width into `colonne`;
// false, having said why, where it is not what the usage says.
bool leggi_argomenti(int argc, char** argv, Argomenti& a) {
    if (argc < 7 || argc > 9) {
        std::cerr << "usage: partita_pty WINE EXE START LAST REPLIES SCORE [COLUMNS [CODEPAGE]]\n";
        return false;
    }
    a.wine = argv[1];
    a.exe = argv[2];
    if (argc >= 8) colonne = std::atoi(argv[7]);
    a.codepage = argc == 9 ? std::atoi(argv[8]) : 0;
    if (argc == 9 && a.codepage <= 0) {
        std::cerr << "partita_pty: no such code page: " << argv[8] << "\n";
        return false;
    }
    if (colonne < 40 || colonne > 200) {
        std::cerr << "partita_pty: COLUMNS from 40 to 200\n";
        return false;
    }
    a.primo = tasto(argv[3]);
    a.ultimo = tasto(argv[4]);
    if (!a.primo || !a.ultimo) {
        std::cerr << "partita_pty: no such key: " << (a.primo ? argv[4] : argv[3]) << "\n";
        return false;
    }
    std::ifstream f(argv[5]);
    for (std::string r; std::getline(f, r);) a.risposte.push_back(r);
    if (!f.eof() || a.risposte.empty()) {
        std::cerr << "partita_pty: cannot read the replies in " << argv[5] << "\n";
        return false;
    }
    a.punti = std::atoi(argv[6]);
    return true;
}

// The introduction with its rules and the start prompt, Wine's console
// reading the terminal, and nothing left on the screen of the program's
// measure of the cells.
bool introduzione(PartitaWine& p) {
    const Schermo& s = p.schermo();
    // Nothing is typed before the prompt is drawn and Wine reads the terminal.
    if (!p.attendi(avvio_ms, [&] { return s.testo().find(prompt) != std::string::npos; }))
        return fallisce(p, "no start prompt");
    if (s.testo().find("conterà 0 punti.\n") == std::string::npos)
        return fallisce(p, "the introduction has no \"conterà\"");
    if (!p.attendi(attesa_ms, [&] { return p.tastiera_pronta(); }))
        return fallisce(p, "the terminal stayed in canonical mode");
    // The measure of the cells leaves nothing on the screen.
    p.attendi(300, [] { return false; });
    for (const std::u32string& riga : s.celle()) {
        if (riga.find(U'\u2551') != std::u32string::npos) return fallisce(p, "a box line left on the screen");
    }
    return true;
}

// The start key, which alone shows question 1, then each reply typed once
// its question is shown, and no block more than the replies typed.
bool domande(PartitaWine& p, const char* primo, const std::vector<std::string>& risposte) {
    const Schermo& s = p.schermo();
    p.batti(primo);
    for (size_t i = 1; i <= risposte.size(); ++i) {
        if (!p.attendi(attesa_ms, [&] { return blocchi(s.testo()) >= static_cast<int>(i); }))
            return fallisce(p, "question " + std::to_string(i) + " was not shown");
        if (blocchi(s.testo()) != static_cast<int>(i))
            return fallisce(p, "more question blocks than replies typed");
        p.batti(risposte[i - 1] + "\r");
    }
    return true;
}

// The result box for `punti` on the screen after the last of `risposte`
// replies, `ms` after it; then the last key wait waits, with no question
// block more and no empty line more than the text has before the box.
bool risultato(PartitaWine& p, int punti, size_t risposte, long long& ms) {
    const std::vector<std::u32string> box = scatola(punti);
    const Schermo& s = p.schermo();
    const auto ultima_risposta = orologio::now();
    if (!p.attendi(attesa_ms, [&] { return trova_scatola(s.celle(), box) >= 0; }))
        return fallisce(p, "no result box for " + std::to_string(punti) + " points");
    ms = std::chrono::duration_cast<std::chrono::milliseconds>(orologio::now() - ultima_risposta).count();
    // The last key wait waits: nothing of the start key is left for it.
    p.attendi(silenzio_ms, [] { return false; });
    if (p.finito()) return fallisce(p, "the program ended without a last key");
    if (blocchi(s.testo()) != static_cast<int>(risposte))
        return fallisce(p, "more question blocks than replies typed");
    // Lines broken to fit the window add no empty row.
    const std::string prima = s.testo().substr(0, s.testo().rfind(utf8(box.front())));
    if (righe_vuote(prima) != vuote_prima)
        return fallisce(p, std::to_string(righe_vuote(prima)) + " empty lines before the box, not " +
                               std::to_string(vuote_prima));
    return true;
}

// The last key ends the run with status 0, and what comes after the box
// (its 16 line ends, the console's last output) leaves it in place.
bool fine(PartitaWine& p, const char* ultimo, const std::vector<std::u32string>& box) {
    const Schermo& s = p.schermo();
    p.batti(ultimo);
    if (!p.attendi(attesa_ms, [&] { return p.finito(); })) return fallisce(p, "the last key did not end the run");
    if (!WIFEXITED(p.stato()) || WEXITSTATUS(p.stato()) != 0) return fallisce(p, "exit status is not 0");
    p.attendi(silenzio_ms, [] { return false; });
    if (!s.errore().empty()) return fallisce(p, "output after the end");
    if (trova_scatola(s.celle(), box) < 0) return fallisce(p, "the box is gone from the screen at the end");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Argomenti a;
    if (!leggi_argomenti(argc, argv, a)) return 2;
    PartitaWine p(a.wine, a.exe, a.codepage);
    if (!p.avviata()) {
        std::cerr << "partita_pty: forkpty: " << std::strerror(errno) << "\n";
        return 1;
    }
    long long ms_scatola = 0;
    if (!introduzione(p) || !domande(p, a.primo, a.risposte) || !risultato(p, a.punti, a.risposte.size(), ms_scatola) ||
        !fine(p, a.ultimo, scatola(a.punti)))
        return 1;
    std::cout << p.schermo().letti() << " bytes of terminal output, the box " << ms_scatola
              << " ms after the last reply\n";
    return 0;
}
