#include "frontend/qt/ThemePainter.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "app/WindowModel.h"
#include "frontend/qt/EntryField.h"
#include "frontend/qt/PanelFrame.h"

namespace tapwell {
namespace {

bool Ignored(const QWidget* w) { return w->property("tag").toString() == "ignore"; }

// A push button keeps the look it has, whatever its window takes: the
// theme's text colour on the system's button face could be unreadable.
// Every role is set, so that nothing of the window's palette reaches it.
void KeepOwnLook(QWidget* w) {
    const QPalette own = w->palette();
    QPalette pinned;
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = static_cast<QPalette::ColorGroup>(group);
            const auto r = static_cast<QPalette::ColorRole>(role);
            pinned.setBrush(g, r, own.brush(g, r));
        }
    }
    w->setPalette(pinned);
}

// `label`: the widget draws its own text in the button-text role (check and
// option boxes in some styles), so it takes the theme's text colour there too.
void Colour(QWidget* w, const QColor& back, const QColor& text, bool label = false) {
    QPalette p = w->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, back);
        p.setColor(group, QPalette::WindowText, text);
        if (label) p.setColor(group, QPalette::ButtonText, text);
        // Frames and rules are drawn in these: the theme's text colour.
        p.setColor(group, QPalette::Mid, text);
        p.setColor(group, QPalette::Light, back);
    }
    p.setColor(QPalette::Disabled, QPalette::Window, back);
    w->setPalette(p);
}

}  // namespace

void ApplyTheme(QWidget* window, const ThemeColours& theme) {
    if (!theme.HasTheme()) return;
    const QColor back = ToQColor(theme.BackValue()), text = ToQColor(theme.FontValue());
    // Push buttons first, while their palette is still the one they were made with.
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!qobject_cast<QCheckBox*>(button) && !qobject_cast<QRadioButton*>(button)) KeepOwnLook(button);
    }
    Colour(window, back, text);
    window->setAutoFillBackground(true);
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (Ignored(child)) continue;
        const bool box = qobject_cast<QCheckBox*>(child) || qobject_cast<QRadioButton*>(child);
        const bool themed = box || qobject_cast<QLabel*>(child) || qobject_cast<PanelFrame*>(child) ||
                            child->objectName() == window_model::kTableName ||
                            child->objectName() == window_model::kTitleBarName ||
                            child->objectName() == window_model::kControlBarName;
        if (themed) Colour(child, back, text, box);
    }
    window->update();
}

}  // namespace tapwell
