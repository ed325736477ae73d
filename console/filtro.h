// The output filter between the quiz's text and the real standard output.
#pragma once

#include <streambuf>
#include <string>

#include "console/codifica.h"
#include "console/finestra.h"

namespace console {

// A stream buffer that passes text on to `destinazione`, with each of the
// nine code-page-850 characters written as `codifica` says (all other bytes
// pass unchanged). Where `colonne` is given (standard output is a terminal)
// it tells the window's width, read once each time the buffered text is
// passed on, and lines are laid out for it:
//  - on a window at least as wide as the console, a line end is added after
//    the 80th character of any line, where that console wraps, if a row
//    holds 80 characters and its line end (colonne_utili);
//  - on a narrower window, a line longer than a row breaks at its last
//    blank: the blanks there become one line end. A word longer than a row
//    is cut at its edge. Lines that fit pass unchanged.
// Columns are counted on the bytes the quiz writes: each of the nine counts
// as one, however many bytes it becomes. Files and pipes (no `colonne`) get
// the text as it is.
class Filtro : public std::streambuf {
public:
    Filtro(std::streambuf* destinazione, const Codifica& codifica, int (*colonne)(), bool a_capo_subito);
    ~Filtro() override;
    Filtro(const Filtro&) = delete;
    Filtro& operator=(const Filtro&) = delete;

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool scarica(bool tutto);  // lays out the buffer; with `tutto`, nothing is held back
    bool come_console(const char* p, const char* fine, int colonne);
    bool a_misura(const char* p, const char* fine, int misura);
    bool traduci(const char* s, size_t n);  // queues s with the nine translated
    bool accoda(const char* s, size_t n);   // queues bytes for the destination
    bool svuota();                          // passes the queue on

    std::streambuf* destinazione_;
    int (*colonne_)();
    bool a_capo_subito_;
    int colonna_ = 0;               // characters on the current row, written or held
    std::string riga_;              // the end of the row, held until it is known where it breaks
    bool spezzata_ = false;         // the row began at a break: blanks and one line end more are the break's
    char buffer_[1024];
    char uscita_[4096];             // translated text waiting to be passed on
    size_t pieno_ = 0;              // bytes used in uscita_
    std::string sostituto_[256];    // what each byte is written as, if not itself
    bool tradotto_[256] = {};       // bytes written as something else
};

}  // namespace console
