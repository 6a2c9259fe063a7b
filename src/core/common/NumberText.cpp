#include "common/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "common/TapwellError.h"

namespace tapwell {
namespace {

std::string& SeparatorStorage() {
    static std::string separator = ".";
    return separator;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The parts of a numeric text, as positions in it; filled by Scan.
struct NumberParts {
    bool negative = false;
    std::string mantissa;      // digits with "." as the point, no sign
    long long leadingExp = 0;  // power of ten of the first significant digit, roughly
    bool allZero = true;
    std::string exponent;  // "e-12" or empty
};

// Matches the numeric grammar; on success fills parts. Never reads past the text.
bool Scan(std::string_view text, NumberParts* parts) {
    const std::string& sep = SeparatorStorage();
    size_t i = 0, n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    NumberParts p;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        p.negative = text[i] == '-';
        ++i;
    }
    int digits = 0;
    bool point = false;
    long long intDigits = 0;          // digits before the point
    long long firstSignificant = -1;  // index among all digits of the first non-zero one
    long long digitIndex = 0;
    while (i < n) {
        char c = text[i];
        if (IsDigit(c)) {
            p.mantissa.push_back(c);
            if (c != '0' && firstSignificant < 0) firstSignificant = digitIndex;
            if (!point) ++intDigits;
            ++digits;
            ++digitIndex;
            ++i;
        } else if (!point && c == '.') {
            point = true;
            p.mantissa.push_back('.');
            ++i;
        } else if (!point && sep != "." && !sep.empty() && text.substr(i, sep.size()) == sep) {
            point = true;
            p.mantissa.push_back('.');
            i += sep.size();
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < n && (text[j] == '+' || text[j] == '-')) exponent.push_back(text[j++]);
        size_t expDigits = 0;
        while (j < n && IsDigit(text[j])) {
            exponent.push_back(text[j++]);
            ++expDigits;
        }
        if (expDigits == 0) return false;
        p.exponent = exponent;
        i = j;
    }
    while (i < n && IsBlank(text[i])) ++i;
    if (i != n) return false;
    if (parts) {
        p.allZero = firstSignificant < 0;
        if (!p.allZero) {
            // Saturating exponent value, only to tell a huge number from a tiny one.
            long long e = 0;
            bool expNegative = false;
            for (char c : p.exponent) {
                if (c == '-') expNegative = true;
                if (IsDigit(c) && e < 1000000000LL) e = e * 10 + (c - '0');
            }
            p.leadingExp = (intDigits - 1 - firstSignificant) + (expNegative ? -e : e);
        }
        *parts = std::move(p);
    }
    return true;
}

}  // namespace

bool IsNumeric(std::string_view text) { return Scan(text, nullptr); }

void SetDecimalSeparator(std::string separator) {
    SeparatorStorage() = separator.empty() ? std::string(".") : std::move(separator);
}

const std::string& DecimalSeparator() { return SeparatorStorage(); }

namespace {

enum class Parsed { Ok, NotNumeric, TooLarge };

Parsed ParseDouble(std::string_view text, double& value) {
    NumberParts parts;
    if (!Scan(text, &parts)) return Parsed::NotNumeric;
    if (parts.allZero) {
        value = parts.negative ? -0.0 : 0.0;
        return Parsed::Ok;
    }
    std::string normal = parts.mantissa + parts.exponent;
    double magnitude = 0;
    auto result = std::from_chars(normal.data(), normal.data() + normal.size(), magnitude);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small to represent is zero; too large is an overflow.
        if (parts.leadingExp >= 0) return Parsed::TooLarge;
        magnitude = 0;
    } else if (result.ec != std::errc() || !std::isfinite(magnitude)) {
        return Parsed::TooLarge;
    }
    value = parts.negative ? -magnitude : magnitude;
    return Parsed::Ok;
}

}  // namespace

double ToDouble(std::string_view text) {
    double value = 0;
    switch (ParseDouble(text, value)) {
        case Parsed::Ok: return value;
        case Parsed::NotNumeric: throw ConversionError::TypeMismatch();
        case Parsed::TooLarge: break;
    }
    throw ConversionError::Overflow();
}

std::optional<double> TryToDouble(std::string_view text) {
    double value = 0;
    if (ParseDouble(text, value) != Parsed::Ok) return std::nullopt;
    return value;
}

double RoundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    double floor = std::floor(value);
    double diff = value - floor;
    if (diff < 0.5) return floor;
    if (diff > 0.5) return floor + 1;
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

std::int16_t RoundToInt16(double value) {
    double r = RoundHalfEven(value);
    if (!(r >= -32768.0 && r <= 32767.0)) throw ConversionError::Overflow();
    return static_cast<std::int16_t>(r);
}

std::int32_t RoundToInt32(double value) {
    double r = RoundHalfEven(value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw ConversionError::Overflow();
    return static_cast<std::int32_t>(r);
}

std::int16_t ToInt16(std::string_view text) { return RoundToInt16(ToDouble(text)); }
std::int32_t ToInt32(std::string_view text) { return RoundToInt32(ToDouble(text)); }

std::optional<std::int32_t> TryToInt32(std::string_view text) {
    const std::optional<double> value = TryToDouble(text);
    if (!value) return std::nullopt;
    const double r = RoundHalfEven(*value);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return std::nullopt;
    return static_cast<std::int32_t>(r);
}

std::string NumberToText(double value) {
    if (value == 0) return "0";
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        return std::to_string(static_cast<long long>(value));
    }
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FormatOneDecimal(double value) {
    char buffer[400];
    // Ties of the last digit go to even, as the rounding of every other number.
    double tenths = RoundHalfEven(value * 10.0);
    if (tenths == 0) tenths = 0;  // no "-0.0"
    auto result = std::to_chars(buffer, buffer + sizeof buffer, tenths / 10.0, std::chars_format::fixed, 1);
    std::string text(buffer, result.ptr);
    auto dot = text.find('.');
    if (dot != std::string::npos && SeparatorStorage() != ".") {
        text.replace(dot, 1, SeparatorStorage());
    }
    return text;
}

}  // namespace tapwell
