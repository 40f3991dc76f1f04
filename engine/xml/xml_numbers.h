// Numbers as they appear in the engine's XML documents: integers as "%d", doubles as "%.15f", read
// back like the wide-string conversions of the C library. None of it depends on the process locale.
#pragma once

#include <cstdint>
#include <string>

// "%d".
std::string FormatXmlInt(std::int32_t value);

// "%.15f" in the C locale; an empty string when the value is not finite (no such text is stored).
std::string FormatXmlDouble(double value);

// Like a 32-bit wcstol in base 10: leading white space, an optional sign, then digits up to the
// first non-digit; no digits give 0, and values beyond the 32-bit range stop at its ends.
std::int32_t ParseXmlInt(const char* text);

// Like wcstod in the C locale: leading white space, then any decimal, exponent, hexadecimal,
// "inf" or "nan" form; text without a number gives 0. May return an infinity (overflow) or NaN.
double ParseXmlDouble(const char* text);

// Strict forms for documents whose numbers we write ourselves and whose values nobody should have
// to guess: optional white space around one plain decimal number ("-12", "0.500000000000000",
// "1e-3"), and nothing else. Hexadecimal, "inf", "nan", trailing text, an empty text and values
// beyond the type's range are refused with false (the value is then left alone).
bool ParseDecimalDouble(const char* text, double& value);
bool ParseDecimalInt(const char* text, std::int32_t& value);
