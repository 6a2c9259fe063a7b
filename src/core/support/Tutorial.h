#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "common/FileIo.h"
#include "settings/SettingsStore.h"
#include "support/TutorialMarks.h"

namespace tapwell {

// The tutorial window's steps: one paragraph at a time, each with the fields
// of the first step row that it explains marked red (through TutorialMarks).
class Tutorial {
public:
    static constexpr std::string_view kCaption = "Simulator";
    static constexpr std::string_view kIntro =
        "This feature of the program will show you step by step how to use the program";
    // Shown by "Next->", by the counter before the press. Kept word for word,
    // as users have seen them.
    static constexpr std::array<std::string_view, 5> kParagraphs = {
        "Take a look at the main window.  You should see Inteval field boxes colored red.  Those are your intervals.  "
        "First red box is the minutes field, second one is the seconds.  Basically what this means is, cursors will "
        "pause for that long until moving to the next step.",
        "Take a look again at the main window.  Now you should see 2 textboxes colored in red.  Those are your X and Y "
        "coordinates.  You can either manually input the coordinates or press F12 to copy the coordinate of cursor's "
        "current position.  Move your mouse around the screen and keep on pressing F12, doing so should give you a "
        "better understanding how to set up the main part of the program.",
        "Now a box that is colored in red is the clicks field, meaning how many times should the mouse click a button "
        "before moving to the next step.  To the right of the clicks box you will see 2 small squares, one is red the "
        "other one is green.  This represents which button to press, left or right.  If the left little square is "
        "green than the button that will be pressed is left, if right little square is green - right mouse button will "
        "be pressed.",
        "The L stands for loop.  You can loop the whole table, but you can also loop each single step.  The red box is "
        "where you enter the number of how many times you want the step to loop.",
        "If you still have questions about the basic functions of the program, check out the help file.  Also you can "
        "contact me and I'll be glad to help.",
    };
    static constexpr std::string_view kNextCaption = "Next->";
    static constexpr std::string_view kCloseCaption = "Close";
    static constexpr std::string_view kHelpCaption = "Help";
    // The last paragraph's press turns "Next->" into this.
    static constexpr int kLastParagraph = 4;

    // What the window does after a press of "Next->".
    enum class After { FocusMainWindow, CloseWindow };

    Tutorial(TutorialMarks& marks, SettingsStore& settings, std::function<void(const WriteResult&)> reportWriteFailure);

    // The window loaded: counter 0, the introduction, and "FirstRun" = "1"
    // so that the next start greets no more.
    void Form_Load();
    // "Next->".
    After Next();
    // "Close": no field stays red.
    void Close();

    int Counter() const { return m_counter; }
    std::string_view Text() const { return m_text; }
    std::string_view NextCaption() const { return m_nextCaption; }
    bool CloseVisible() const { return m_closeVisible; }
    bool HelpVisible() const { return m_helpVisible; }

private:
    TutorialMarks& m_marks;
    SettingsStore& m_settings;
    std::function<void(const WriteResult&)> m_reportWriteFailure;
    int m_counter = 0;
    std::string_view m_text = kIntro;
    std::string_view m_nextCaption = kNextCaption;
    bool m_closeVisible = true;
    bool m_helpVisible = false;
};

}  // namespace tapwell
