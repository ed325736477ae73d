// The reply line as the player edits it on a terminal in key-wait mode:
// whole keys in, the line and the bytes that draw it out. Pure logic: the
// keys come from the one reader of the terminal's bytes, the cells of each
// character and the window's width from the caller, and the bytes it draws
// with go wherever the caller writes them, so a test drives it with tables.
//
// The line starts at the start of the cursor's row, the row after the
// question, and may wrap over more rows. It is drawn with CR, LF and three
// controls every terminal of today knows: cursor up (CSI n A), cursor
// forward (CSI n C), and erase below (CSI J).
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/finestra.h"

namespace console {

// The cells a character takes on the screen, as the window draws it: 1 or
// 2, or 0 for one that is no character to put in a line (a control, a
// byte of no character, one that takes no cell of its own). `carattere` is
// one key's bytes: with `utf8` one UTF-8 character, otherwise one byte of
// an 8-bit set. The characters of ambiguous East Asian width take the
// cells the window was found to draw the nine in (`celle`).
int celle_carattere(std::string_view carattere, bool utf8, const Celle& celle);

// The terminal's own editing characters, as its settings have them, each
// -1 where the setting is off.
struct Caratteri {
    int cancella = 0x7F;  // erase: the character before the cursor
    int uccidi = 0x15;    // kill: all before the cursor (Ctrl-U)
    int parola = 0x17;    // word erase: the word before the cursor (Ctrl-W)
    int fine = 0x04;      // end of input, on an empty line (Ctrl-D)
};

// How the line stands after a key.
enum class Chiusura {
    aperta,  // still being edited
    invio,   // ended by Enter: the line is the reply's
    fine,    // the end of input asked for on an empty line
};

// One reply line.
class Riga {
public:
    // `celle` gives the cells of one key's character (see celle_carattere).
    // `colonne` is the window's width, 0 where unknown: then no row wraps.
    // Without `eco` nothing is drawn, as a terminal set to no echo shows
    // nothing of what is typed.
    // `a_capo` goes to the start of the next row: CR LF, or LF alone where
    // the terminal itself writes that as CR LF (ONLCR), so that what it
    // shows is the bytes its own echo would have given.
    Riga(std::function<int(std::string_view)> celle, Caratteri caratteri, int colonne, bool eco,
         std::string_view a_capo = "\r\n");

    // Takes one whole key, as the reader of the terminal gives it: an
    // editing key edits the line, a character goes in at the cursor, and
    // every other key does nothing.
    //  - Enter (CR or LF) ends the line;
    //  - Left, Right, Ctrl-B, Ctrl-F move by a character; Home, End,
    //    Ctrl-A, Ctrl-E to the ends;
    //  - Delete takes the character under the cursor, and so does Ctrl-D
    //    but on an empty line, where it ends the input;
    //  - Backspace (0x7F or 0x08) and the terminal's erase take the
    //    character before it, its kill all before it, its word erase the
    //    word before it, Ctrl-K all from it on;
    //  - Ctrl-L draws the line again.
    // After Enter and the end of input the line is for a new reply: empty,
    // at the start of the row the drawing left the cursor on.
    Chiusura premi(std::string_view tasto);

    // The window is `colonne` wide now: the line is drawn again for it,
    // from its first row, where a terminal that keeps its rows as they
    // were (xterm) still has it.
    void ridimensiona(int colonne);

    // Before a stop: the cursor to a row of its own below the line, for
    // whatever is written while the program is stopped.
    void lascia();

    // After a stop: the line drawn anew from the start of the cursor's row.
    void riprendi();

    // The line the last Enter ended.
    const std::string& inviata() const { return inviata_; }

    // The line, and the cursor as an index of its bytes.
    std::string testo() const;
    std::size_t cursore() const;

    // The bytes that draw what changed since they were last taken.
    std::string prendi_disegno();

    // The most bytes a line holds: a key that would make it longer does
    // nothing. Far beyond any reply, and beyond a pasted text's lines too.
    static constexpr std::size_t massimo = 1 << 20;

private:
    struct Posto {
        int fila = 0;
        int colonna = 0;
    };

    Posto posto(std::size_t k) const;
    Posto dopo_la_fine() const;
    int larghezza_riga() const;
    void inserisci(std::string_view carattere, int celle);
    void togli(std::size_t da, std::size_t a);
    void metti_cursore(std::size_t k);
    void disegna();
    void su(int righe);
    void sotto();
    Chiusura chiudi(Chiusura c);

    std::function<int(std::string_view)> celle_;
    Caratteri caratteri_;
    int colonne_;
    bool eco_;
    std::string a_capo_;
    std::vector<std::string> caratteri_riga_;  // the line, a character each
    std::vector<int> larghezze_;               // the cells of each
    std::size_t cursore_ = 0;                  // an index of caratteri_riga_
    std::size_t byte_ = 0;                     // the bytes of the line
    Posto fine_;                               // posto() past the last character
    int y_ = 0;                                // the cursor's row on the screen, from the line's first
    std::string disegno_;
    std::string inviata_;
};

}  // namespace console
