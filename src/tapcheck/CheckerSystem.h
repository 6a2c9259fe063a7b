#pragma once

#include <memory>
#include <string>

namespace tapwell {

// What the runtime checker needs of the operating system, so that the check
// itself is the same on every platform and can be tested with a fake.
class CheckerSystem {
public:
    virtual ~CheckerSystem() = default;

    // The system directory, whole; empty when the system cannot say.
    virtual std::string SystemDirectory() = 0;
    // A Yes/No question with the given title; true for Yes. Nobody there to answer is No.
    virtual bool AskYesNo(const std::string& title, const std::string& text) = 0;
    // Starts Tapwell by its file name from the current folder, without waiting for it:
    // above 32 when it was started, the reason as a value of 32 or less when not.
    virtual int StartTapwell() = 0;
    // Hands a web address to the desktop's opener, hidden; the outcome is not looked at.
    virtual void OpenAddress(const std::string& address) = 0;
};

}  // namespace tapwell
