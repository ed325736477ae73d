// Helpers that tests of every kind, the fuzz targets and the Wine driver
// share: building strings, reading files, the reply scripts' table, the
// result box as the player should see it, and the texts of a box and of
// laid-out lines.
#pragma once

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace aiuti {

// `s` written `volte` times.
inline std::string ripeti(const std::string& s, int volte) {
    std::string t;
    for (int i = 0; i < volte; ++i) t += s;
    return t;
}

// The bytes of `s` other than blanks and line ends, in order: what laying
// lines out for a window, which breaks them at blanks, must keep as it was.
inline std::string sostanza(const std::string& s) {
    std::string t;
    for (char c : s) {
        if (c != ' ' && c != '\n') t += c;
    }
    return t;
}

// A file's bytes, or "" where it cannot be read.
inline std::string leggi_file(const std::string& nome) {
    std::ifstream f(nome, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// A reply script of tests/risposte, one reply a line, and what the table
// written for them by hand, punteggi.tsv, says it gives: the score and the
// number of question blocks shown. -1 where the table has no row for it.
struct Copione {
    std::vector<std::string> risposte;
    int punti = -1;
    int blocchi = -1;
};

// The script `nome` of the folder `cartella` and its row of the table. A
// row is the file's name, the score and the blocks, separated by tabs, with
// a description after them; lines starting with '#' are comments.
inline Copione copione(const std::string& cartella, const std::string& nome) {
    Copione c;
    std::ifstream f(cartella + "/" + nome, std::ios::binary);
    for (std::string riga; std::getline(f, riga);) c.risposte.push_back(riga);
    std::ifstream tabella(cartella + "/punteggi.tsv");
    for (std::string riga; std::getline(tabella, riga);) {
        if (riga.empty() || riga[0] == '#') continue;
        std::istringstream campi(riga);
        std::string file, punti, blocchi;
        if (!std::getline(campi, file, '\t') || file != nome) continue;
        if (!std::getline(campi, punti, '\t') || !std::getline(campi, blocchi, '\t')) continue;
        c.punti = std::stoi(punti);
        c.blocchi = std::stoi(blocchi);
    }
    return c;
}

// The texts inside a result box given as its rows, top border to bottom
// one, each side `lato` (the bytes of one side's character): the rows
// between blank rows are a group, each group's texts trimmed and joined with
// a blank, so that a word broken over two rows shows as two. Rows too short
// to hold both sides are skipped.
inline std::vector<std::string> testi_riquadro(const std::vector<std::string>& righe, const std::string& lato) {
    std::vector<std::string> gruppi;
    bool vuota_prima = true;
    for (size_t k = 1; k + 1 < righe.size(); ++k) {
        const std::string& riga = righe[k];
        if (riga.size() < 2 * lato.size()) continue;
        const std::string dentro = riga.substr(lato.size(), riga.size() - 2 * lato.size());
        size_t inizio = dentro.find_first_not_of(' ');
        if (inizio == std::string::npos) {
            vuota_prima = true;
            continue;
        }
        std::string t = dentro.substr(inizio, dentro.find_last_not_of(' ') + 1 - inizio);
        if (vuota_prima) gruppi.push_back(t);
        else gruppi.back() += " " + t;
        vuota_prima = false;
    }
    return gruppi;
}

// ===========================================================================
// The result box: its texts written out by hand, its rows made from them
// ===========================================================================

// The verdicts, the score's line and the forms of the nine characters are
// written here by hand; the rows of a box are made from them by the tests'
// own model of it (spezza, riquadro, riquadro_di), which shares no code
// with the program's result screen.

// The verdict of each band of scores, from its lowest score to its highest,
// as the player reads it, without the margin the box puts before it.
struct Fascia {
    int da, a;
    const char* verdetto;
};
inline const Fascia fasce[] = {
    {1, 19, "Che figura... proprio non ci siamo!"},
    {20, 39, "Se non le hai saltate tutte fai abbastanza pena!"},
    {40, 59, "Insomma... poteva andare meglio..."},
    {60, 79, "Non c'\u00e8 male, anche se potresti impegnarti di pi\u00f9!"},
    {80, 99, "Complimenti, hai fatto un buon punteggio!"},
    {100, 100, "WOW!!! HAI TOTALIZZATO IL MASSIMO! SEI UN GENIO COME MIRVEL!!!"},
};

// The verdict for `punti`, in UTF-8; "" for a score no band holds.
inline std::string verdetto(int punti) {
    for (const Fascia& f : fasce) {
        if (punti >= f.da && punti <= f.a) return f.verdetto;
    }
    return "";
}

// The score's line in the result box.
inline std::string riga_punteggio(int punti) {
    return "Hai totalizzato " + std::to_string(punti) + " punti su 100";
}

// The nine characters beyond ASCII as a test expects them: the bytes each
// is written as (UTF-8 sequences where `utf8`, single bytes otherwise), and
// the cells the box's six and the three letters take on the screen, one
// each, or two on a terminal that draws the characters of ambiguous East
// Asian width two cells wide.
struct Caratteri {
    bool utf8;
    std::string a, e, u;                // à è ù
    std::string orizzontale, verticale;  // ═ ║
    std::string alto_sinistra, alto_destra, basso_sinistra, basso_destra;  // ╔ ╗ ╚ ╝
    int celle_linee = 1;
    int celle_lettere = 1;
};

// The forms they take: code page 850's bytes, UTF-8, Latin-1 (which has the
// letters but no box lines, so these become one-column ASCII stand-ins), and
// the ASCII stand-ins of a terminal not known to show more. From the code
// pages' tables.
inline const Caratteri in_cp850 = {false, "\x85", "\x8A", "\x97", "\xCD", "\xBA", "\xC9", "\xBB", "\xC8", "\xBC"};
inline const Caratteri in_utf8 = {true,           "\u00e0", "\u00e8", "\u00f9", "\u2550",
                                  "\u2551",       "\u2554", "\u2557", "\u255a", "\u255d"};
inline const Caratteri in_latin1 = {false, "\xE0", "\xE8", "\xF9", "=", "|", "+", "+", "+", "+"};
inline const Caratteri in_ascii = {false, "a", "e", "u", "=", "|", "+", "+", "+", "+"};

// The same bytes on a window that draws the box's lines in `linee` cells and
// the letters in `lettere`.
inline Caratteri in_celle(Caratteri c, int linee, int lettere) {
    c.celle_linee = linee;
    c.celle_lettere = lettere;
    return c;
}

// One character of a text written in UTF-8: its bytes in the form `c`, and
// its cells. `i` moves past it.
inline std::string carattere_in(const std::string& testo, size_t& i, const Caratteri& c, int& celle) {
    const struct {
        const char* utf8;
        const std::string& byte;
        int celle;
    } nove[] = {
        {"\u00e0", c.a, c.celle_lettere},           {"\u00e8", c.e, c.celle_lettere},
        {"\u00f9", c.u, c.celle_lettere},           {"\u2550", c.orizzontale, c.celle_linee},
        {"\u2551", c.verticale, c.celle_linee},     {"\u2554", c.alto_sinistra, c.celle_linee},
        {"\u2557", c.alto_destra, c.celle_linee},   {"\u255a", c.basso_sinistra, c.celle_linee},
        {"\u255d", c.basso_destra, c.celle_linee},
    };
    for (const auto& n : nove) {
        const std::string utf8 = n.utf8;
        if (testo.compare(i, utf8.size(), utf8) == 0) {
            i += utf8.size();
            celle = n.celle;
            return n.byte;
        }
    }
    celle = 1;
    return std::string(1, testo[i++]);
}

// `testo`, written in UTF-8, with the nine in the form `c`.
inline std::string traduci(const std::string& testo, const Caratteri& c) {
    std::string t;
    int k;
    for (size_t i = 0; i < testo.size();) t += carattere_in(testo, i, c, k);
    return t;
}

// The cells `testo`, written in UTF-8, takes where the nine take those of `c`.
inline int celle(const std::string& testo, const Caratteri& c) {
    int n = 0;
    for (size_t i = 0; i < testo.size();) {
        int k;
        carattere_in(testo, i, c, k);
        n += k;
    }
    return n;
}

// The words of `testo` on rows of at most `misura` cells, each row holding
// as many as fit with a blank between them. No word of the box's texts is
// longer than a row of the narrowest box, 16 cells.
inline std::vector<std::string> spezza(const std::string& testo, int misura, const Caratteri& c) {
    std::vector<std::string> righe;
    std::istringstream parole(testo);
    for (std::string parola; parole >> parola;) {
        if (!righe.empty() && celle(righe.back(), c) + 1 + celle(parola, c) <= misura) righe.back() += " " + parola;
        else righe.push_back(parola);
    }
    return righe;
}

// The rows of a result box `larghezza` cells wide, top border to bottom one,
// in the form `c`. Its borders hold (larghezza - 2 corners' cells) / a
// line's cells lines, so where the lines take two cells an odd width leaves
// a cell out, and the box is as wide in cells as its borders. Between them:
// a blank row, the rows `testi` (written in UTF-8; "" a blank row), a blank
// row. A text row is the side, a blank of margin, the text, and blanks up to
// the other side, counted in cells.
inline std::vector<std::string> riquadro(int larghezza, const Caratteri& c, const std::vector<std::string>& testi) {
    const int linee = (larghezza - 2 * c.celle_linee) / c.celle_linee;
    const int interno = linee * c.celle_linee;
    const auto bordo = [&](const std::string& sinistra, const std::string& destra) {
        return sinistra + ripeti(c.orizzontale, linee) + destra;
    };
    const auto riga = [&](const std::string& testo) {
        const std::string dentro = testo.empty() ? "" : " " + testo;
        const int vuote = std::max(interno - celle(dentro, c), 0);
        return c.verticale + traduci(dentro, c) + std::string(static_cast<size_t>(vuote), ' ') + c.verticale;
    };
    std::vector<std::string> righe = {bordo(c.alto_sinistra, c.alto_destra), riga("")};
    for (const std::string& t : testi) righe.push_back(riga(t));
    righe.push_back(riga(""));
    righe.push_back(bordo(c.basso_sinistra, c.basso_destra));
    return righe;
}

// The result box of `punti` `larghezza` cells wide, in the form `c`: the
// score's line and the verdict of its band, each broken at blanks over rows
// with a blank of margin on either side.
inline std::vector<std::string> riquadro_di(int punti, int larghezza, const Caratteri& c) {
    const int misura = (larghezza - 2 * c.celle_linee) / c.celle_linee * c.celle_linee - 2;
    std::vector<std::string> testi = spezza(riga_punteggio(punti), misura, c);
    testi.push_back("");
    for (const std::string& r : spezza(verdetto(punti), misura, c)) testi.push_back(r);
    return riquadro(larghezza, c, testi);
}

}  // namespace aiuti
