#pragma once

// Short codes under which caught failures are reported to usage tracking; each value is its name.
namespace svk::GA_ERROR_CODES {
// Response-cache database.
inline constexpr char DB01[] = "DB01";
inline constexpr char DB02[] = "DB02";
inline constexpr char DB03[] = "DB03";
inline constexpr char DB04[] = "DB04";
inline constexpr char DB05[] = "DB05";
inline constexpr char DB06[] = "DB06";
inline constexpr char DB07[] = "DB07"; // reserved
inline constexpr char DB08[] = "DB08";
inline constexpr char DB09[] = "DB09";
inline constexpr char DB10[] = "DB10";
inline constexpr char DB11[] = "DB11";
inline constexpr char DB12[] = "DB12";
// Card-deck files.
inline constexpr char FS01[] = "FS01";
inline constexpr char FS02[] = "FS02";
inline constexpr char FS03[] = "FS03";
// Network.
inline constexpr char NET1[] = "NET1"; // reserved
inline constexpr char NET2[] = "NET2"; // reserved
inline constexpr char NET3[] = "NET3"; // reserved
inline constexpr char NET4[] = "NET4"; // reserved
inline constexpr char NET5[] = "NET5";
inline constexpr char NET6[] = "NET6";
// Session token and device registration.
inline constexpr char TOK1[] = "TOK1";
inline constexpr char TOK2[] = "TOK2";
inline constexpr char TOK3[] = "TOK3";
inline constexpr char TOK4[] = "TOK4"; // reserved
inline constexpr char TOK5[] = "TOK5";
inline constexpr char TOK6[] = "TOK6";
inline constexpr char TOK7[] = "TOK7";
inline constexpr char TOK8[] = "TOK8";
inline constexpr char TOK9[] = "TOK9";
inline constexpr char TOK10[] = "TOK10";
// General and links.
inline constexpr char GEN1[] = "GEN1";
inline constexpr char JP01[] = "JP01"; // reserved
inline constexpr char URL1[] = "URL1";
} // namespace svk::GA_ERROR_CODES
