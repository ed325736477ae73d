// A terminal's input as a timetable of arrivals, for the tests of what reads
// keys and reports without a terminal: each byte comes at its time, on a
// clock of the test's own that moves only as bytes are waited for; a stop
// asked for (Ctrl-Z) comes at its time too.
#pragma once

#include <string>
#include <vector>

#include "console/tasto.h"

namespace aiuti {

struct Arrivo {
    unsigned char byte;
    int dopo_ms;           // after the arrival before it (the first: after the clock's start)
    bool fermata = false;  // a stop asked for, not a byte
};

// A stop asked for `dopo_ms` after the arrival before it.
inline std::vector<Arrivo> fermata(int dopo_ms = 0) { return {{0, dopo_ms, true}}; }

// The bytes of `s` all at once, the first `primo` ms after the one before.
inline std::vector<Arrivo> subito(const std::string& s, int primo = 0) {
    std::vector<Arrivo> v;
    for (char c : s) v.push_back({static_cast<unsigned char>(c), v.empty() ? primo : 0});
    return v;
}

// The arrivals of `a`, then those of `b`.
inline std::vector<Arrivo> poi(std::vector<Arrivo> a, const std::vector<Arrivo>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The clock of the timetable last made, in ms from its start; adesso reads
// it for code that asks the time.
inline long long ora = 0;
inline long long adesso() { return ora; }

// The arrivals as a source of bytes. A wait of `ms` (negative: without end)
// gives the next byte if it comes within it, moving the clock to its
// arrival, or sorgente_fermata for a stop; otherwise the clock moves by the
// whole wait. The waits asked for are noted.
class Orario : public console::Sorgente {
public:
    explicit Orario(const std::vector<Arrivo>& arrivi) {
        ora = 0;
        long long t = 0;
        for (const Arrivo& a : arrivi) {
            t += a.dopo_ms;
            byte_.push_back(a.fermata ? fermata_ : a.byte);
            quando_.push_back(t);
        }
    }

    int byte(int ms) override {
        attese_.push_back(ms);
        if (letti_ == byte_.size() || (ms >= 0 && quando_[letti_] > ora + ms)) {
            if (ms < 0) return console::sorgente_chiusa;  // nothing more will come
            ora += ms;
            return console::nessun_byte;
        }
        if (quando_[letti_] > ora) ora = quando_[letti_];
        const int c = byte_[letti_++];
        return c == fermata_ ? console::sorgente_fermata : c;
    }

    // The bytes not taken, the stops among them left out.
    std::string resto() const {
        std::string t;
        for (size_t i = letti_; i < byte_.size(); ++i) {
            if (byte_[i] != fermata_) t += static_cast<char>(byte_[i]);
        }
        return t;
    }
    const std::vector<int>& attese() const { return attese_; }

private:
    static constexpr int fermata_ = -1;  // a stop among the bytes
    std::vector<int> byte_;
    std::vector<long long> quando_;
    size_t letti_ = 0;
    std::vector<int> attese_;
};

}  // namespace aiuti
