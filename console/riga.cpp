#include "console/riga.h"

#include <algorithm>
#include <climits>

#include "console/utf8.h"

namespace console {

// ===========================================================================
// The cells of a character
// ===========================================================================

namespace {

struct Intervallo {
    char32_t da, a;
};

template <std::size_t N>
bool in(const Intervallo (&tabella)[N], char32_t c) {
    const Intervallo* fine = tabella + N;
    const Intervallo* i = std::lower_bound(tabella, fine, c, [](const Intervallo& r, char32_t v) { return r.a < v; });
    return i != fine && i->da <= c;
}

// Two cells on every terminal: the wide and full-width characters of East
// Asia, and the emoji that terminals draw wide.
constexpr Intervallo larghi[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x23F0, 0x23F0},
    {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},   {0x2648, 0x2653},   {0x267F, 0x267F},
    {0x2693, 0x2693},   {0x26A1, 0x26A1},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},
    {0x26CE, 0x26CE},   {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},
    {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},   {0x2757, 0x2757},   {0x2795, 0x2797},
    {0x27B0, 0x27B0},   {0x27BF, 0x27BF},   {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},
    {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},
    {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4}, {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251},
    {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// No cell of their own: combining marks, which go over the character
// before them, and the invisible format characters. A line holds none.
constexpr Intervallo senza_cella[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x2028, 0x202E}, {0x2060, 0x206F},
    {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xE0000, 0xE0FFF},
};

// Ambiguous East Asian width: one cell on most terminals, two on those set
// up for China, Japan and Korea (xterm -cjk_width), like the nine.
constexpr Intervallo ambigui[] = {
    {0x00A1, 0x00A1}, {0x00A4, 0x00A4}, {0x00A7, 0x00A8}, {0x00AA, 0x00AA}, {0x00AD, 0x00AE},
    {0x00B0, 0x00B4}, {0x00B6, 0x00BA}, {0x00BC, 0x00BF}, {0x00C6, 0x00C6}, {0x00D0, 0x00D0},
    {0x00D7, 0x00D8}, {0x00DE, 0x00E1}, {0x00E6, 0x00E6}, {0x00E8, 0x00EA}, {0x00EC, 0x00ED},
    {0x00F0, 0x00F0}, {0x00F2, 0x00F3}, {0x00F7, 0x00FA}, {0x00FC, 0x00FC}, {0x00FE, 0x00FE},
    {0x0101, 0x0101}, {0x0111, 0x0111}, {0x0113, 0x0113}, {0x011B, 0x011B}, {0x0126, 0x0127},
    {0x012B, 0x012B}, {0x0131, 0x0133}, {0x0138, 0x0138}, {0x013F, 0x0142}, {0x0144, 0x0144},
    {0x0148, 0x014B}, {0x014D, 0x014D}, {0x0152, 0x0153}, {0x0166, 0x0167}, {0x016B, 0x016B},
    {0x01CE, 0x01CE}, {0x01D0, 0x01D0}, {0x01D2, 0x01D2}, {0x01D4, 0x01D4}, {0x01D6, 0x01D6},
    {0x01D8, 0x01D8}, {0x01DA, 0x01DA}, {0x01DC, 0x01DC}, {0x0251, 0x0251}, {0x0261, 0x0261},
    {0x02C4, 0x02C4}, {0x02C7, 0x02C7}, {0x02C9, 0x02CB}, {0x02CD, 0x02CD}, {0x02D0, 0x02D0},
    {0x02D8, 0x02DB}, {0x02DD, 0x02DD}, {0x02DF, 0x02DF}, {0x0391, 0x03A1}, {0x03A3, 0x03A9},
    {0x03B1, 0x03C1}, {0x03C3, 0x03C9}, {0x0401, 0x0401}, {0x0410, 0x044F}, {0x0451, 0x0451},
    {0x2010, 0x2010}, {0x2013, 0x2016}, {0x2018, 0x2019}, {0x201C, 0x201D}, {0x2020, 0x2022},
    {0x2024, 0x2027}, {0x2030, 0x2030}, {0x2032, 0x2033}, {0x2035, 0x2035}, {0x203B, 0x203B},
    {0x203E, 0x203E}, {0x2074, 0x2074}, {0x207F, 0x207F}, {0x2081, 0x2084}, {0x20AC, 0x20AC},
    {0x2103, 0x2103}, {0x2105, 0x2105}, {0x2109, 0x2109}, {0x2113, 0x2113}, {0x2116, 0x2116},
    {0x2121, 0x2122}, {0x2126, 0x2126}, {0x212B, 0x212B}, {0x2153, 0x2154}, {0x215B, 0x215E},
    {0x2160, 0x216B}, {0x2170, 0x2179}, {0x2189, 0x2189}, {0x2190, 0x2199}, {0x21B8, 0x21B9},
    {0x21D2, 0x21D2}, {0x21D4, 0x21D4}, {0x21E7, 0x21E7}, {0x2460, 0x24E9}, {0x24EB, 0x254B},
    {0x2550, 0x2573}, {0x2580, 0x258F}, {0x2592, 0x2595}, {0x25A0, 0x25A1}, {0x25A3, 0x25A9},
    {0x25B2, 0x25B3}, {0x25B6, 0x25B7}, {0x25BC, 0x25BD}, {0x25C0, 0x25C1}, {0x25C6, 0x25C8},
    {0x25CB, 0x25CB}, {0x25CE, 0x25D1}, {0x25E2, 0x25E5}, {0x25EF, 0x25EF}, {0x2605, 0x2606},
    {0x2609, 0x2609}, {0x260E, 0x260F}, {0x261C, 0x261C}, {0x261E, 0x261E}, {0x2640, 0x2640},
    {0x2642, 0x2642}, {0x2660, 0x2661}, {0x2663, 0x2665}, {0x2667, 0x266A}, {0x266C, 0x266D},
    {0x266F, 0x266F}, {0xE000, 0xF8FF}, {0xFFFD, 0xFFFD},
};

// The code point of one whole UTF-8 character, or -1 where the bytes are
// not exactly one (a lone or cut sequence, an overlong form, a surrogate).
long codice(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    if (s.empty()) return -1;
    if (b(0) < 0x80) return s.size() == 1 ? b(0) : -1;
    const InizioUtf8 inizio = inizio_utf8(b(0));
    // A byte that leads no character has a length of 0, which no bytes have.
    if (s.size() != static_cast<std::size_t>(inizio.lunghezza)) return -1;
    if (b(1) < inizio.minimo || b(1) > inizio.massimo) return -1;
    long cp = inizio.bit;
    for (std::size_t i = 1; i < s.size(); ++i) {
        if ((b(i) & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (b(i) & 0x3F);
    }
    return cp;
}

}  // namespace

int celle_carattere(std::string_view carattere, bool utf8, const Celle& celle) {
    if (!utf8) {
        if (carattere.size() != 1) return 0;
        const unsigned char c = static_cast<unsigned char>(carattere[0]);
        return (c >= 0x20 && c < 0x7F) || c >= 0xA0 ? 1 : 0;
    }
    const long cp = codice(carattere);
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return 0;  // none, or a control
    const char32_t c = static_cast<char32_t>(cp);
    if (in(senza_cella, c)) return 0;
    if (in(larghi, c)) return 2;
    if (in(ambigui, c)) return c >= 0x2500 && c <= 0x259F ? celle.riquadro : celle.lettere;
    return 1;
}

// ===========================================================================
// The line
// ===========================================================================

namespace {

constexpr char esc = 0x1B;

// The keys that move and edit, in the forms terminals send them.
bool uno_di(std::string_view tasto, std::initializer_list<std::string_view> forme) {
    return std::find(forme.begin(), forme.end(), tasto) != forme.end();
}

const std::initializer_list<std::string_view> sinistra = {"\x1b[D", "\x1bOD", "\x02"};
const std::initializer_list<std::string_view> destra = {"\x1b[C", "\x1bOC", "\x06"};
const std::initializer_list<std::string_view> inizio = {"\x1b[H", "\x1bOH", "\x1b[1~", "\x1b[7~", "\x01"};
const std::initializer_list<std::string_view> fine_riga = {"\x1b[F", "\x1bOF", "\x1b[4~", "\x1b[8~", "\x05"};
const std::initializer_list<std::string_view> cancella_sotto = {"\x1b[3~", "\x04"};

constexpr char ctrl_k = 0x0B;
constexpr char ctrl_l = 0x0C;
constexpr char ctrl_d = 0x04;
constexpr char backspace = 0x08;
constexpr char del = 0x7F;

bool blank(const std::string& c) { return c == " "; }

}  // namespace

Riga::Riga(std::function<int(std::string_view)> celle, Caratteri caratteri, int colonne, bool eco,
           std::string_view a_capo)
    : celle_(std::move(celle)), caratteri_(caratteri), colonne_(std::max(colonne, 0)), eco_(eco), a_capo_(a_capo) {}

std::string Riga::testo() const {
    std::string t;
    for (const std::string& c : caratteri_riga_) t += c;
    return t;
}

std::size_t Riga::cursore() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < cursore_; ++i) n += caratteri_riga_[i].size();
    return n;
}

