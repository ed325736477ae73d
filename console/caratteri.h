// The nine characters beyond 7-bit ASCII that the quiz writes, as single
// bytes of the OEM code page 850 (code page 437 has the same glyphs there).
// The output filter turns them into UTF-8 where the terminal wants that.
#pragma once

inline constexpr char a = '\x85';   // à
inline constexpr char e = '\x8A';   // è
inline constexpr char u = '\x97';   // ù
inline constexpr char b = '\xCD';   // ═  top and bottom border
inline constexpr char b1 = '\xC9';  // ╔  top-left corner
inline constexpr char b2 = '\xBB';  // ╗  top-right corner
inline constexpr char b3 = '\xC8';  // ╚  bottom-left corner
inline constexpr char b4 = '\xBC';  // ╝  bottom-right corner
inline constexpr char b5 = '\xBA';  // ║  left and right border
