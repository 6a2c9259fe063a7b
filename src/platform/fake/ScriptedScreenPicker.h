#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/ScreenPicker.h"

namespace tapwell {

// A screen picker for tests: answers with the rectangles and confirmations
// queued, in order (nothing and false once they run out), and notes what it
// was shown.
class ScriptedScreenPicker : public ScreenPicker {
public:
    std::optional<ScreenRect> PickRegion(const Image& screen, const std::string& prompt) override {
        shownScreens.push_back(screen);
        prompts.push_back(prompt);
        if (regions.empty()) return std::nullopt;
        std::optional<ScreenRect> answer = regions.front();
        regions.pop_front();
        return answer;
    }
    bool ConfirmPicture(const Image& picture, const std::string& title, const std::string& text) override {
        confirmedPictures.push_back(picture);
        confirmTexts.push_back(title + "\n" + text);
        if (confirmations.empty()) return false;
        const bool answer = confirmations.front();
        confirmations.pop_front();
        return answer;
    }

    std::deque<std::optional<ScreenRect>> regions;  // the answers of PickRegion, in order
    std::deque<bool> confirmations;                 // the answers of ConfirmPicture, in order
    std::vector<Image> shownScreens;
    std::vector<std::string> prompts;
    std::vector<Image> confirmedPictures;
    std::vector<std::string> confirmTexts;
};

}  // namespace tapwell
