// Helpers that tests of every kind and the fuzz targets share: building
// strings, reading files, the reply scripts' table, and the texts of a
// result box and of laid-out lines.
#pragma once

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

}  // namespace aiuti
