// How many cells the terminal draws the nine characters in, learned from
// where the cursor goes when a box character and an accented letter are
// written: the terminal is asked where its cursor is. Pure logic: the bytes
// and the clock come from the caller.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/finestra.h"
#include "console/tasto.h"

namespace console {

// ===========================================================================
// A terminal, asked
// ===========================================================================

// What is written to ask a terminal, in UTF-8, from the start of the row:
// the box's side line ║, a cursor position request (ESC [ 6 n), the letter
// à, a second request, then blanks over the four cells that the two can
// take at most and the cursor back at the start of the row, so that nothing
// of it stays on the screen.
extern const std::string_view sonda_celle;

// The position reports that sonda_celle is answered with.
inline constexpr int rapporti_sonda = 2;

// A terminal's report of where its cursor is: ESC [ row ; column R.
struct Rapporto {
    int riga = 0;
    int colonna = 0;
};

// What some bytes are against a report, from their first byte on: none
// (`no`), the beginning of one (`forse`), or a whole one (`si`, in `r`,
// `lunghezza` bytes long).
struct Esame {
    enum Esito { no, forse, si } esito = no;
    Rapporto r;
    std::size_t lunghezza = 0;
};
Esame esamina(std::string_view byte);

// The cells learned from the reports that answered sonda_celle, in order.
// False, and `celle` untouched, unless both came and say that the two took
// one or two cells each on the same row.
bool celle_dai_rapporti(const std::vector<Rapporto>& rapporti, Celle& celle);

// Takes out of a line read from the terminal up to `attesi` reports that
// came late, and lowers `attesi` by those taken: what is left is what was
// typed.
void togli_rapporti(std::string& riga, int& attesi);

// The bytes of a terminal with the reports still awaited taken out, so that
// no report ever becomes part of a key. A byte ESC, while reports are
// awaited, may begin one: the bytes after it are read, as those of a key
// are (each within resto_ms), until they are a whole report, which is kept,
// or cannot be one, and are then passed on just as they came, pauses
// included.
class Setaccio : public Sorgente {
public:
    // `adesso` is the time in milliseconds, from any start.
    Setaccio(Sorgente& sorgente, int attesi, long long (*adesso)());

    int byte(int ms) override;

    // Reads on until every report awaited has come, or the time is
    // `scadenza`. Whatever else comes meanwhile is kept in avanzi(): bytes
    // typed ahead, for the reader that comes next.
    void completa(long long scadenza);

    int attesi() const { return attesi_; }
    const std::vector<Rapporto>& rapporti() const { return rapporti_; }

    // Bytes read and not passed on: by completa, and any read ahead after
    // an ESC that the key did not take.
    std::string avanzi() const;

private:
    // The next byte, as byte() gives it; with `dopo_rapporto`, it returns
    // at each report it takes as well.
    int leggi(int ms, bool dopo_rapporto);

    // Bytes read after an ESC that are no report, to pass on after it as
    // they came; returns the ESC.
    int restituisci(const std::string& letti);

    Sorgente& sorgente_;
    int attesi_;
    long long (*adesso_)();
    std::vector<Rapporto> rapporti_;
    std::vector<int> coda_;  // read ahead, to pass on: bytes, nessun_byte, sorgente_chiusa
    std::size_t passati_ = 0;  // of coda_
    std::string avanzi_;
};

}  // namespace console