std::string Riga::prendi_disegno() {
    std::string d;
    d.swap(disegno_);
    return d;
}

// Where character k begins on the screen, from the line's first row: a
// character that does not fit in what is left of a row goes to the next,
// as the terminal puts it. For k past the last, where the cursor is after
// it, which may be just past the last column.
Riga::Posto Riga::posto(std::size_t k) const {
    const int larghezza = larghezza_riga();
    Posto p;
    for (std::size_t i = 0; i < caratteri_riga_.size(); ++i) {
        const int l = larghezze_[i];
        if (p.colonna + l > larghezza && p.colonna > 0) {
            ++p.fila;
            p.colonna = 0;
        }
        if (i == k) return p;
        p.colonna += l;
    }
    return p;
}

// Where the cursor goes after the last character: the start of the next
// row where the line fills its last row.
Riga::Posto Riga::dopo_la_fine() const {
    Posto p = fine_;
    if (p.colonna >= larghezza_riga()) {
        ++p.fila;
        p.colonna = 0;
    }
    return p;
}

// The cells of a row: without end where the window's width is unknown.
int Riga::larghezza_riga() const { return colonne_ > 0 ? colonne_ : INT_MAX; }

void Riga::su(int righe) {
    if (righe > 0) disegno_ += "\x1b[" + std::to_string(righe) + "A";
}

