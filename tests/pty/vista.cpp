// The screen model.
#include "tests/pty/vista.h"

namespace pty {

Vista::Vista(int colonne, int righe, bool utf8) : colonne_(colonne), righe_(righe), utf8_(utf8) {
    for (int i = 0; i < righe; ++i) nuova_riga();
}

void Vista::scrivi(const std::string& byte) {
    for (size_t i = 0; i < byte.size();) {
        unsigned char c = static_cast<unsigned char>(byte[i]);
        if (c == '\r' || c == '\n') {
            if (c == '\r') x_ = 0;
            else scendi();
            a_capo_ = false;
            ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            ++i;
            continue;
        }
        size_t n = 1;
        if (utf8_ && c >= 0xC0) n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        while (n > 1 && i + n > byte.size()) --n;
        if (a_capo_) {
            continuata_[y_] = true;
            x_ = 0;
            scendi();
            a_capo_ = false;
        }
        celle_[y_][static_cast<size_t>(x_)] = byte.substr(i, n);
        i += n;
        if (x_ == colonne_ - 1) a_capo_ = true;
        else ++x_;
    }
}

void Vista::ridimensiona(int colonne, int righe) {
    for (auto& riga : celle_) riga.resize(static_cast<size_t>(colonne));
    colonne_ = colonne;
    righe_ = righe;
    if (x_ >= colonne) x_ = colonne - 1;
    while (celle_.size() < static_cast<size_t>(righe)) nuova_riga();
}

std::vector<std::string> Vista::storia() const {
    std::vector<std::string> t;
    for (const auto& celle : celle_) {
        std::string riga;
        for (const auto& cella : celle) riga += cella.empty() ? " " : cella;
        t.push_back(riga.substr(0, riga.find_last_not_of(' ') + 1));
    }
    return t;
}

std::vector<std::string> Vista::schermo() const {
    std::vector<std::string> t = storia();
    return std::vector<std::string>(t.end() - righe_, t.end());
}

size_t Vista::continuate() const {
    size_t n = 0;
    for (bool c : continuata_) n += c;
    return n;
}

void Vista::nuova_riga() {
    celle_.emplace_back(static_cast<size_t>(colonne_));
    continuata_.push_back(false);
}

void Vista::scendi() {
    if (++y_ == celle_.size()) nuova_riga();
}

std::vector<std::string> schermo(const std::string& byte, int colonne, int righe, bool utf8) {
    Vista v(colonne, righe, utf8);
    v.scrivi(byte);
    return v.schermo();
}

}  // namespace pty
