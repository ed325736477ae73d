// The reply reader's throughput on large buffers of replies, from memory, so
// that only the reader is measured: short replies as a player types them,
// replies with a thousand digits, and replies with signs and white space
// around them; the standard extractor on the short replies gives the scale.
#include <cstddef>
#include <cstdint>
#include <istream>
#include <streambuf>
#include <string>

#include <benchmark/benchmark.h>

#include "console/risposta.h"

namespace {

// Reads from a string in place, so a new pass costs nothing to set up.
class Memoria : public std::streambuf {
public:
    explicit Memoria(const std::string& s) {
        char* p = const_cast<char*>(s.data());
        setg(p, p, p + s.size());
    }
};

std::string ripetuta(const std::string& risposta, std::size_t volte) {
    std::string s;
    s.reserve(risposta.size() * volte);
    for (std::size_t i = 0; i < volte; ++i) s += risposta;
    return s;
}

// Reads every reply of `risposta` written `n` times; the reads must all
// succeed but the last.
void leggi_tutto(benchmark::State& state, const std::string& risposta, std::size_t n) {
    const std::string testo = ripetuta(risposta, n);
    for (auto _ : state) {
        Memoria buffer(testo);
        std::istream in(&buffer);
        int slot = 0;
        std::size_t lette = 0;
        for (;;) {
            console::leggi_risposta(in, slot);
            if (in.fail()) break;
            ++lette;
        }
        benchmark::DoNotOptimize(slot);
        if (lette != n) state.SkipWithError("wrong number of replies read");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * testo.size()));
    state.counters["risposte/s"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}

// For scale: the standard extractor on the same short replies.
void brevi_estrattore(benchmark::State& state) {
    constexpr std::size_t n = 1 << 20;
    static const std::string testo = ripetuta("1\n", n);
    for (auto _ : state) {
        Memoria buffer(testo);
        std::istream in(&buffer);
        int slot = 0;
        std::size_t lette = 0;
        while (in >> slot) ++lette;
        benchmark::DoNotOptimize(slot);
        if (lette != n) state.SkipWithError("wrong number of replies read");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * testo.size()));
    state.counters["risposte/s"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// Each reply, and how many times it is written.
BENCHMARK_CAPTURE(leggi_tutto, brevi, "1\n", 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(leggi_tutto, crlf, "2\r\n", 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(leggi_tutto, mille_cifre, std::string(1000, '7') + "\n", 1 << 12)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(leggi_tutto, segni, "  -\n\t 3 \n", 1 << 18)->Unit(benchmark::kMillisecond);
BENCHMARK(brevi_estrattore)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
