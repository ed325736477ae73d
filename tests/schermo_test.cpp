// The Windows console's measure of the cells, on a fake console: the cursor
// read before and after writing ║ and à, and the cells and the cursor put
// back.
#include <string>

#include <gtest/gtest.h>

#include "console/schermo.h"

namespace {

using console::Celle;

// A console's screen buffer of one row, whose characters take the cells it
// is told: its cells, its cursor, and what the measure left of them.
class Console : public console::Schermo {
public:
    Console(int larghezza, int x, int celle_ambigue) : riga_(static_cast<size_t>(larghezza), u'.'), x_(x),
                                                       ambigue_(celle_ambigue) {}

    bool cursore(int& x, int& y, int& larghezza) override {
        x = x_;
        y = y_;
        larghezza = static_cast<int>(riga_.size());
        return true;
    }

    bool scrivi(std::u16string_view testo) override {
        for (char16_t c : testo) {
            const int n = c == u'\u2551' || c == u'\u00e0' ? ambigue_ : 1;
            if (x_ + n > static_cast<int>(riga_.size())) {
                ++y_;  // the next row, which this console does not keep
                x_ = 0;
            }
            for (int k = 0; k < n && y_ == 0; ++k) riga_[static_cast<size_t>(x_ + k)] = c;
            x_ += n;
        }
        return true;
    }

    bool salva(int x, int y, int n) override {
        salvate_ = riga_.substr(static_cast<size_t>(x), static_cast<size_t>(n));
        sx_ = x;
        sy_ = y;
        return legge_;
    }

    bool ripristina() override {
        riga_.replace(static_cast<size_t>(sx_), salvate_.size(), salvate_);
        x_ = sx_;
        y_ = sy_;
        return rimette_;
    }

    bool legge_ = true;    // says it read the cells
    bool rimette_ = true;  // says it put the cells back

    std::u16string riga_;
    int x_, y_ = 0;

private:
    int ambigue_;
    std::u16string salvate_;
    int sx_ = 0, sy_ = 0;
};

TEST(Schermo, CellsReadOffTheConsole) {
    struct {
        const char* nome;
        int larghezza, x, ambigue;
        bool imparate;
        int celle;
    } casi[] = {
        {"one cell each", 80, 0, 1, true, 1},
        {"two cells each", 80, 0, 2, true, 2},
        {"two cells, further along the row", 80, 10, 2, true, 2},
        {"room for four cells", 20, 16, 2, true, 2},
        {"no room for four cells", 20, 17, 1, false, 0},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        Console con(c.larghezza, c.x, c.ambigue);
        const std::u16string prima = con.riga_;
        Celle celle{7, 7};
        EXPECT_EQ(console::misura_schermo(con, celle), c.imparate);
        EXPECT_EQ(celle.riquadro, c.imparate ? c.celle : 7);
        EXPECT_EQ(celle.lettere, c.imparate ? c.celle : 7);
        EXPECT_EQ(con.riga_, prima) << "the cells were not put back";
        EXPECT_EQ(con.x_, c.x) << "the cursor was not put back";
        EXPECT_EQ(con.y_, 0);
    }
    // A console that cannot read or put back its cells is not one to learn
    // from.
    for (bool legge : {false, true}) {
        SCOPED_TRACE(legge ? "cannot put back" : "cannot read");
        Console rotta(80, 0, 2);
        rotta.legge_ = legge;
        rotta.rimette_ = false;
        Celle celle{7, 7};
        EXPECT_FALSE(console::misura_schermo(rotta, celle));
        EXPECT_EQ(celle.riquadro, 7);
    }
}

}  // namespace
