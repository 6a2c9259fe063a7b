#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/ScreenReader.h"
#include "platform/portal/SessionBus.h"

namespace tapwell {

// The screen of KDE Plasma on Wayland, through KWin's screenshot service on
// the session bus (org.kde.KWin.ScreenShot2, CaptureArea): KWin offers no
// wlroots screen copy. KWin hands its screenshots only to programs that an
// installed desktop entry names with X-KDE-DBUS-Restricted-Interfaces=
// org.kde.KWin.ScreenShot2 (Tapwell's own entry does): any other caller is
// refused, and CannotRead says so. Each read is one call, the pixels
// coming back over a pipe, in the layout's logical pixels.
class KwinScreenReader final : public ScreenReader {
public:
    // `size` gives the screen's size (the input's). Null with `problem` set
    // when the session bus cannot be reached.
    static std::unique_ptr<KwinScreenReader> Open(const std::string& busAddress, std::function<ScreenSize()> size,
                                                  std::string& problem);

    ScreenSize Size() override { return m_size(); }
    std::string CannotRead() override;
    ScreenRead Read(const ScreenRect& area, Image& into) override;

    static constexpr const char* kInterface = "org.kde.KWin.ScreenShot2";

private:
    KwinScreenReader(SessionBus bus, std::function<ScreenSize()> size);
    // One capture; fails with the reason, KWin's refusal among them.
    ScreenRead Capture(const ScreenRect& area, Image& into);

    SessionBus m_bus;
    std::function<ScreenSize()> m_size;
    bool m_readOnce = false;  // a capture has worked: KWin lets us
};

}  // namespace tapwell
