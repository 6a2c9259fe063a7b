#include "frontend/qt/AboutBox.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

#include "app/Tapwell.h"
#include "common/ColourWords.h"
#include "common/Version.h"
#include "options/ColourTheme.h"
#include "frontend/qt/EntryField.h"
#include "frontend/qt/HelpMenu.h"
#include "frontend/qt/ThemePainter.h"

namespace tapwell {
namespace {

// Laid out in pixels at 96 dots per inch (15 twips each).
constexpr QSize kAboutClientSize(325, 214);

const char* const kCredits =
    "Tapwell waits, moves the pointer, clicks and types for you, from one "
    "single-click job or from a table of steps.\n"
    "\n"
    "The manual opens from Help in the About menu (right mouse button on the "
    "main window).\n"
    "\n"
    "Made with Qt 6 Widgets. On Linux, clicks and keys go through the XTest "
    "extension and the global keys are read with XInput 2.\n"
    "\n"
    "Thanks to everyone who sent an error log: each one made a later build better.";

}  // namespace

AboutBox::AboutBox(QWidget* parent, Tapwell& app) : QWidget(parent, Qt::Dialog), m_app(app) {
    setObjectName("frmAbout");
    setWindowTitle("About");
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kAboutClientSize);
    setMouseTracking(true);

    const MakerSettings maker = MakeHelp(app).Maker();

    QLabel* title = AddLabel("Label6", QString::fromStdString(AppCaption()), 13.5, QRect(8, 4, 0, 0));
    title->adjustSize();
    QLabel* build = AddLabel("Label1", QString("Build %1").arg(kVersionRevision), 8.25, QRect(260, 32, 0, 0));
    build->adjustSize();
    AddLabel("Label2", "E-Mail:", 9.75, QRect(8, 36, 49, 16));
    m_mail = AddLabel("Label5", QString::fromStdString(maker.supportMail), 9.75, QRect(76, 36, 151, 16));
    m_mail->setToolTip("Email me");
    AddLabel("Label3", "Website:", 9.75, QRect(8, 56, 62, 16));
    m_webSite = AddLabel("Label4", QString::fromStdString(maker.webSite), 9.75, QRect(76, 56, 157, 16));
    m_webSite->setToolTip("Launch my website");
    // Blue links read as links on the design's grey; a theme's background may
    // be blue itself, so there the links take the theme's text colour, which
    // the user chose to read on it, and stay underlined.
    const ThemeColours theme = ReadTheme(app.Settings());
    m_alwaysUnderlined = theme.HasTheme();
    for (QLabel* link : {m_mail, m_webSite}) {
        FitLink(link);
        if (m_alwaysUnderlined) {
            Underline(link, true);
        } else {
            QPalette p = link->palette();
            p.setColor(QPalette::WindowText, ToQColor(kBlue));
            link->setPalette(p);
        }
        link->setCursor(Qt::PointingHandCursor);
        link->setMouseTracking(true);
        link->installEventFilter(this);
    }

    auto* credits = new QPlainTextEdit(this);
    credits->setObjectName("Text1");
    credits->setGeometry(4, 80, 317, 97);
    credits->setReadOnly(true);
    credits->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    credits->setPlainText(kCredits);

    auto* updates = new QPushButton("Updates", this);
    updates->setObjectName("Command3");
    updates->setGeometry(88, 180, 81, 29);
    connect(updates, &QPushButton::clicked, this, [this] { UpdatesPressed(); });
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("Command1");
    ok->setGeometry(248, 180, 73, 29);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { OkPressed(); });

    ApplyTheme(this, theme);
}

QLabel* AboutBox::AddLabel(const QString& name, const QString& text, double points, QRect place) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    QFont font;
    font.setFamilies({"MS Sans Serif", "DejaVu Sans"});
    font.setPointSizeF(points);
    font.setBold(true);
    label->setFont(font);
    if (place.width() > 0) {
        label->setGeometry(place);
    } else {
        label->move(place.topLeft());
    }
    return label;
}

void AboutBox::FitLink(QLabel* link) {
    // An address longer than its place (a font wider than the design's, a
    // long stored address) may take the free room to its right, up to the
    // next label or the box's edge; what still does not fit gets a smaller
    // font rather than being cut off.
    int right = kAboutClientSize.width() - 4;
    for (QLabel* other : findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        const QRect g = other->geometry();
        if (other != link && g.left() > link->x() && g.top() < link->geometry().bottom() && g.bottom() > link->y()) {
            right = std::min(right, g.left() - 4);
        }
    }
    const int room = std::max(link->width(), right - link->x());
    QFont font = link->font();
    while (link->sizeHint().width() > room && font.pointSizeF() > 7.0) {
        font.setPointSizeF(font.pointSizeF() - 0.25);
        link->setFont(font);
    }
    link->resize(std::max(link->width(), std::min(link->sizeHint().width(), room)), link->height());
}

void AboutBox::OkPressed() { close(); }

void AboutBox::UpdatesPressed() { MakeHelp(m_app).AboutUpdates(); }

void AboutBox::Label4_Click() {
    MakeHelp(m_app).OpenWebSiteLink(m_webSite->text().toStdString());
    close();
}

void AboutBox::Label5_Click() {
    MakeHelp(m_app).OpenMailLink(m_mail->text().toStdString());
    close();
}

void AboutBox::Underline(QLabel* link, bool on) {
    on = on || m_alwaysUnderlined;
    QFont font = link->font();
    if (font.underline() == on) return;
    font.setUnderline(on);
    link->setFont(font);
}

bool AboutBox::eventFilter(QObject* watched, QEvent* event) {
    auto* link = qobject_cast<QLabel*>(watched);
    if (link != m_webSite && link != m_mail) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::Enter: Underline(link, true); break;
        case QEvent::MouseMove:
            // Kept from the box: a move that reaches the background removes the underlines.
            Underline(link, true);
            return true;
        case QEvent::Leave: Underline(link, false); break;
        case QEvent::MouseButtonRelease: {
            // A click: pressed and released over the same link.
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && link->rect().contains(mouse->position().toPoint())) {
                if (link == m_webSite) {
                    Label4_Click();
                } else {
                    Label5_Click();
                }
                return true;
            }
            break;
        }
        default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void AboutBox::mouseMoveEvent(QMouseEvent* event) {
    Underline(m_webSite, false);
    Underline(m_mail, false);
    QWidget::mouseMoveEvent(event);
}

}  // namespace tapwell
