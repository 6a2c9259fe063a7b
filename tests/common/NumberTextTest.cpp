/*
 * Pins the rules for turning text into numbers and back: which texts count as numeric, how halves
 * round, where the integer ranges end and which error is raised. Tables drive the numeric check
 * and the 16-bit conversion, while a shared list of texts holds the throwing and non-throwing
 * forms to the same answers. The decimal separator is state that outlasts the call setting it, so
 * the test that changes it puts the point back before it ends.
 */
#include "common/NumberText.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "common/TapwellError.h"

namespace tapwell {
namespace {

struct NumericCase {
    const char* text;
    bool numeric;
};

// Lets GoogleTest show the text itself when it prints a parameter, instead of the bytes of the
// struct.
std::ostream& operator<<(std::ostream& out, const NumericCase& c) { return out << '"' << c.text << '"'; }

class IsNumericTest : public ::testing::TestWithParam<NumericCase> {};

TEST_P(IsNumericTest, FollowsTheOneRule) {
    EXPECT_EQ(IsNumeric(GetParam().text), GetParam().numeric) << '"' << GetParam().text << '"';
}

// Blanks and tabs around a number are accepted, but a line feed is not, nor is a space inside it.
// Digits may be absent on one side of the point but not on both, and an exponent needs digits
// before and after the "e".
INSTANTIATE_TEST_SUITE_P(
    Texts, IsNumericTest,
    ::testing::Values(
        NumericCase{"0", true}, NumericCase{" 12 ", true}, NumericCase{"\t7\t", true}, NumericCase{"-5", true},
        NumericCase{"+5", true}, NumericCase{"1.5", true}, NumericCase{".5", true}, NumericCase{"5.", true},
        NumericCase{"1e3", true}, NumericCase{"1E-3", true}, NumericCase{"-2.5e+2", true}, NumericCase{"007", true},
        NumericCase{"", false}, NumericCase{" ", false}, NumericCase{".", false}, NumericCase{"-", false},
        NumericCase{"+-1", false}, NumericCase{"1.2.3", false}, NumericCase{"1,000", false}, NumericCase{"0x10", false},
        NumericCase{"&H10", false}, NumericCase{"$5", false}, NumericCase{"1e", false}, NumericCase{"e5", false},
        NumericCase{"12a", false}, NumericCase{"- 5", false}, NumericCase{"5-", false}, NumericCase{"1 2", false},
        NumericCase{"1e3.5", false}, NumericCase{"inf", false}, NumericCase{"nan", false}, NumericCase{"1\n", false}));

TEST(NumberText, TheUsersDecimalSeparatorCountsAsWellAsThePoint) {
    // The setting stays in force for later calls, including those of other tests in the same
    // process.
    SetDecimalSeparator(",");
    EXPECT_TRUE(IsNumeric("1,5"));
    EXPECT_DOUBLE_EQ(ToDouble("1,5"), 1.5);
    EXPECT_DOUBLE_EQ(ToDouble("1.5"), 1.5);
    // Either separator may mark the decimals, but a number can hold only one of them.
    EXPECT_FALSE(IsNumeric("1,5.2"));
    EXPECT_EQ(FormatOneDecimal(90), "90,0");
    // Restores the point for the tests that expect it, such as the "90.0" of the countdown test.
    // An assertion that left the test early above this line would leave the comma set.
    SetDecimalSeparator(".");
    EXPECT_FALSE(IsNumeric("1,5"));
    EXPECT_EQ(FormatOneDecimal(90), "90.0");
}

struct IntCase {
    const char* text;
    std::int32_t expected;  // when no error is expected
    std::int32_t error;     // 0, or the ConversionError number expected
};

std::ostream& operator<<(std::ostream& out, const IntCase& c) { return out << '"' << c.text << '"'; }

// The cases carry a 32-bit expected value although the conversion is to 16 bits.
class ToInt16Test : public ::testing::TestWithParam<IntCase> {};

TEST_P(ToInt16Test, RoundsTiesToEvenAndChecksTheRange) {
    const IntCase& c = GetParam();
    if (c.error == 0) {
        EXPECT_EQ(ToInt16(c.text), c.expected) << c.text;
    } else {
        // Caught by hand rather than with EXPECT_THROW, because the error number has to be checked
        // too: overflow and type mismatch arrive as the same exception type.
        try {
            ToInt16(c.text);
            FAIL() << c.text << " converted";
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.Number(), c.error) << c.text;
        }
    }
}

// Rounding comes before the range check. "-32768.5" is a tie that goes to the even -32768 and
// fits, while "32767.5" goes to 32768 and overflows. "1e999" is well-formed but too large, so it
// is an overflow and not a type mismatch; "1e-999" underflows to 0 without an error.
INSTANTIATE_TEST_SUITE_P(Texts, ToInt16Test,
                         ::testing::Values(IntCase{"2.5", 2, 0}, IntCase{"3.5", 4, 0}, IntCase{"-2.5", -2, 0},
                                           IntCase{"0.5", 0, 0}, IntCase{"1.5", 2, 0}, IntCase{"2.51", 3, 0},
                                           IntCase{"32767", 32767, 0}, IntCase{"-32768", -32768, 0},
                                           IntCase{"-32768.5", -32768, 0}, IntCase{"32767.4", 32767, 0},
                                           IntCase{"32767.5", 0, ConversionError::kOverflow},
                                           IntCase{"-32769", 0, ConversionError::kOverflow}, IntCase{"1e3", 1000, 0},
                                           IntCase{" 42 ", 42, 0}, IntCase{"1e999", 0, ConversionError::kOverflow},
                                           IntCase{"1e-999", 0, 0}, IntCase{"", 0, ConversionError::kTypeMismatch},
                                           IntCase{"abc", 0, ConversionError::kTypeMismatch},
                                           IntCase{"x", 0, ConversionError::kTypeMismatch}));

TEST(NumberText, ToInt32CoversItsWholeRange) {
    EXPECT_EQ(ToInt32("2147483647"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
    // would give a wider type.
    EXPECT_EQ(ToInt32("-2147483648"), -2147483647 - 1);
    // A tie again goes to the even neighbour, here with a value that 16 bits could not hold.
    EXPECT_EQ(ToInt32("40000.5"), 40000);
    // The tie rounds up to 2147483648, one past the largest value.
    EXPECT_THROW(ToInt32("2147483647.5"), ConversionError);
    EXPECT_THROW(ToInt32("-2147483649"), ConversionError);
}

// The non-throwing forms must agree with the throwing ones on every text:
// the same value, or nothing exactly where those raise the error.
TEST(NumberText, TryFormsAnswerNothingExactlyWhereTheConversionsRaise) {
    // Some texts split the two conversions: "1e308" is a finite double but far outside 32 bits, so
    // only the integer form answers nothing. "-2147483648.5" is a tie that rounds back into range,
    // while "2147483647.5" rounds out of it.
    const char* texts[] = {"0",
                           " 12 ",
                           "-5",
                           "2.5",
                           "-0",
                           "1e-999",
                           "-1e-999",
                           "1e308",
                           "1e309",
                           "-1e999",
                           "",
                           " ",
                           "abc",
                           "12a",
                           "1,000",
                           "2147483647",
                           "2147483647.5",
                           "-2147483648",
                           "-2147483648.5",
                           "-2147483649",
                           "40000.5",
                           ".5",
                           "5.",
                           "1E3"};
    for (const char* text : texts) {
        // Called outside the try block, so an exception from the non-throwing form would fail the
        // test instead of passing for an expected error.
        const std::optional<double> tried = TryToDouble(text);
        try {
            const double value = ToDouble(text);
            ASSERT_TRUE(tried.has_value()) << '"' << text << '"';
            EXPECT_EQ(*tried, value) << '"' << text << '"';
            // Zero and negative zero compare equal, so the sign of "-0" and "-1e-999" needs a
            // check of its own.
            EXPECT_EQ(std::signbit(*tried), std::signbit(value)) << '"' << text << '"';
        } catch (const ConversionError&) {
            EXPECT_FALSE(tried.has_value()) << '"' << text << '"';
        }
        const std::optional<std::int32_t> whole = TryToInt32(text);
        try {
            const std::int32_t value = ToInt32(text);
            ASSERT_TRUE(whole.has_value()) << '"' << text << '"';
            EXPECT_EQ(*whole, value) << '"' << text << '"';
        } catch (const ConversionError&) {
            EXPECT_FALSE(whole.has_value()) << '"' << text << '"';
        }
    }
    // Both outcomes occur in the table above.
    EXPECT_EQ(TryToDouble("1e309"), std::nullopt);
    // Fixed expectations guard against both forms being wrong in the same way, which the
    // comparison above could not notice.
    EXPECT_EQ(TryToDouble("12a"), std::nullopt);
    EXPECT_EQ(TryToDouble(" -2.5e1 "), -25.0);
    EXPECT_EQ(TryToInt32("2147483647.5"), std::nullopt);
    EXPECT_EQ(TryToInt32("2.5"), 2);
}

TEST(NumberText, ConversionErrorsDescribeThemselves) {
    try {
        ToDouble("12a");
        FAIL();
    } catch (const ConversionError& e) {
        EXPECT_EQ(e.Description(), "Type mismatch");
        EXPECT_EQ(e.Source(), "Tapwell");
    }
}

TEST(NumberText, FormatsCountdownsWithOneDecimal) {
    EXPECT_EQ(FormatOneDecimal(90), "90.0");
    EXPECT_EQ(FormatOneDecimal(5), "5.0");
    EXPECT_EQ(FormatOneDecimal(2.96), "3.0");
    EXPECT_EQ(FormatOneDecimal(0.04), "0.0");
    // A value that rounds to zero must lose its minus sign, so a countdown never shows "-0.0".
    EXPECT_EQ(FormatOneDecimal(-0.04), "0.0");
    EXPECT_EQ(FormatOneDecimal(-1), "-1.0");
    // 0.25 is exact in binary, so this is a true tie between 0.2 and 0.3.
    EXPECT_EQ(FormatOneDecimal(0.25), "0.2");  // tie to even
}

TEST(NumberText, WritesPlainDecimalText) {
    EXPECT_EQ(NumberToText(0), "0");
    EXPECT_EQ(NumberToText(12), "12");
    EXPECT_EQ(NumberToText(-3), "-3");
    EXPECT_EQ(NumberToText(0.5), "0.5");
    // Large values switch to exponent form instead of being written out in full.
    EXPECT_EQ(NumberToText(1e20), "1e+20");
}

}  // namespace
}  // namespace tapwell
