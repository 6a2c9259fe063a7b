#pragma once

#include "support/SystemInfo.h"

namespace tapwell {

// Reports whatever version numbers the test sets (by default: query failed).
class FakeSystemInfo : public SystemInfo {
public:
    FakeSystemInfo() = default;
    explicit FakeSystemInfo(OsVersion version) : m_version(version) {}

    OsVersion QueryVersion() override {
        ++m_queries;
        return m_version;
    }

    void SetVersion(OsVersion version) { m_version = version; }
    int Queries() const { return m_queries; }

private:
    OsVersion m_version;
    int m_queries = 0;
};

}  // namespace tapwell
