// The Windows console: text written through its wide-character output, the
// key wait through the C runtime's _getch, and the size from the console's
// screen buffer and window.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <conio.h>

#include "console/convertitore.h"
#include "console/piattaforma.h"
#include "console/schermo.h"

namespace console::piattaforma {

namespace {

// The console that standard output writes to, or null when standard output
// is a file, a pipe or nothing at all.
HANDLE console_uscita() {
    HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD modo;
    if (h == nullptr || h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &modo)) return nullptr;
    return h;
}

}  // namespace

// ===========================================================================
// Output
// ===========================================================================

// A pipe closed by its reader makes the write fail with an error, not end
// the program, so there is nothing to ready here.
void prepara_uscita() {}

// ===========================================================================
// Character set
// ===========================================================================

// A console is written in UTF-16 (buffer_uscita below), which it shows as the
// same characters whatever its code page, so the nine go to it as UTF-8 to be
// converted. Text that goes to a file or a pipe keeps the bytes of code page
// 850, whatever the console is set to.
Codifica codifica_uscita() {
    return console_uscita() != nullptr ? codifica_utf8() : codifica_cp850();
}

// ===========================================================================
// Window size
// ===========================================================================

namespace {

bool informazioni(CONSOLE_SCREEN_BUFFER_INFO& info) {
    HANDLE h = console_uscita();
    return h != nullptr && GetConsoleScreenBufferInfo(h, &info);
}

}  // namespace

// The console wraps text at the right edge of its screen buffer, so that is
// the width that counts. On today's consoles the buffer is as wide as the
// window; where it is wider (a window scrolled sideways) the wrap still
// comes at the buffer's edge. The rows are those the window shows: the
// screen buffer's own height (dwSize.Y) counts the rows scrolled back as
// well.
Dimensioni dimensioni() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!informazioni(info)) return {};
    return {info.dwSize.X, info.srWindow.Bottom - info.srWindow.Top + 1};
}

// The console moves the cursor to the next row as soon as a character fills
// the last column, so a line end right after it would add an empty row: a
// row that ends with a line end holds one character less than the window.
const bool a_capo_subito = true;

// ===========================================================================
// Output and replies
// ===========================================================================

namespace {

// Hands UTF-16 text to the console, in as few calls as it takes.
bool scrivi_console(const char16_t* testo, size_t n) {
    HANDLE h = console_uscita();
    if (h == nullptr) return false;
    while (n > 0) {
        // Older consoles take a few tens of kilobytes a call at the most.
        const DWORD parte = n > 8192 ? 8192 : static_cast<DWORD>(n);
        DWORD scritti = 0;
        if (!WriteConsoleW(h, testo, parte, &scritti, nullptr) || scritti == 0) return false;
        testo += scritti;
        n -= scritti;
    }
    return true;
}

}  // namespace

// On a console, the text goes to its wide-character output: through the C
// runtime it would go as bytes that the console shows in its own code page,
// which is not 850 on most systems (à shows as ů under 852, and a
// double-byte code page pairs the box's bytes into other characters), and
// a byte at a time. Each flush is one write. Files and pipes get the C
// runtime's bytes, its own buffer serving.
std::streambuf* buffer_uscita() {
    if (console_uscita() == nullptr) return nullptr;
    static Convertitore convertitore(scrivi_console);
    return &convertitore;
}

// ===========================================================================
// Key wait
// ===========================================================================

namespace {

// Is there a console keyboard? Standard input is not asked: it carries the
// replies and may be a file or a pipe while the player sits at a console,
// and _getch reads the console's own input (CONIN$) whatever it is.
bool tastiera() {
    HANDLE h = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD modo;
    bool console = GetConsoleMode(h, &modo) != 0;
    CloseHandle(h);
    return console;
}

}  // namespace

// ===========================================================================
// The sonda, read off the console
// ===========================================================================

bool sondabile() { return console_uscita() != nullptr; }

namespace {

// Standard output's console screen buffer, as the measure sees it.
class SchermoConsole : public Schermo {
public:
    explicit SchermoConsole(HANDLE h) : h_(h) {}

    bool cursore(int& x, int& y, int& larghezza) override {
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (!GetConsoleScreenBufferInfo(h_, &info)) return false;
        x = info.dwCursorPosition.X;
        y = info.dwCursorPosition.Y;
        larghezza = info.dwSize.X;
        return true;
    }

    bool sposta(int x, int y) override {
        return SetConsoleCursorPosition(h_, {static_cast<SHORT>(x), static_cast<SHORT>(y)}) != 0;
    }

    bool scrivi(std::u16string_view testo) override {
        DWORD scritti = 0;
        return WriteConsoleW(h_, testo.data(), static_cast<DWORD>(testo.size()), &scritti, nullptr) &&
               scritti == testo.size();
    }

    bool salva(int x, int y, int n) override {
        if (n > static_cast<int>(sizeof celle_ / sizeof celle_[0])) return false;
        area_ = {static_cast<SHORT>(x), static_cast<SHORT>(y), static_cast<SHORT>(x + n - 1), static_cast<SHORT>(y)};
        n_ = n;
        SMALL_RECT letta = area_;
        return ReadConsoleOutputW(h_, celle_, {static_cast<SHORT>(n), 1}, {0, 0}, &letta) != 0;
    }

    bool ripristina() override {
        SMALL_RECT scritta = area_;
        return WriteConsoleOutputW(h_, celle_, {static_cast<SHORT>(n_), 1}, {0, 0}, &scritta) != 0;
    }

private:
    HANDLE h_;
    CHAR_INFO celle_[8];
    SMALL_RECT area_{};
    int n_ = 0;
};

}  // namespace

// ===========================================================================
// The keyboard
// ===========================================================================

// The console keeps its own input: its line input hands over one line at a
// time and keeps what was typed after it for _getch, and no answer of the
// console's ever comes in it. There is nothing to hold.
struct Ingresso::Stato {};

Ingresso::Ingresso() : stato_(std::make_unique<Stato>()) {}

Ingresso::~Ingresso() = default;

// Standard input's own buffer serves.
std::streambuf* Ingresso::risposte() { return nullptr; }

// The cells are read off the console's own screen before the key is waited
// for: nothing waits on them.
bool Ingresso::aspetta_tasto(Celle* celle) {
    bool imparato = false;
    if (celle) {
        if (HANDLE h = console_uscita()) {
            SchermoConsole schermo(h);
            imparato = misura_schermo(schermo, *celle);
        }
    }
    // No console (a program started detached or as a service, or under Wine
    // with no terminal): no key to wait for, so the wait ends at once
    // instead of hanging the run.
    if (!tastiera()) return imparato;
    // _getch gives EOF when the console cannot be read after all: nothing
    // more to wait for then.
    int c = _getch();
    // An arrow or function key comes as 0 or 0xE0 and then its own code,
    // which the runtime already holds (so _kbhit reports it): take it, or
    // it would be the key of the next wait. But 0xE0 is also a character
    // (Ó in code page 850, α in 437), whose key has no second code: then
    // nothing is held, and reading on would eat the player's next key.
    if ((c == 0 || c == 0xE0) && _kbhit()) _getch();
    return imparato;
}

// The measure is made at the first key wait, and nothing comes of it later.
bool Ingresso::celle_imparate(Celle& /*celle*/) const { return false; }

}  // namespace console::piattaforma
