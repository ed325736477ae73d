// The output filter between the quiz's text and the real standard output.
#pragma once

#include <streambuf>

namespace console {

// A stream buffer that passes text on to `destinazione` with two changes:
//  - when `utf8` is set, the nine code-page-850 characters are written as
//    the same characters in UTF-8 (all other bytes pass unchanged);
//  - when `colonne` is given and says the terminal is wider than 80 columns,
//    a line end is added after the 80th character of any line, as the
//    80-column console the result box was drawn for would wrap there.
// `colonne` is asked only when a line reaches 80 characters, so a terminal
// resized during the run is seen as it is then.
class Filtro : public std::streambuf {
public:
    Filtro(std::streambuf* destinazione, bool utf8, int (*colonne)());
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
    bool utf8_;
    int (*colonne_)();
    int colonna_ = 0;               // characters written on the current line
    char buffer_[1024];
    char uscita_[4096];             // translated text waiting to be passed on
    int pieno_ = 0;                 // bytes used in uscita_
    bool da_guardare_[256] = {};    // bytes that end a run of unchanged text
};

}  // namespace console
