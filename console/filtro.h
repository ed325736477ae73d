// The output filter between the quiz's text and the real standard output.
#pragma once

#include <streambuf>
#include <string>

#include "console/codifica.h"

namespace console {

// A stream buffer that passes text on to `destinazione` with two changes:
//  - each of the nine code-page-850 characters is written as `codifica`
//    says (all other bytes pass unchanged);
//  - when `colonne` is given and says the terminal is at least `a_capo_da`
//    columns wide, a line end is added after the 80th character of any
//    line, where the 80-column console the result box was drawn for wraps.
// `colonne` is asked only when a line reaches 80 characters, so a terminal
// resized during the run is seen as it is then. Each of the nine counts as
// one column, however many bytes it takes.
class Filtro : public std::streambuf {
public:
    Filtro(std::streambuf* destinazione, const Codifica& codifica, int (*colonne)(), int a_capo_da);
    ~Filtro() override;
    Filtro(const Filtro&) = delete;
    Filtro& operator=(const Filtro&) = delete;

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool scarica();                 // translates and passes on the buffer
    bool scrivi(const char* s, int n);

    std::streambuf* destinazione_;
    int (*colonne_)();
    int a_capo_da_;
    int colonna_ = 0;               // characters written on the current line
    char buffer_[1024];
    char uscita_[4096];             // translated text waiting to be passed on
    int pieno_ = 0;                 // bytes used in uscita_
    std::string sostituto_[256];    // what each byte is written as, if not itself
    bool da_guardare_[256] = {};    // bytes that end a run of unchanged text
};

}  // namespace console
