#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/WindowGestures.h"
#include "helpers/AppFixture.h"

namespace tapwell::test {

// A window that draws nothing and notes what the gestures and the state ask
// of it, one line a call ("menu menu", "drag", "redraw Image5", "run table",
// "show layout"), and keeps the menu items' captions and check marks.
class GestureHostLog : public GestureHost {
public:
    explicit GestureHostLog(Tapwell& app) : gestures(app, *this) {}

    // WindowHost: the state's changes go through the gestures, as in the windows.
    void StateChanged(StateChanges changes) override { gestures.StateChanged(changes); }
    void Minimise() override { calls.emplace_back("minimise"); }
    void RestoreNormal() override { calls.emplace_back("restore"); }
    void FocusStepField(int row, StepField field) override {
        calls.push_back("focus " + std::to_string(row) + " " + std::to_string(static_cast<int>(field)));
    }
    void FocusLiveX() override { calls.emplace_back("focus live x"); }

    // GestureHost
    void PopUpMenu(std::string_view menu) override {
        // What the counter item reads as the menu opens.
        calls.push_back("menu " + std::string(menu));
        shownCounter = captions["totclicks"];
        if (onMenu) onMenu(menu);
    }
    void BeginDrag() override { calls.emplace_back("drag"); }
    void RedrawPart(std::string_view part) override {
        redraws.emplace_back(part);
        if (gestures.Pressed(part)) pressedLooks.emplace_back(part);
    }
    void CloseSoon() override { calls.emplace_back("close soon"); }
    void RunSoon(bool single) override { calls.emplace_back(single ? "run single" : "run table"); }
    void SetMenuCaption(std::string_view item, const std::string& caption) override {
        captions[std::string(item)] = caption;
    }
    void SetMenuChecked(std::string_view item, bool checked) override { checks[std::string(item)] = checked; }
    void SetMenuShown(std::string_view item, bool shown) override { showing[std::string(item)] = shown; }
    void ShowLayout() override { shows.emplace_back("layout"); }
    void ShowHint() override { shows.emplace_back("hint"); }
    void ShowTable() override { shows.emplace_back("table"); }
    void ShowOnTop() override { shows.emplace_back("on top"); }
    void ShowSingle() override { shows.emplace_back("single"); }
    void ShowReadOut() override { shows.emplace_back("read-out"); }

    bool Showed(const std::string& what) const { return std::find(shows.begin(), shows.end(), what) != shows.end(); }
    bool Redrew(const std::string& part) const {
        return std::find(redraws.begin(), redraws.end(), part) != redraws.end();
    }
    void Forget() {
        calls.clear();
        redraws.clear();
        pressedLooks.clear();
        shows.clear();
    }

    WindowGestures gestures;
    std::vector<std::string> calls;
    std::vector<std::string> redraws;
    std::vector<std::string> pressedLooks;  // parts redrawn while they looked pressed
    std::vector<std::string> shows;
    std::map<std::string, std::string> captions;
    std::map<std::string, bool> checks;
    std::map<std::string, bool> showing;
    std::string shownCounter;  // the counter item's caption when the last menu opened
    std::function<void(std::string_view)> onMenu;
};

// Tapwell on the fakes with the gesture-logging window.
class GestureFixture : public AppFixture {
protected:
    GestureFixture() { app.SetWindowHost(&host); }
    ~GestureFixture() override { app.SetWindowHost(nullptr); }

    WindowGestures& Gestures() { return host.gestures; }
    // A press and release on the same part with the left button.
    void Click(WindowPart part) {
        Gestures().Press(part, PointerButton::Left);
        Gestures().Release(part, PointerButton::Left);
    }
    // Lets the loop turn: the window is told what changed.
    void Turn() { loop.Pump(); }

    GestureHostLog host{app};
};

}  // namespace tapwell::test
