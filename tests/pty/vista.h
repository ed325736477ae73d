// A model of a terminal's screen, to see the program's output as a player
// sees it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pty {

// A terminal's screen as xterm shows what is written to it: each character
// takes one cell (a UTF-8 sequence when `utf8`, otherwise each byte); a
// character written in the last column leaves the cursor there with a wrap
// pending, and the next character wraps first, while CR and LF drop the
// pending wrap; past the last row the screen scrolls. The program writes no
// other controls. Every row ever shown is kept, the rows scrolled off too.
class Vista {
public:
    Vista(int colonne, int righe, bool utf8);

    void scrivi(const std::string& byte);

    // A new window size, as xterm takes it: rows keep their cells up to the
    // new width, and nothing is wrapped again.
    void ridimensiona(int colonne, int righe);

    // Every row so far, as text, the screen's rows last.
    std::vector<std::string> storia() const;

    // The rows on the screen now.
    std::vector<std::string> schermo() const;

    // Rows that the terminal's own wrap continued on the next row.
    size_t continuate() const;

private:
    void nuova_riga();
    void scendi();

    int colonne_, righe_;
    bool utf8_;
    std::vector<std::vector<std::string>> celle_;
    std::vector<bool> continuata_;
    size_t y_ = 0;
    int x_ = 0;
    bool a_capo_ = false;
};

// The screen of a terminal of `colonne` x `righe` after `byte` were written
// to it, row by row, each row as wide as the terminal.
std::vector<std::string> schermo(const std::string& byte, int colonne, int righe, bool utf8);

}  // namespace pty
