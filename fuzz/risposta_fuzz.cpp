// The reply reader on arbitrary bytes. The bytes are read reply after reply
// until the stream fails, once from a string stream that holds them all and
// once from a buffer that hands them over one at a time; every read is held
// against a plain model of the reader, for the value, the bytes taken and the
// stream state. A further read on the failed stream must change nothing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "console/risposta.h"
#include "fuzz/modello.h"

namespace {

[[noreturn]] void guasto(const char* cosa, std::size_t lettura) {
    std::fprintf(stderr, "risposta_fuzz: read %zu: %s\n", lettura, cosa);
    std::abort();
}

#define VERIFICA(condizione, lettura) \
    do {                              \
        if (!(condizione)) guasto(#condizione, lettura); \
    } while (0)

// ===========================================================================
// The streams
// ===========================================================================

// Hands the bytes over one at a time, so that every byte the reader looks at
// comes from a fresh underflow. Its position is the count of bytes taken.
class Goccia : public std::streambuf {
public:
    explicit Goccia(const std::string& testo) : testo_(testo) {}
    std::size_t posizione() const { return dati_ ? static_cast<std::size_t>(gptr() - dati_) : 0; }

protected:
    int_type underflow() override {
        if (!dati_) {
            dati_ = const_cast<char*>(testo_.data());
            setg(dati_, dati_, dati_);
        }
        if (gptr() == dati_ + testo_.size()) return traits_type::eof();
        setg(dati_, gptr(), gptr() + 1);
        return traits_type::to_int_type(*gptr());
    }

private:
    const std::string& testo_;
    char* dati_ = nullptr;
};

// Counts the flushes asked of the stream it sits under.
class Scarico : public std::streambuf {
public:
    int svuotamenti = 0;

protected:
    int sync() override {
        ++svuotamenti;
        return 0;
    }
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
};

// ===========================================================================
// The check
// ===========================================================================

template <typename Posizione>
void prova(const std::string& testo, std::istream& in, Posizione posizione) {
    Scarico scarico;
    std::ostream legato(&scarico);
    in.tie(&legato);

    Modello modello{testo};
    int slot = 0x5EED;  // any value: a failed read must leave it as it is
    std::size_t letture = 0;
    for (;;) {
        ++letture;
        // Every successful read takes at least one digit and the reads after
        // it need a non-digit between them, so input of n bytes gives at most
        // n successful reads and then one that fails.
        VERIFICA(letture <= testo.size() + 1, letture);

        const int prima = slot;
        const std::size_t da = posizione();
        const int svuotamenti = scarico.svuotamenti;
        const bool buono = in.good();
        console::leggi_risposta(in, slot);
        const std::size_t a = posizione();

        int atteso = prima;
        const bool riuscita = modello.leggi(atteso);
        VERIFICA(in.fail() == !riuscita, letture);
        VERIFICA(!in.bad(), letture);
        VERIFICA(in.eof() == modello.fine, letture);
        VERIFICA(slot == atteso, letture);
        VERIFICA(a == modello.pos, letture);
        // The tied stream is flushed once by a read that goes to the input,
        // and not at all by one that fails at once.
        VERIFICA(scarico.svuotamenti == svuotamenti + (buono ? 1 : 0), letture);

        // Never half-read: what stays unread starts at a non-digit.
        VERIFICA(a == testo.size() || testo[a] < '0' || testo[a] > '9', letture);
        VERIFICA(a >= da, letture);
        if (riuscita) {
            VERIFICA(a > da && testo[a - 1] >= '0' && testo[a - 1] <= '9', letture);
        } else {
            break;
        }
    }

    // On a failed stream a read takes nothing, flushes nothing and leaves the
    // slot alone.
    ++letture;
    VERIFICA(letture <= testo.size() + 2, letture);
    const int prima = slot;
    const std::size_t da = posizione();
    const int svuotamenti = scarico.svuotamenti;
    console::leggi_risposta(in, slot);
    VERIFICA(in.fail(), letture);
    VERIFICA(slot == prima, letture);
    VERIFICA(posizione() == da, letture);
    VERIFICA(scarico.svuotamenti == svuotamenti, letture);
    in.tie(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t quanti) {
    const std::string testo(reinterpret_cast<const char*>(dati), quanti);

    std::istringstream intero(testo);
    prova(testo, intero, [&intero]() {
        return static_cast<std::size_t>(intero.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in));
    });

    Goccia goccia(testo);
    std::istream goccia_in(&goccia);
    prova(testo, goccia_in, [&goccia]() { return goccia.posizione(); });
    return 0;
}