// The whole line drawn again from its first row, then the cursor put where
// it is in the line. After the text the terminal's cursor is at its end,
// waiting at the last column where a row is full; from there it goes up
// to the cursor's row, or down to the next where the cursor is at the end
// and that is the start of the next row.
void Riga::disegna() {
    if (!eco_) return;
    su(y_);
    disegno_ += "\r\x1b[J";
    for (const std::string& c : caratteri_riga_) disegno_ += c;
    y_ = fine_.fila;
    metti_cursore(cursore_);
}

// The cursor, at the end of the line just drawn, to character k.
void Riga::metti_cursore(std::size_t k) {
    const bool in_fondo = k == caratteri_riga_.size();
    const Posto p = in_fondo ? dopo_la_fine() : posto(k);
    if (p.fila > y_) {
        disegno_ += a_capo_;
        y_ = p.fila;
        return;
    }
    if (in_fondo) return;
    su(y_ - p.fila);
    y_ = p.fila;
    disegno_ += "\r";
    if (p.colonna > 0) disegno_ += "\x1b[" + std::to_string(p.colonna) + "C";
}

void Riga::inserisci(std::string_view carattere, int celle) {
    if (byte_ + carattere.size() > massimo) return;
    const bool in_fondo = cursore_ == caratteri_riga_.size();
    const Posto prima = dopo_la_fine();
    caratteri_riga_.insert(caratteri_riga_.begin() + static_cast<long>(cursore_), std::string(carattere));
    larghezze_.insert(larghezze_.begin() + static_cast<long>(cursore_), celle);
    ++cursore_;
    byte_ += carattere.size();
    // Typed at the end of the line, where it fits in the row: only the
    // character itself is written, so that a pasted line costs its length.
    const bool sta = prima.colonna + celle <= larghezza_riga();
    if (in_fondo && sta) {
        fine_ = {prima.fila, prima.colonna + celle};
    } else {
        fine_ = posto(caratteri_riga_.size());
    }
    if (eco_ && in_fondo && sta) {
        disegno_ += carattere;
        metti_cursore(cursore_);
        return;
    }
    disegna();
}

