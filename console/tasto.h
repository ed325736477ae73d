// One reader of a terminal's bytes: how they make keys (the escape sequences
// of the terminals in use, Alt- and Meta-prefixed keys, one character of the
// terminal's character set), and the terminal's reports in answer to the
// sonda, the question the program asks it, wherever they come among them.
// Pure logic: the bytes and the clock come from the caller, so a test
// drives it with byte strings and a clock of its own.
#pragma once

#include <climits>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/finestra.h"

namespace console {

// ===========================================================================
// Where the bytes come from
// ===========================================================================

class Sorgente {
public:
    virtual ~Sorgente() = default;

    // The next byte (0-255), waiting for it at most `ms` milliseconds, or for
    // ever when `ms` is negative. nessun_byte when none came in time,
    // sorgente_chiusa when none can come any more, sorgente_fermata when a
    // stop was asked for (Ctrl-Z), which is the caller's to carry out.
    virtual int byte(int ms) = 0;
};

inline constexpr int nessun_byte = -1;
inline constexpr int sorgente_chiusa = -2;
inline constexpr int sorgente_fermata = -3;

// How long the next byte of a key that has begun is waited for. A slow remote
// link can put tens of milliseconds between the bytes of one key; a person
// pressing Esc and then another key takes longer than this.
inline constexpr int resto_ms = 200;

// ===========================================================================
// The sonda: the terminal asked, and its reports
// ===========================================================================

// What is written to ask a terminal how many cells it draws the box's lines
// and the accented letters in, in UTF-8, from the start of the row: the box's
// side line ║, a cursor position request (ESC [ 6 n), the letter à, a second
// request, then blanks over the four cells that the two can take at most and
// the cursor back at the start of the row, so that nothing of it stays on
// the screen.
extern const std::string_view sonda;

// The position reports that the sonda is answered with.
inline constexpr int rapporti_sonda = 2;

// How long the terminal's reports are waited for after the sonda, once the
// start key has come, at the most: over a slow link they come late, and a
// terminal that does not know the question never sends them.
inline constexpr int rapporti_ms = 250;

// How long after the sonda a way out (a stop, the end) waits for the
// reports still owed, at the most: what comes once the terminal is handed
// back is the shell's.
inline constexpr int sonda_ms = 1000;

// A terminal's report of where its cursor is: ESC [ row ; column R; its
// bytes as they came, and, once a reader took it, where they came among
// all it read (the first byte it read is 0).
struct Rapporto {
    int fila = 0;
    int colonna = 0;
    std::string byte;
    std::size_t dove = 0;
};

// What some bytes are against a report, from their first byte on: none
// (`no`), the beginning of one (`forse`), or a whole one (`si`, in `r`,
// whose bytes are those it takes).
struct Esame {
    enum Verdetto { no, forse, si } verdetto = no;
    Rapporto r;
};
Esame esamina(std::string_view byte);

// The cells learned from the reports that answered the sonda, in order.
// False, and `celle` untouched, unless both came and say that the two took
// one or two cells each on the same row.
bool celle_dai_rapporti(const std::vector<Rapporto>& rapporti, Celle& celle);

// ===========================================================================
// The reader
// ===========================================================================

// What a reading came to: done; nothing, as no byte can come any more
// (`chiusa`); or nothing, as a stop was asked for first (`fermata`), after
// which the same reading can be made again.
enum class Esito { fatto, chiusa, fermata };

// The bytes of one terminal, read as they come and held until a reading
// takes them, with the time each came; and the reports still owed to the
// sonda. While reports are owed, one is taken out wherever an ESC begins
// it: at the start of a key, inside one (a report that comes in a key's
// pause is no part of it), among bytes read ahead. What is taken out is
// noted, and is part of no key.
class Lettore {
public:
    // `utf8`: characters beyond ASCII come in UTF-8. `adesso` is the time
    // in milliseconds, from any start.
    Lettore(bool utf8, long long (*adesso)());

    // `n` reports more are owed: the sonda was written.
    void aggiungi_dovuti(int n) { dovuti_ += n; }
    int dovuti() const { return dovuti_; }

