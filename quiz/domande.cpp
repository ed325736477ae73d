/*
 * Holds the quiz's questions in a read-only table fixed at compile time and turns a question
 * number into an entry or into the text shown for it. Numbers run from 1 everywhere outside the
 * table, and the shift to the array's 0-based index is made in one place, which the printing code
 * goes through as well. The game loop prints a question before each reply it reads, while the
 * scoring looks up the same entry to compare its right answer with the stored reply. Nothing here
 * changes at run time, so calls may come in any order and be repeated.
 */
#include "quiz/domande.h"

#include <ostream>

#include "console/caratteri.h"

namespace {

// The letter è stands in the question lines as "\x8A", the byte of the
// constant `e`; no other text here goes beyond 7-bit ASCII.
static_assert(e == '\x8A', "the question lines spell è as the byte of e");

// The position in the table is the question's number, so moving an entry changes when it is asked.
// The last field counts from 1 while the options array counts from 0: in entry 2 the 3 means
// opzioni[2], "Cape Side". Reordering options therefore means updating that number too. An entry
// with fewer than three options would still compile, leaving a null pointer that must not be
// streamed. A \x escape takes in every hex digit after it, so the character following \x8A must
// not be 0-9 or a-f in either case; here it is a blank or a question mark.
constexpr Domanda banca[] = {
    {"FRIENDS: ",  // 1
     "Come si chiama la scimmietta che viveva con Ross?",
     {"Marcel", "Judy", "Richard"}, 1},
    {"DAWSON'S CREEK: ",  // 2
     "Dove vive Dawson?",
     {"Sunnydale", "Cabot Cove", "Cape Side"}, 3},
    {"CHARLIE'S ANGEL: ",  // 3
     "Jill, Sabrina e... come si chiama il terzo angelo?",
     {"Kelly", "Brenda", "Donna"}, 1},
    {"X-FILES: ",  // 4
     "Cosa fa Mulder quando riflette?",
     {"aeroplanini di carta", "mastica semi di girasole", "cammina scalzo"}, 2},
    {"STARSKY & HUTCH: ",  // 5
     "Dov'\x8A ambientato?",
     {"S. Francisco", "New Orleans", "Los Angeles"}, 3},
    {"BEVERLY HILLS 90210: ",  // 6
     "Che auto guidava Dylan?",
     {"Corvette", "Ferrari", "Porsche"}, 3},
    {"JAG - avvocati in divisa:",  // 7
     "Chi stava per sposare Mac?",
     {"Harm", "Brumby", "Bud"}, 2},
    {"E.R. medici in prima linea: ",  // 8
     "Chi interpreta il dottor Carter?",
     {"Teno Vask", "Fabian Dorsett", "Rupert Valdane"}, 1},
    {"DARK ANGEL:",  // 9
     "Chi vive assieme a Max?",
     {"Cindy", "Kendra", "Zac"}, 2},
    {"TWIN PEAKS:",  // 10
     "Chi ha ucciso Laura Palmer?",
     {"il fidanzato", "un nano", "il padre"}, 3},
    {"LA SIGNORA IN GIALLO:",  // 11
     "Le iniziali della signora Fletcher, J.B., che nomi abbreviano?",
     {"Jessica Beatrice", "Jennifer Bridget", "Judy Brigida"}, 1},
    {"LE NUOVE AVVENTURE DI SUPERMAN:",  // 12
     "Chi interpreta Superman?",
     {"Bartholomew Skane", "Ivor Lund", "Clark Kent"}, 2},
    {"LA DONNA BIONICA:",  // 13
     "Quale di questi organi di Jaime \x8A bionico?",
     {"l'orecchio", "l'occhio", "il naso"}, 1},
    {"MELROSE PLACE:",  // 14
     "Quale tra queste coppie era sposata nel telefilm?",
     {"Billy e Alison", "Jake e Jo", "Michael e Jane"}, 3},
    {"I ROBINSON:",  // 15
     "Quanti figli hanno i Robinson?",
     {"5", "7", "6"}, 1},
    {"L'ISPETTORE DERRICK:",  // 16
     "Come si chiama l'assistente di Derrick?",
     {"Klaus", "Harry", "Fritz"}, 2},
    {"BUFFY THE VAMPIRE SLAYER:",  // 17
     "Come si chiama la vampira fidanzata di Spike nelle prime stagioni?",
     {"Drusilla", "Cordelia", "Harmony"}, 1},
    {"SUPERCAR:",  // 18
     "Come si chiama l'auto che guida Michael?",
     {"Kitt", "Generale Lee", "John Doe"}, 1},
    {"BAYWATCH:",  // 19
     "Come si chiamava il personaggio interpretato da Odette Varnholm?",
     {"Stephanie", "Summer", "C.J."}, 3},
    {"A-TEAM:",  // 20
     "Come si chiama il pazzo del gruppo?",
     {"Murdock", "Sberla", "Ferro"}, 1},
    {"STREGHE (CHARMED):",  // 21
     "Come si chiama il libro su cui fanno affidamento le sorelle Halliwell?",
     {"libro dei morti", "libro delle ombre", "libro di magia"}, 2},
    {"DHARMA & GREG:",  // 22
     "In cosa \x8A laureato Greg?",
     {"ingegneria", "medicina", "legge"}, 3},
    {"HAPPY DAYS:",  // 23
     "Qual \x8A il vero nome di Fonzie?",
     {"Alan", "Antony", "Arthur"}, 3},
    {"HAZZARD:",  // 24
     "Quale tra questi personaggi non \x8A parente di Bo e Duke?",
     {"Daisy", "Rosco", "Jesse"}, 2},
    {"JAROD IL CAMALEONTE:",  // 25
     "Chi da la caccia a Jarod?",
     {"Miss Parker", "Miss Philips", "Miss Ford"}, 1},
    {"PAPPA E CICCIA:",  // 26
     "Quale tra questi lavori non ha mai fatto Jackie, la sorella di Rosey?",
     {"poliziotta", "idraulica", "camionista"}, 2},
    {"LA TATA:",  // 27
     "Nell'edizione italiana Francesca \x8A ciociara, ma nell'originale cos'\x8A?",
     {"texana", "francese", "ebrea"}, 3},
    {"STAR TREK:",  // 28
     "Cos'\x8A il signor Spock?",
     {"terrestre", "venusiano", "marziano"}, 2},
    {"LA CASA NELLA PRATERIA:",  // 29
     "Cosa succede a Mary Ingalls verso la fine del telefilm?",
     {"viene uccisa dalla sorella", "parte come suora missionaria", "diventa cieca"}, 3},
    {"SABRINA VITA DA STREGA:",  // 30
     "Come si chiama il gatto nero di Sabrina?",
     {"Felix", "Salem", "Lucifero"}, 2},
    {"MAC-GYVER:",  // 31
     "Chi interpreta MacGyver?",
     {"Lorenzo Abel Mistrali", "Nolan Peter Castori", "Oscar Milton Haver"}, 1},
    {"CHIPS:",  // 32
     "Per cosa sta la sigla CHiPS?",
     {"Cops's Home is a Police Station", "California Highway Patrols", "Chicago Post"}, 2},
    {"MAGNUM P.I.:",  // 33
     "Di che razza sono i cani di Higgins?",
     {"pastori tedeschi", "boxer", "dobermann"}, 3},
};

// The array takes its size from its entries, so this is what ties it to the constant that bounds
// the game and scoring loops and sizes r. With 32 entries, question 33 would be read past the end.
// Changing the count also moves the top score, now 1 + 33 * 3 = 100, which the result screen's
// text and highest band rely on.
static_assert(sizeof banca / sizeof banca[0] == numero_domande,
              "the bank holds one entry per question");

}  // namespace

// The index is not checked: i must be 1 to numero_domande, so 1 gives banca[0] and 33 gives
// banca[32]. The reference stays valid for the whole run, since the table has static storage.
const Domanda& domanda(int i) { return banca[i - 1]; }

// Keeps no state, so a question asked again after an out-of-range reply comes out whole and
// identical.
void scrivi_domanda(std::ostream& out, int i) {
    const Domanda& d = domanda(i);
    // The labels 1 to 3 are the numbers the player types and the scoring compares with giusta, so
    // they must follow the order of opzioni. Each std::endl also flushes, so the question has been
    // passed on before the reply is read, and the last one leaves the reply on a line of its own.
    out << std::endl
        << d.titolo << std::endl
        << d.domanda << std::endl
        << std::endl
        << "1) " << d.opzioni[0] << std::endl
        << "2) " << d.opzioni[1] << std::endl
        << "3) " << d.opzioni[2] << std::endl;
}
