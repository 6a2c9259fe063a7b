#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <vector>

#include "engine/ScreenPicker.h"

namespace tapwell {

// The screen picker of the Qt window program. PickRegion covers every
// screen with a frameless window on top of everything that shows the
// screen's part of the still, with a crosshair, the prompt in a box at the
// top and the rectangle being dragged (and its size); Escape, the right
// button or closing the window cancels. ConfirmPicture is a dialog with the
// picture, the text and OK and Cancel. Both run a local event loop.
class QtScreenPicker final : public ScreenPicker {
public:
    // What the ScreenReader's pixels are: the display's own (X11: Qt's
    // logical pixels times each screen's device pixel ratio) or the
    // desktop's logical ones (Wayland, where the compositor scales).
    enum class Pixels { Device, Logical };

    // One screen as Qt has it: its logical geometry and its pixel ratio.
    struct Screen {
        QRect geometry;
        qreal ratio = 1;
    };

    explicit QtScreenPicker(Pixels pixels = Pixels::Device, QWidget* parent = nullptr);
    // The window the preview belongs to and is centred on.
    void SetParent(QWidget* parent);

    std::optional<ScreenRect> PickRegion(const Image& screen, const std::string& prompt) override;
    bool ConfirmPicture(const Image& picture, const std::string& title, const std::string& text) override;

    // The part of a still of `stillSize` that each screen shows, in the
    // still's pixels: the still's pixel 0,0 lies at the top left of the
    // screens' bounding box.
    static std::vector<ScreenRect> StillParts(const std::vector<Screen>& screens, Pixels pixels, ScreenSize stillSize);

    // The object names the tests find the windows by.
    static constexpr const char* kOverlayName = "screenPickerOverlay";
    static constexpr const char* kPreviewName = "picturePreview";
    static constexpr const char* kPreviewPictureName = "previewPicture";
    static constexpr const char* kPreviewTextName = "previewText";
    static constexpr const char* kPreviewButtonsName = "previewButtons";

private:
    Pixels m_pixels;
    QPointer<QWidget> m_parent;
    bool m_picking = false;
};

}  // namespace tapwell
