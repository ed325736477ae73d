// A plain model of the reply reader for the fuzz targets: the same rules
// written as a walk over the bytes by index, so that the real reader, which
// works on a stream buffer, can be held against it read by read.
#pragma once

#include <climits>
#include <cstddef>
#include <string>

// Skips the six white-space bytes, takes one optional sign, skips white space
// again, then takes decimal digits, whose value is held to the int range.
// `pos` is the index of the first byte not yet taken.
struct Modello {
    const std::string& testo;
    std::size_t pos = 0;
    bool fallito = false;
    bool fine = false;  // the end of input was met

    bool bianco() const {
        if (pos >= testo.size()) return false;
        switch (testo[pos]) {
            case ' ': case '\t': case '\n': case '\v': case '\f': case '\r':
                return true;
            default:
                return false;
        }
    }
    bool numero() const { return pos < testo.size() && testo[pos] >= '0' && testo[pos] <= '9'; }

    // Returns true and sets `valore` on success; leaves it alone on failure.
    bool leggi(int& valore) {
        if (fallito || fine) {
            fallito = true;
            return false;
        }
        while (bianco()) ++pos;
        bool meno = false;
        if (pos < testo.size() && (testo[pos] == '+' || testo[pos] == '-')) {
            meno = testo[pos] == '-';
            ++pos;
            while (bianco()) ++pos;
        }
        if (!numero()) {
            fallito = true;
            fine = pos == testo.size();
            return false;
        }
        // The value is kept exactly while it stays under four thousand
        // million, past both ends of the int range; after that the digits
        // are only taken.
        unsigned long long m = 0;
        bool oltre = false;
        while (numero()) {
            if (!oltre) {
                m = m * 10 + static_cast<unsigned>(testo[pos] - '0');
                if (m > 4000000000ULL) oltre = true;
            }
            ++pos;
        }
        fine = pos == testo.size();
        if (meno) {
            valore = oltre || m >= 2147483648ULL ? INT_MIN : -static_cast<int>(m);
        } else {
            valore = oltre || m >= 2147483647ULL ? INT_MAX : static_cast<int>(m);
        }
        return true;
    }
};
