#pragma once

#include <string>

#include "support/Shell.h"

namespace tapwell {

// Hands targets to the desktop's opener (xdg-open), started with an argument
// list and left to run on its own: no shell ever sees the target.
class QtShell final : public Shell {
public:
    static constexpr int kAccepted = 42;
    static constexpr int kFailed = 2;

    explicit QtShell(std::string opener = "xdg-open");

    // The owner and the show state are requests an opener cannot be given; the
    // parameters are not passed either, as the opener takes one target only.
    int Open(const ShellRequest& request) override;

private:
    std::string m_opener;
};

}  // namespace tapwell
