#pragma once

#include <QPointer>
#include <QWidget>

#include "support/Dialogs.h"

namespace tapwell {

// Message and input boxes as Qt dialogs. They run modally with exec(), which
// keeps Qt's event loop, and so the program's timers and hot keys, going.
class QtDialogs final : public Dialogs {
public:
    // The boxes are centred on `parent` when there is one; the window that
    // exists later can be named with SetParent.
    explicit QtDialogs(QWidget* parent = nullptr);
    void SetParent(QWidget* parent);

    DialogAnswer MessageBox(const std::string& text, const std::string& title, MessageButtons buttons,
                            MessageIcon icon) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText,
                                        std::optional<DialogPosition> position = std::nullopt) override;

private:
    QPointer<QWidget> m_parent;
};

}  // namespace tapwell
