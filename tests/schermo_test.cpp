// The Windows console's measure of the cells, on a fake console: the cursor
// read before and after writing ║ and à, at the cursor or where its row has
// room, and the cells and the cursor put back.
#include <string>

#include <gtest/gtest.h>

#include "console/schermo.h"

namespace {

using console::Celle;

// A console's screen buffer of one row, whose characters take the cells it
// is told. As the real console does, it moves the cursor to the start of
// the next row as soon as a character fills the last cell of a row, and
// one that does not fit goes there whole. The next row is not kept.
class Console : public console::Schermo {
public:
    Console(int larghezza, int x, int celle_ambigue)
        : riga_(static_cast<size_t>(larghezza), u'.'), x_(x), ambigue_(celle_ambigue) {}

    bool cursore(int& x, int& y, int& larghezza) override {
        x = x_;
        y = y_;
        larghezza = static_cast<int>(riga_.size());
        return true;
    }

    bool sposta(int x, int y) override {
        x_ = x;
        y_ = y;
        return sposta_;
    }

    bool scrivi(std::u16string_view testo) override {
        const int larghezza = static_cast<int>(riga_.size());
        for (char16_t c : testo) {
            const int n = c == u'\u2551' || c == u'\u00e0' ? ambigue_ : 1;
            if (x_ + n > larghezza) a_capo();
            for (int k = 0; k < n && y_ == 0; ++k) riga_[static_cast<size_t>(x_ + k)] = c;
            x_ += n;
            if (x_ == larghezza) a_capo();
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
        if (sy_ == 0) riga_.replace(static_cast<size_t>(sx_), salvate_.size(), salvate_);
        return rimette_;
    }

    bool legge_ = true;    // says it read the cells
    bool rimette_ = true;  // says it put the cells back
    bool sposta_ = true;   // says it moved the cursor

    std::u16string riga_;
    int x_, y_ = 0;
    int righe_scese = 0;  // times the cursor went to the next row

private:
    void a_capo() {
        ++y_;
        ++righe_scese;
        x_ = 0;
    }

    int ambigue_;
    std::u16string salvate_;
    int sx_ = 0, sy_ = 0;
};

// The two take four cells at the most, and the cursor a fifth after them:
// where the cursor's row has not these from the cursor on, the measure is
// made at the start of the row. The cursor never goes down a row, and the
// row and the cursor are as they were.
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
        {"room for four cells and the cursor", 20, 15, 2, true, 2},
        {"four cells to the edge, two each", 20, 16, 2, true, 2},
        {"four cells to the edge, one each", 20, 16, 1, true, 1},
        {"one cell to the edge", 20, 19, 2, true, 2},
        {"a row of five cells", 5, 3, 2, true, 2},
        {"a row of four cells", 4, 0, 1, false, 0},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        Console con(c.larghezza, c.x, c.ambigue);
        const std::u16string prima = con.riga_;
        Celle celle{7, 7};
        EXPECT_EQ(console::misura_schermo(con, celle), c.imparate);
        EXPECT_EQ(celle.riquadro, c.imparate ? c.celle : 7);
        EXPECT_EQ(celle.lettere, c.imparate ? c.celle : 7);
        EXPECT_EQ(con.righe_scese, 0) << "written where the cursor went to the next row";
        EXPECT_EQ(con.riga_, prima) << "the cells were not put back";
        EXPECT_EQ(con.x_, c.x) << "the cursor was not put back";
        EXPECT_EQ(con.y_, 0);
    }
    // A console that cannot read, put back its cells, or move its cursor
    // where that is needed, is not one to learn from.
    struct {
        const char* nome;
        bool legge, rimette, sposta;
        int x;
    } rotte[] = {
        {"cannot read", false, false, true, 0},
        {"cannot put back", true, false, true, 0},
        {"cannot move its cursor", true, true, false, 78},
    };
    for (const auto& r : rotte) {
        SCOPED_TRACE(r.nome);
        Console rotta(80, r.x, 2);
        rotta.legge_ = r.legge;
        rotta.rimette_ = r.rimette;
        rotta.sposta_ = r.sposta;
        Celle celle{7, 7};
        EXPECT_FALSE(console::misura_schermo(rotta, celle));
        EXPECT_EQ(celle.riquadro, 7);
    }
}

}  // namespace
