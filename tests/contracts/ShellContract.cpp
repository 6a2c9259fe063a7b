#include "contracts/ShellContract.h"

namespace tapwell::contract {

std::string ShellBackendName(const ::testing::TestParamInfo<ShellBackend>& info) { return info.param.name; }

// Each test program instantiates the contracts of the backends it has.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ShellContract);

void ShellContract::SetUp() {
    m_subject = GetParam().make();
    ASSERT_NE(m_subject, nullptr);
}

// Both spellings of the verb reach the opener: the keep-alive page passes "Open".
TEST_P(ShellContract, ATargetThatCanBeOpenedIsAcceptedAndOpened) {
    for (const char* operation : {"open", "Open"}) {
        SCOPED_TRACE(operation);
        ShellRequest request = Subject().Openable();
        request.operation = operation;
        request.show = kShowHidden;
        EXPECT_GT(Subject().Opener().Open(request), 32);
        EXPECT_TRUE(Subject().Opened());
    }
}

// Nothing to open is a failure, never an open of whatever the opener does without a target.
TEST_P(ShellContract, AnEmptyTargetIsRefused) {
    for (const char* operation : {"open", "Open", ""}) {
        SCOPED_TRACE(operation);
        ShellRequest request = Subject().Openable();
        request.operation = operation;
        request.target.clear();
        EXPECT_LE(Subject().Opener().Open(request), 32);
    }
}

}  // namespace tapwell::contract
