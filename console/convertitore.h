// UTF-8 text passed on as UTF-16, as a console's wide-character output
// takes it.
#pragma once

#include <cstddef>
#include <functional>
#include <streambuf>

namespace console {

// Writes `n` UTF-16 code units; true when all of them were written.
using ScriviUtf16 = std::function<bool(const char16_t* testo, std::size_t n)>;

// A stream buffer that converts the UTF-8 written to it into UTF-16 and hands
// it to `scrivi`: each flush as one call, line ends included, and more calls
// only when more text than the buffer holds comes between two flushes. A
// character split by a flush is held until its last byte comes. Each byte
// that is not part of a well-formed UTF-8 character (a stray continuation
// byte, a lead byte without its continuation, an overlong form, a surrogate,
// a code point past U+10FFFF) becomes U+FFFD, one for each maximal broken
// piece, and the text after it goes on. A character still incomplete when
// the buffer is destroyed becomes U+FFFD too.
class Convertitore : public std::streambuf {
public:
    explicit Convertitore(ScriviUtf16 scrivi);
    ~Convertitore() override;
    Convertitore(const Convertitore&) = delete;
    Convertitore& operator=(const Convertitore&) = delete;

    static constexpr std::size_t capienza = 4096;  // bytes held between two passes

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    // Converts the bytes held and writes them. Unless `fine`, an incomplete
    // last character stays held, at the start of the buffer.
    bool converti(bool fine);

    ScriviUtf16 scrivi_;
    char byte_[capienza];
    // A byte makes at most one code unit: one to three bytes one unit, four
    // bytes two units, a broken byte one U+FFFD.
    char16_t testo_[capienza];
};

}  // namespace console
