#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "engine/EventLoop.h"
#include "support/Dialogs.h"

namespace tapwell::contract {

// How the user deals with the next box that opens.
struct UserAnswer {
    enum class Act { Press, Close, Type, Accept };
    Act act = Act::Press;
    DialogAnswer button = DialogAnswer::Ok;  // Press: the message box's button
    std::string text;                        // Type: replaces the input box's text, then Enter
    Milliseconds hold{0};                    // how long the box stays open first

    static UserAnswer Press(DialogAnswer button, Milliseconds hold = Milliseconds(0)) {
        return {Act::Press, button, "", hold};
    }
    static UserAnswer Close() { return {Act::Close, DialogAnswer::Ok, "", Milliseconds(0)}; }
    static UserAnswer Type(std::string text, Milliseconds hold = Milliseconds(0)) {
        return {Act::Type, DialogAnswer::Ok, std::move(text), hold};
    }
    static UserAnswer Accept() { return {Act::Accept, DialogAnswer::Ok, "", Milliseconds(0)}; }
};

// One kind of boxes under test, with a user who answers them.
class DialogsSubject {
public:
    virtual ~DialogsSubject() = default;
    virtual Dialogs& Boxes() = 0;
    // The program's event loop, which must run on while a box is open.
    virtual EventLoop& Loop() = 0;
    // How the user answers the next box.
    virtual void Answer(const UserAnswer& answer) = 0;
};

struct DialogsBackend {
    std::string name;
    std::function<std::unique_ptr<DialogsSubject>()> make;
};

inline void PrintTo(const DialogsBackend& backend, std::ostream* out) { *out << backend.name; }

// The behaviour the program relies on from every Dialogs (support/Dialogs.h).
class DialogsContract : public ::testing::TestWithParam<DialogsBackend> {
protected:
    void SetUp() override;
    DialogsSubject& Subject() { return *m_subject; }
    Dialogs& Boxes() { return m_subject->Boxes(); }

private:
    std::unique_ptr<DialogsSubject> m_subject;
};

std::string DialogsBackendName(const ::testing::TestParamInfo<DialogsBackend>& info);

}  // namespace tapwell::contract
