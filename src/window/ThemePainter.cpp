#include "window/ThemePainter.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include "window/EntryField.h"
#include "window/PanelFrame.h"

namespace tapwell {
namespace {

bool Ignored(const QWidget* w) { return w->property("tag").toString() == "ignore"; }

void Colour(QWidget* w, const QColor& back, const QColor& text) {
    QPalette p = w->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, back);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::ButtonText, text);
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
    Colour(window, back, text);
    window->setAutoFillBackground(true);
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (Ignored(child)) continue;
        const bool themed = qobject_cast<QLabel*>(child) || qobject_cast<PanelFrame*>(child) ||
                            qobject_cast<QCheckBox*>(child) || qobject_cast<QRadioButton*>(child) ||
                            child->objectName() == "Frame2" || child->objectName() == "Frame4" ||
                            child->objectName() == "Frame5";
        if (themed) Colour(child, back, text);
    }
    window->update();
}

}  // namespace tapwell
