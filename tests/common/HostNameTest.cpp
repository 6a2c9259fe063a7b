/*
 * Runs one shared table of host names through the common check and the maker settings' check, so
 * that the two cannot drift apart, and pins the accepted port texts at compile time.
 */
#include "common/HostName.h"

#include <gtest/gtest.h>

#include "helpers/HostNameCases.h"
#include "support/MakerSettings.h"

namespace tapwell {
namespace {

TEST(HostNameTest, OneRuleForEveryHostName) {
    for (const test::HostNameCase& c : test::HostNameCases()) {
        EXPECT_EQ(IsHostName(c.text), c.accepted) << '"' << c.text << '"';
        // The maker settings take their hosts by the same rule.
        EXPECT_EQ(MakerSettings::IsHostName(c.text), c.accepted) << '"' << c.text << '"';
    }
}

TEST(HostNameTest, ThePortIsOneTo65535) {
    // Leading zeros are allowed, so "00080" passes although it has five digits. Being static
    // assertions, these also require IsPort to stay usable in constant expressions.
    static_assert(IsPort("1") && IsPort("65535") && IsPort("00080"));
    static_assert(!IsPort("0") && !IsPort("65536") && !IsPort("99999") && !IsPort("") && !IsPort("-1"));
}

}  // namespace
}  // namespace tapwell
