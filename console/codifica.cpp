#include "console/codifica.h"

#include <cstring>

#include "console/caratteri.h"

namespace console {

const std::array<Carattere, 9> nove = {{
    {a, "\xC3\xA0", 'a'},       // à U+00E0
    {e, "\xC3\xA8", 'e'},       // è U+00E8
    {u, "\xC3\xB9", 'u'},       // ù U+00F9
    {b, "\xE2\x95\x90", '='},   // ═ U+2550
    {b1, "\xE2\x95\x94", '+'},  // ╔ U+2554
    {b2, "\xE2\x95\x97", '+'},  // ╗ U+2557
    {b3, "\xE2\x95\x9A", '+'},  // ╚ U+255A
    {b4, "\xE2\x95\x9D", '+'},  // ╝ U+255D
    {b5, "\xE2\x95\x91", '|'},  // ║ U+2551
}};

namespace {

// A character set's name without case, dashes, underscores and blanks:
// "UTF-8", "utf8" and "UTF_8" are one name.
std::string normalizza(const std::string& nome) {
    std::string n;
    for (char c : nome) {
        if (c == '-' || c == '_' || c == ' ') continue;
        n += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return n;
}

// The names the C library gives the C locale's character set (glibc,
// musl, the BSDs, macOS and Solaris).
bool ascii(const std::string& n) {
    return n.empty() || n == "ansix3.41968" || n == "ascii" || n == "usascii" || n == "646" ||
           n == "iso646us";
}

}  // namespace

Codifica codifica_cp850() {
    Codifica c;
    for (size_t i = 0; i < nove.size(); ++i) c.testo[i] = std::string(1, nove[i].cp850);
    return c;
}

Codifica codifica_utf8() {
    Codifica c;
    c.utf8 = true;
    for (size_t i = 0; i < nove.size(); ++i) c.testo[i] = nove[i].utf8;
    return c;
}

Codifica codifica_ascii() {
    Codifica c;
    c.utf8 = true;
    for (size_t i = 0; i < nove.size(); ++i) c.testo[i] = std::string(1, nove[i].ascii);
    return c;
}

Codifica codifica_convertita(const std::function<std::string(const std::string& utf8)>& converti) {
    Codifica c;
    for (size_t i = 0; i < nove.size(); ++i) {
        std::string s = converti(nove[i].utf8);
        c.testo[i] = s.size() == 1 ? s : std::string(1, nove[i].ascii);
    }
    return c;
}

std::string insieme_del_locale(const char* codeset, const char* nome) {
    if (codeset) return codeset;
    const char* punto = nome ? std::strchr(nome, '.') : nullptr;
    if (!punto) return "ANSI_X3.4-1968";
    std::string insieme(punto + 1);
    return insieme.substr(0, insieme.find('@'));
}

Insieme insieme_di_uscita(const std::string& insieme, bool terminale, Iutf8 iutf8) {
    std::string n = normalizza(insieme);
    if (n == "utf8") return Insieme::utf8;
    if (!terminale) return Insieme::cp850;
    if (!ascii(n)) return Insieme::del_locale;
    return iutf8 == Iutf8::spento ? Insieme::ascii : Insieme::utf8;
}

}  // namespace console