void Riga::togli(std::size_t da, std::size_t a) {
    if (da >= a) return;
    for (std::size_t i = da; i < a; ++i) byte_ -= caratteri_riga_[i].size();
    caratteri_riga_.erase(caratteri_riga_.begin() + static_cast<long>(da), caratteri_riga_.begin() + static_cast<long>(a));
    larghezze_.erase(larghezze_.begin() + static_cast<long>(da), larghezze_.begin() + static_cast<long>(a));
    cursore_ = da;
    fine_ = posto(caratteri_riga_.size());
    disegna();
}

// The cursor to the start of the row below the line, the cursor in the
// line put at its end.
void Riga::sotto() {
    if (cursore_ != caratteri_riga_.size()) {
        cursore_ = caratteri_riga_.size();
        disegna();
    }
    // Past a full last row the cursor is at the start of the next
    // already, as after the terminal's own echo of the line end.
    const Posto p = dopo_la_fine();
    if (p.colonna > 0 || p.fila == 0) disegno_ += a_capo_;
}

Chiusura Riga::chiudi(Chiusura c) {
    if (eco_ && c == Chiusura::invio) sotto();
    if (c == Chiusura::invio) inviata_ = testo();
    caratteri_riga_.clear();
    larghezze_.clear();
    cursore_ = 0;
    byte_ = 0;
    fine_ = {};
    y_ = 0;
    return c;
}

Chiusura Riga::premi(std::string_view tasto) {
    if (tasto == "\r" || tasto == "\n") return chiudi(Chiusura::invio);
    const std::size_t n = caratteri_riga_.size();
    const int c = tasto.size() == 1 ? static_cast<unsigned char>(tasto[0]) : -2;
    if ((c == caratteri_.fine || c == ctrl_d) && n == 0) return chiudi(Chiusura::fine);
    // The terminal's own characters first: they may be set to any key.
    if (c == caratteri_.cancella || c == del || c == backspace) {
        if (cursore_ > 0) togli(cursore_ - 1, cursore_);
    } else if (c == caratteri_.uccidi) {
        togli(0, cursore_);
    } else if (c == caratteri_.parola) {
        std::size_t da = cursore_;
        while (da > 0 && blank(caratteri_riga_[da - 1])) --da;
        while (da > 0 && !blank(caratteri_riga_[da - 1])) --da;
        togli(da, cursore_);
    } else if (uno_di(tasto, sinistra)) {
        if (cursore_ > 0) --cursore_, disegna();
    } else if (uno_di(tasto, destra)) {
        if (cursore_ < n) ++cursore_, disegna();
    } else if (uno_di(tasto, inizio)) {
        if (cursore_ > 0) cursore_ = 0, disegna();
    } else if (uno_di(tasto, fine_riga)) {
        if (cursore_ < n) cursore_ = n, disegna();
    } else if (uno_di(tasto, cancella_sotto)) {
        if (cursore_ < n) togli(cursore_, cursore_ + 1);
    } else if (c == ctrl_k) {
        togli(cursore_, n);
    } else if (c == ctrl_l) {
        disegna();
    } else if (tasto.empty() || tasto[0] != esc) {
        const int celle = celle_(tasto);
        if (celle > 0) inserisci(tasto, celle);
    }
    return Chiusura::aperta;
}

void Riga::ridimensiona(int colonne) {
    colonne = std::max(colonne, 0);
    if (colonne == colonne_) return;
    colonne_ = colonne;
    fine_ = posto(caratteri_riga_.size());
    disegna();
}

void Riga::lascia() {
    if (!eco_) return;
    const std::size_t c = cursore_;
    sotto();
    cursore_ = c;
    y_ = 0;
}

void Riga::riprendi() {
    y_ = 0;
    disegna();
}

}  // namespace console
