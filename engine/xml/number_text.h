// Numbers in stored texts (IVP text, compact view text): printed and read as the C locale does,
// whatever locale the process has switched to.
#pragma once

#include <cstddef>
#include <string>

// Writes `value` as printf("%.<decimals>f") would in the C locale, without a terminator. Returns the
// number of characters written, or 0 when they do not fit into `capacity` (nothing useful is left
// in the buffer then). Non-finite values print as "nan", "-nan", "inf" or "-inf", as printf does.
std::size_t FormatFixed(char* buffer, std::size_t capacity, double value, int decimals);

// Appends `value` in the same "%.<decimals>f" form (at most 64 decimals; more are cut to 64).
void AppendFixed(std::string& text, double value, int decimals);

// strtod in the C locale: leading white space, sign, decimal, exponent, hexadecimal, "inf" and
// "nan" forms; text without a number gives 0. `end` (optional) receives where reading stopped.
double ParseCDouble(const char* text, const char** end = nullptr);
