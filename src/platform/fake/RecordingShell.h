#pragma once

#include <vector>

#include "support/Shell.h"

namespace tapwell {

// A shell that opens nothing: it records every request and answers with a
// scripted result (above 32 means the opener accepted the target). An empty
// target is refused whatever is scripted, as every real opener refuses it.
class RecordingShell : public Shell {
public:
    static constexpr int kAccepted = 42;
    static constexpr int kRefused = 2;  // the system's "file not found"

    int Open(const ShellRequest& request) override {
        m_requests.push_back(request);
        if (request.target.empty()) return kRefused;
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
