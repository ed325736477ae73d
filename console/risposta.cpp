// The reply reader: one decimal integer from a stream, read by hand so that
// white space may follow a sign, a leading 0 never means octal or hex, and a
// reply never fails because of its size.
#include <climits>
#include <istream>
#include <ostream>

#include "console/risposta.h"

namespace console {

namespace {

using traits = std::istream::traits_type;

bool spazio(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool cifra(int c) { return c >= '0' && c <= '9'; }

// Next byte without taking it, or eof.
int guarda(std::streambuf* sb) {
    int c = sb->sgetc();
    return traits::eq_int_type(c, traits::eof()) ? c : traits::to_char_type(c) & 0xFF;
}

// Takes white space up to the first other byte or the end of input.
int salta_spazi(std::streambuf* sb) {
    int c = guarda(sb);
    while (c != traits::eof() && spazio(c)) {
        sb->sbumpc();
        c = guarda(sb);
    }
    return c;
}

}  // namespace

void leggi_risposta(std::istream& in, int& slot) {
    if (!in.good()) {
        in.setstate(std::ios::failbit);
        return;
    }
    if (in.tie()) in.tie()->flush();
    std::streambuf* sb = in.rdbuf();
    if (!sb) {
        in.setstate(std::ios::badbit);
        return;
    }

    int c = salta_spazi(sb);
    bool negativo = false;
    if (c == '+' || c == '-') {
        negativo = c == '-';
        sb->sbumpc();
        c = salta_spazi(sb);
    }

    // The magnitude saturates just past INT_MAX, which is enough to tell
    // INT_MAX, INT_MIN and everything beyond them apart; all digits are
    // still taken, however many there are.
    constexpr long long limite = static_cast<long long>(INT_MAX) + 1;
    long long valore = 0;
    bool letta = false;
    while (c != traits::eof() && cifra(c)) {
        letta = true;
        if (valore < limite) valore = valore * 10 + (c - '0');
        if (valore > limite) valore = limite;
        sb->sbumpc();
        c = guarda(sb);
    }

    if (!letta) {
        in.setstate(c == traits::eof() ? std::ios::failbit | std::ios::eofbit
                                       : std::ios::failbit);
        return;
    }
    if (c == traits::eof()) in.setstate(std::ios::eofbit);
    if (negativo) {
        slot = static_cast<int>(-valore);  // -limite is INT_MIN
    } else {
        slot = valore >= limite ? INT_MAX : static_cast<int>(valore);
    }
}

}  // namespace console
