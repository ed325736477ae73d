// The output filter between the quiz's text and the real standard output.
#pragma once

#include <cstddef>
#include <functional>
#include <streambuf>
#include <string>

#include "console/codifica.h"
#include "console/impaginazione.h"

namespace console {

// A stream buffer that passes text on to `destinazione`, with each of the
// nine code-page-850 characters written as `codifica` says (all other bytes
// pass unchanged). Where `finestra` is given (standard output is a
// terminal) it tells the window as it is, its width and the cells it draws
// the nine in, asked once each time the buffered text is passed on, and
// lines are laid out for it first, as Impaginazione says: cells are counted
// on the bytes the quiz writes, so each of the nine counts as the cells the
// window draws it in, however many bytes it becomes. Files and pipes (no
// `finestra`) get the text as it is, with each `continua` a line end.
class Filtro : public std::streambuf, private Sbocco {
public:
    Filtro(std::streambuf* destinazione, const Codifica& codifica, std::function<Finestra()> finestra);
    ~Filtro() override;
    Filtro(const Filtro&) = delete;
    Filtro& operator=(const Filtro&) = delete;

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    bool scarica(bool tutto);                       // lays out the buffer; with `tutto`, nothing is held back
    bool scrivi(const char* s, size_t n) override;  // the laid-out text: translated and queued
    bool traduci(const char* s, size_t n);          // queues s with the nine translated
    bool accoda(const char* s, size_t n);           // queues bytes for the destination
    bool svuota();                                  // passes the queue on

    std::streambuf* destinazione_;
    std::function<Finestra()> finestra_;
    Impaginazione impaginazione_;
    char buffer_[1024];
    char uscita_[4096];           // translated text waiting to be passed on
    size_t pieno_ = 0;            // bytes used in uscita_
    std::string sostituto_[256];  // what each byte is written as, if not itself
    bool tradotto_[256] = {};     // bytes written as something else
};

}  // namespace console
