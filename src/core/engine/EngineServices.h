#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "common/FileIo.h"
#include "common/TapwellError.h"
#include "engine/EventLoop.h"
#include "engine/InputOps.h"
#include "engine/ScreenReader.h"
#include "engine/WindowHost.h"
#include "settings/SettingsStore.h"
#include "support/Dialogs.h"

namespace tapwell {

// The services the engine works through.
struct EngineServices {
    InputOps& input;
    EventLoop& loop;
    Dialogs& dialogs;
    SettingsStore& settings;
    WindowHost& window;
    // The shared error step, with the label of the handler that trapped the error.
    std::function<void(const TapwellError&, std::string_view procedure)> errorStep;
    // Tells the user that a save failed (file and reason).
    std::function<void(const WriteResult&)> reportWriteFailure;
    // What is on the screen, for steps that wait for a colour or a picture;
    // null where the desktop has no way to read it (such a step then acts as
    // its time-out says, with a message).
    ScreenReader* screen = nullptr;
    // Where the pictures of those steps are; empty: the settings file's
    // folder, the data folder. The player, which plays a copy of the file,
    // gives the folder of the file it plays.
    std::filesystem::path pictureFolder = {};

    void ReportIfFailed(const WriteResult& result) const {
        if (!result && reportWriteFailure) reportWriteFailure(result);
    }
};

}  // namespace tapwell
