#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tapwell {

// One rule for the whole program for what counts as a number typed or stored as
// text: optional blanks, an optional sign, digits with at most one decimal
// point ("." always, and the user's own separator where it differs), an optional
// exponent (e or E, optional sign, digits), optional blanks. Nothing else.
bool IsNumeric(std::string_view text);

// The user's decimal separator (UTF-8). "." unless the program sets another.
void SetDecimalSeparator(std::string separator);
const std::string& DecimalSeparator();

// Conversions that raise ConversionError: "Type mismatch" for a text that is
// not numeric (the empty text included), "Overflow" for one out of range.
double ToDouble(std::string_view text);
std::int16_t ToInt16(std::string_view text);  // rounded to nearest, ties to even
std::int32_t ToInt32(std::string_view text);  // rounded to nearest, ties to even

// The same without the error: nothing where those would raise it.
std::optional<double> TryToDouble(std::string_view text);
std::optional<std::int32_t> TryToInt32(std::string_view text);

// Round a computed value to nearest, ties to even; "Overflow" out of range.
double RoundHalfEven(double value);
std::int16_t RoundToInt16(double value);
std::int32_t RoundToInt32(double value);

// Plain decimal text of a number as the program writes it ("12", "-3", "0.5").
std::string NumberToText(double value);

// The countdown pattern "0.0": one decimal, the user's separator.
std::string FormatOneDecimal(double value);

}  // namespace tapwell
