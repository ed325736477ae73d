// telequiz: a trivia quiz about television series, in Italian.
#include <iostream>

#include "console/console.h"
#include "quiz/quiz.h"

int main() {
    console::Flussi flussi;
    gioca(std::cin, std::cout, [&] { flussi.aspetta_tasto(); }, [&] { return flussi.finestra(); });
    return 0;
}
