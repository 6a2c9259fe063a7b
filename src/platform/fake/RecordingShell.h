#pragma once

#include <vector>

#include "support/Shell.h"

namespace tapwell {

// A shell that opens nothing: it records every request and answers with a
// scripted result (above 32 means the opener accepted the target).
class RecordingShell : public Shell {
public:
    static constexpr int kAccepted = 42;

    int Open(const ShellRequest& request) override {
        m_requests.push_back(request);
        return m_result;
    }

    void SetResult(int result) { m_result = result; }
    const std::vector<ShellRequest>& Requests() const { return m_requests; }
    void Clear() { m_requests.clear(); }

private:
    int m_result = kAccepted;
    std::vector<ShellRequest> m_requests;
};

}  // namespace tapwell
