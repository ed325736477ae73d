// The reply reader against a table of inputs: each case lists what the
// successive reads give, and what is left unread afterwards.
#include <climits>
#include <istream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/risposta.h"

namespace {

// No row of the table expects 7, so a read that reports success without storing a number is caught
// too.
constexpr int iniziale = 7;  // slot value before each read, kept on failure

struct Caso {
    const char* nome;
    std::string ingresso;
    // One entry per call, all on the same stream with no clear in between. After a nullopt only
    // further nullopt entries can hold, since the failed state persists.
    std::vector<std::optional<int>> letture;  // nullopt: the read fails
    std::string resto;                        // what stays unread at the end
};

// Must stay above casi: namespace-scope objects in one source file are initialized in order, and
// casi concatenates this string while it is being built.
const std::string mille_cifre(1000, '9');

// A sign is consumed even when the read then fails: "++2" loses its first plus and leaves "+2",
// and "- x" leaves just "x". Blanks and line ends may separate sign and digits, so "-\n1" gives
// -1. The row with a NUL passes its length of 3, because a plain literal would end at the NUL.
const std::vector<Caso> casi = {
    {"blank lines before the digit", "\n\n   2\n", {2}, "\n"},
    {"every kind of white space", "\t\v\f\r 1", {1}, ""},
    {"two replies on one line", "1 3\n", {1, 3}, "\n"},
    {"CR LF line ends", "1\r\n2\r\n", {1, 2}, "\r\n"},
    {"digit then letter", "2x\n", {2, std::nullopt}, "x\n"},
    {"plus, blank, digit", "+ 2\n", {2}, "\n"},
    {"minus on one line, digit on the next", "-\n1\n", {-1}, "\n"},
    {"two signs", "++2\n", {std::nullopt}, "+2\n"},
    {"sign alone at end of input", "-", {std::nullopt}, ""},
    {"sign followed by a letter", "- x", {std::nullopt}, "x"},
    {"leading zero is not octal", "03\n", {3}, "\n"},
    {"leading zero is not a hex prefix", "0x2\n", {0, std::nullopt}, "x2\n"},
    {"minus zero", "-0\n", {0}, "\n"},
    {"last byte of input", "2", {2, std::nullopt}, ""},
    {"letters", "abc\n2\n", {std::nullopt, std::nullopt}, "abc\n2\n"},
    {"empty input", "", {std::nullopt}, ""},
    {"only white space", " \n\t\n", {std::nullopt}, ""},
    {"NUL byte", std::string("\0 1", 3), {std::nullopt}, std::string("\0 1", 3)},
    {"byte above 0x7F", "\xB2\n", {std::nullopt}, "\xB2\n"},
    // Values beyond an int saturate instead of wrapping into a valid option.
    {"2^32 + 2", "4294967298\n", {INT_MAX}, "\n"},
    {"2^31", "2147483648\n", {INT_MAX}, "\n"},
    {"INT_MAX", "2147483647\n", {INT_MAX}, "\n"},
    {"-2^31", "-2147483648\n", {INT_MIN}, "\n"},
    {"-2^31 - 1", "-2147483649\n", {INT_MIN}, "\n"},
    {"2^64 + 1", "18446744073709551617\n", {INT_MAX}, "\n"},
    {"a thousand digits are all taken", mille_cifre + " 2\n", {INT_MAX, 2}, "\n"},
    {"a thousand digits after a minus", "-" + mille_cifre + "\n", {INT_MIN}, "\n"},
};

// Takes the rest straight from the stream buffer, so white space is kept. It resets the error
// flags and drains the stream, so checks on the state must come before the call.
std::string resto(std::istream& in) {
    in.clear();
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Risposta, Tabella) {
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        std::istringstream in(c.ingresso);
        bool fallita = false;
        for (const std::optional<int>& attesa : c.letture) {
            // A fresh slot for each read, so a number left by the previous one cannot pass for
            // this one's result.
            int slot = iniziale;
            console::leggi_risposta(in, slot);
            if (attesa) {
                EXPECT_FALSE(in.fail());
                EXPECT_EQ(slot, *attesa);
            } else {
                EXPECT_TRUE(in.fail());
                EXPECT_EQ(slot, iniziale);
                fallita = true;
            }
        }
        EXPECT_EQ(in.fail(), fallita);
        EXPECT_EQ(resto(in), c.resto);
    }
}

// Failure alone does not tell the two cases apart: blanks are skipped up to the end and set eof,
// while a letter stops the read with input still waiting.
TEST(Risposta, EndOfInputSetsEofWithTheFailure) {
    std::istringstream vuota("  \n");
    int slot = iniziale;
    console::leggi_risposta(vuota, slot);
    EXPECT_TRUE(vuota.fail());
    EXPECT_TRUE(vuota.eof());

    std::istringstream lettere("x");
    console::leggi_risposta(lettere, slot);
    EXPECT_TRUE(lettere.fail());
    EXPECT_FALSE(lettere.eof());
}

// A stream buffer that counts how often it is flushed.
struct Contatore : std::stringbuf {
    int flush = 0;
    // Flushing an ostream ends up here through its buffer. Returning 0 reports success; -1 would
    // set badbit on the stream.
    int sync() override {
        ++flush;
        return 0;
    }
};

TEST(Risposta, FlushesTheTiedStreamUnlessAlreadyFailed) {
    Contatore buf;
    std::ostream out(&buf);
    std::istringstream in("2 x 3");
    in.tie(&out);
    int slot = iniziale;

    console::leggi_risposta(in, slot);
    EXPECT_EQ(buf.flush, 1);
    console::leggi_risposta(in, slot);  // fails on the x
    EXPECT_EQ(buf.flush, 2);
    console::leggi_risposta(in, slot);  // already failed: no flush, nothing read
    EXPECT_EQ(buf.flush, 2);
    // Still the 2 of the first read: neither failed read wrote to the slot.
    EXPECT_EQ(slot, 2);
    EXPECT_EQ(resto(in), "x 3");
}

}  // namespace
