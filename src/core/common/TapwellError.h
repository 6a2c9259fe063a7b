#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tapwell {

// An error that the trapping handlers hand to the error step: a number, the
// component it arose in and a description, as the error log records them.
class TapwellError : public std::runtime_error {
public:
    TapwellError(std::int32_t number, std::string description, std::string source = "Tapwell")
        : std::runtime_error(description),
          m_number(number),
          m_description(std::move(description)),
          m_source(std::move(source)) {}

    std::int32_t Number() const { return m_number; }
    const std::string& Description() const { return m_description; }
    const std::string& Source() const { return m_source; }

private:
    std::int32_t m_number;
    std::string m_description;
    std::string m_source;
};

// A text that is not a number, or a number outside the range of its target type.
class ConversionError : public TapwellError {
public:
    static constexpr std::int32_t kTypeMismatch = 13;
    static constexpr std::int32_t kOverflow = 6;

    using TapwellError::TapwellError;

    static ConversionError TypeMismatch() { return ConversionError(kTypeMismatch, "Type mismatch"); }
    static ConversionError Overflow() { return ConversionError(kOverflow, "Overflow"); }
};

}  // namespace tapwell