    // The reports taken so far, in the order they came.
    const std::vector<Rapporto>& rapporti() const { return rapporti_; }

    // Takes one whole key, waiting for it as long as it takes, and gives
    // its bytes in `tasto` where given. A key is one of:
    //  - a lone ESC (nothing follows within resto_ms);
    //  - ESC [, parameters (0x30-0x3F) and intermediates (0x20-0x2F), and a
    //    final byte (0x40-0x7E): arrows, Home, F5 and up on most terminals;
    //  - ESC [ [ and one byte: F1-F5 on the Linux console;
    //  - ESC O and one byte: F1-F4 and the keypad in application mode;
    //  - ESC and one of the above: the same keys with Meta (rxvt's Alt+arrow);
    //  - ESC and one character: Alt and that key;
    //  - one character: with `utf8`, a lead byte and the continuation bytes
    //    (0x80-0xBF) it announces; otherwise one byte.
    // A key of a report's shape (ESC [ row ; column R) is no key: it is
    // passed over, owed or not. While reports are owed, what follows a
    // lone ESC taken for the Esc key, [ row ; column R, is the rest of one
    // whose ESC came alone in time, and is taken out as that report.
    // Only after an ESC, and inside a sequence, is the next byte waited for,
    // each within resto_ms of the key's byte before it. A byte that cannot
    // continue the key it arrives in ends that key and is taken with it,
    // but for an ESC, which begins what comes next and stays for it. While
    // reports are owed, the beginning of one whose next byte is later than
    // the pause is no key's: a key ends before it, and, from ESC [ and a
    // digit on, one yet to begin begins past it, once its rest has come or
    // a byte that cannot be its rest; it stays read ahead.
    Esito prendi_tasto(Sorgente& s, std::string* tasto = nullptr);

    // Reads on until no report is owed or it is `scadenza`, taking out the
    // reports wherever they come; every other byte stays read ahead, in
    // order, for the readings that follow.
    Esito aspetta_rapporti(Sorgente& s, long long scadenza);

    // Throws away, and gives, the end of the bytes read ahead where it is
    // the beginning of a report that no key begins with, from ESC [ and a
    // digit on: what is left of a report whose rest will not come, as after
    // Ctrl-Z, which throws away all the terminal held.
    std::string scarta_rapporto_troncato();

    // The bytes read and not taken yet, and where each came among all read
    // (the first byte read is 0).
    std::string avanti() const;
    std::vector<std::size_t> dove_avanti() const;

    // No time limit.
    static constexpr long long mai = LLONG_MAX;

private:
    struct Letto {
        unsigned char byte;
        long long quando;   // when it came
        std::size_t dove;   // how many bytes came before it
    };
    struct Lettura;  // a key being read

    Esito prendi_un_tasto(Sorgente& s, std::string& tasto);
    std::string tra(std::size_t da, std::size_t a) const;
    int guarda(Sorgente& s, std::size_t i, long long limite);
    int togli_rapporto(Sorgente& s, std::size_t i, int pausa, long long limite);
    std::size_t dopo_inizio(std::size_t i) const;
    int seguente(Sorgente& s, std::size_t n);
    int prossimo(Lettura& t);
    void dopo_esc(Lettura& t, bool meta);
    void resto_csi(Lettura& t);
    void ultimo(Lettura& t);
    void resto_carattere(Lettura& t, int c);

    bool utf8_;
    long long (*adesso_)();
    std::deque<Letto> avanti_;  // read, not taken yet
    std::size_t letti_ = 0;     // bytes read so far
    int dovuti_ = 0;
    std::vector<Rapporto> rapporti_;
    // Where a lone ESC came that the last key was, while reports were owed.
    static constexpr std::size_t nessuno = static_cast<std::size_t>(-1);
    std::size_t esc_solo_ = nessuno;
    // Where the beginnings of reports came that a key was taken past, their
    // rest late: none of them is ever a key's.
    std::vector<std::size_t> passati_;
};

}  // namespace console
