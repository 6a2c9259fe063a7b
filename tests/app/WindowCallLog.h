#pragma once

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "helpers/AppFixture.h"
#include "helpers/ChangeLog.h"

namespace tapwell::test {

// A recording window that also logs the calls of the window's life (moving,
// the tutorial, colours, closing the other windows) in `calls`, the parts of
// each turn's changes in `changes` (so Count is the turns that held a part),
// and answers with a size the test chooses.
class WindowCallLog : public RecordingWindow {
public:
    using RecordingWindow::RecordingWindow;

    void StateChanged(StateChanges turn) override {
        RecordingWindow::StateChanged(turn);
        for (StateChange part : PartsOf(turn)) {
            changes.push_back(part);
            if (onChange) onChange(part);
        }
    }
    void Minimise() override {
        RecordingWindow::Minimise();
        if (onMinimise) onMinimise();
    }
    void MoveTo(double x, double y) override {
        char text[64];
        std::snprintf(text, sizeof text, "move %.1f,%.1f", x, y);
        calls.emplace_back(text);
    }
    double Width() const override { return width; }
    double Height() const override { return height; }
    void OpenTutorial() override {
        calls.push_back("tutorial");
        if (onTutorial) onTutorial();
    }
    void ApplyColours() override {
        calls.push_back("colours");
        if (onColours) onColours();
    }
    void CloseOtherWindows() override { calls.push_back("close others"); }

    int Count(StateChange change) const { return static_cast<int>(std::count(changes.begin(), changes.end(), change)); }
    // Position of a call in `calls`, or -1.
    int IndexOf(const std::string& call) const {
        auto it = std::find(calls.begin(), calls.end(), call);
        return it == calls.end() ? -1 : static_cast<int>(it - calls.begin());
    }

    double width = layout::kWindowWidth;
    double height = 188.334;
    std::vector<StateChange> changes;
    std::function<void()> onMinimise;
    std::function<void()> onTutorial;
    // Runs when the colours are applied, as the window reads the theme then.
    std::function<void()> onColours;
    std::function<void(StateChange)> onChange;
};

// Tapwell on the fakes with the call-logging window.
class WindowLogFixture : public AppFixture {
protected:
    WindowLogFixture() { app.SetWindowHost(&log); }
    WindowCallLog log{state};
};

}  // namespace tapwell::test
