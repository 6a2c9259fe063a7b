/*
 * Builds the panel's widgets in code and wires each one to the application object or to a callback
 * of the owner. Typing goes to the single-click editor, which may hand back corrected text. In the
 * other direction Refresh copies the application's state into the fields, their colours and the
 * switches. The pictures are painted from the panel's own flags or from the live state, so a
 * change shows after an update().
 */
#include "window/SingleClickPanel.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include "app/SingleClickEditor.h"
#include "app/Tapwell.h"
#include "common/ColourWords.h"
#include "window/Art.h"
#include "window/FitFont.h"

namespace tapwell {
namespace {

// The constructor and Refresh both walk this table. Widgets are stored by the value of `field`, so
// the order of entries is free, but each value must be a valid index into the five slots of
// m_fields.
struct JobPlace {
    JobField field;
    const char* name;
    int x, y, width, maxLength;
};
constexpr JobPlace kPlaces[] = {
    {JobField::X, "Text3", 32, 16, 25, kMaxPositionChars}, {JobField::Y, "Text4", 32, 40, 25, kMaxPositionChars},
    {JobField::Minutes, "Text5", 88, 16, 25, 0},           {JobField::Seconds, "Text6", 88, 40, 25, 0},
    {JobField::Clicks, "Text7", 120, 28, 18, 0},
};

constexpr int kSmallestCaptionPixels = 8;

}  // namespace

// The owner must supply setHint, which is called without a test; the other callbacks may be left
// empty.
SingleClickPanel::SingleClickPanel(QWidget* parent, Tapwell& app, SingleClickCallbacks callbacks)
    : PanelFrame("Single-Click", parent), m_app(app), m_callbacks(std::move(callbacks)) {
    setObjectName("Frame3");
    setMouseTracking(true);
    struct Caption {
        const char* text;
        int x, y, index;
        int fieldX;  // where the field to its right begins
    };
    // The room for a caption is fieldX - 1 - x: "Mins" starts at 64 and its field at 88, which
    // leaves 23 pixels.
    for (Caption c : {Caption{"X=", 16, 19, 2, 32}, Caption{"Y=", 16, 43, 3, 32}, Caption{"Mins", 64, 19, 4, 88},
                      Caption{"Secs", 62, 43, 5, 88}}) {
        auto* label = new QLabel(c.text, this);
        label->setObjectName(QString("Label1(%1)").arg(c.index));
        // A caption ends a pixel before its field: narrower or smaller if the
        // font is too wide for the design's places ("Mins" in most fonts).
        label->setFont(FontThatFits(font(), c.text, c.fieldX - 1 - c.x, label, kSmallestCaptionPixels));
        label->adjustSize();
        label->move(c.x, c.y - 2);
        // The mouse goes through the captions to the panel, so its menu, drag and hint clearing
        // work over them too.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    for (const JobPlace& place : kPlaces) {
        auto* field = new EntryField(this, place.name);
        field->setGeometry(place.x, place.y, place.width, 19);
        field->SetTypingLimit(place.maxLength);
        const JobField f = place.field;
        if (f == JobField::Clicks) field->setToolTip("# of clicks");
        // The editor hears of the focus first, so that Refresh shows whatever it changed. The
        // clicks field has no such step and is only refreshed.
        field->onFocusIn = [this, f] {
            if (f != JobField::Clicks) m_app.SingleEditor().FieldGotFocus(f);
            Refresh();
        };
        field->onMove = [this, f, field](Qt::MouseButtons) {
            m_callbacks.setHint(QString::fromStdString(SingleClickEditor::FieldHint(f, field->text().toStdString())));
        };
        // textEdited is sent for the user's typing and not for setText, so writing the corrected
        // text back does not call this handler again.
        connect(field, &QLineEdit::textEdited, this, [this, f, field](const QString& text) {
            std::string shown = m_app.SingleEditor().FieldChanged(f, text.toStdString());
            // The corrected text ("60") is already stored.
            if (field->text().toStdString() != shown) field->setText(QString::fromStdString(shown));
        });
        m_fields[static_cast<size_t>(f)] = field;
    }
    m_marker = new PictureWidget(this, "Image16", [this](QPainter& p, const QRectF& r) {
        if (!m_markerHidden) art::ClickTypeMarker(p, r);
    });
    m_marker->setGeometry(120, 48, 18, 8);
    // The marker stays hidden for as long as the menu is open: the callback returns only once the
    // menu has closed, and then the flag is cleared.
    m_marker->onPress = [this](Qt::MouseButton) {
        m_markerHidden = true;
        m_marker->update();
        if (m_callbacks.showClickTypeMenu) m_callbacks.showClickTypeMenu(QCursor::pos());
        m_markerHidden = false;
        m_marker->update();
    };
    m_start = new PictureWidget(this, "Image9",
                                [this](QPainter& p, const QRectF& r) { art::SmallStart(p, r, m_startPressed); });
    m_start->setGeometry(16, 64, 72, 13);
    m_start->setCursor(art::WindowCursor());
    m_start->onPress = [this](Qt::MouseButton) {
        m_startPressed = true;  // the pressed picture shows
        m_start->update();
    };
    m_start->onRelease = [this](Qt::MouseButton) {
        m_startPressed = false;
        m_start->update();
        // After this event: the run is a loop of its own.
        QTimer::singleShot(0, this, [this] {
            // The timer has the panel as its context, so a panel destroyed in the meantime starts
            // no run.
            if (m_callbacks.startRun) m_callbacks.startRun();
        });
    };
    m_start->onMove = [this](Qt::MouseButtons) { m_callbacks.setHint("START"); };
    m_loop = new PictureWidget(
        this, "Image11", [this](QPainter& p, const QRectF& r) { art::SmallLoop(p, r, m_app.State().single->loop); });
    m_loop->setGeometry(96, 64, 42, 12);
    // From off, the press switches the loop on and its release sets "armed". The next press finds
    // the loop on and changes nothing; its release finds "armed" set, clears it and switches the
    // loop off.
    m_loop->onPress = [this](Qt::MouseButton) {
        if (!m_app.State().single->loop) m_app.SetSingleClickLoop(true);
        m_loop->update();
    };
    m_loop->onRelease = [this](Qt::MouseButton) {
        // A release on the lit picture switches it off; the press that lit it
        // is followed by its own release, so only a later release counts.
        if (m_loop->property("armed").toBool()) {
            m_loop->setProperty("armed", false);
            m_app.SetSingleClickLoop(false);
        } else if (m_app.State().single->loop) {
            m_loop->setProperty("armed", true);
        }
        m_loop->update();
    };
    m_loop->onMove = [this](Qt::MouseButtons) { m_callbacks.setHint("LOOP"); };
}

void SingleClickPanel::Refresh() {
    const SingleClickState& single = *m_app.State().single;
    for (const JobPlace& place : kPlaces) {
        EntryField* field = m_fields[static_cast<size_t>(place.field)];
        field->ShowText(QString::fromStdString(JobText(single.job, place.field)));
        const size_t mark = static_cast<size_t>(place.field);
        // The clicks field is tested first, so it is never drawn red and emptyMarks is not read
        // for it.
        const bool red = place.field != JobField::Clicks && single.emptyMarks[mark];
        field->SetColours(red ? kRed : kNavy, kYellow);
    }
    // The loop may have been switched off elsewhere. If "armed" were left set, the release of the
    // press that next lights the picture would switch it straight off again.
    if (!single.loop) m_loop->setProperty("armed", false);
    m_loop->update();
    m_start->update();
}

void SingleClickPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && m_callbacks.showMainMenu) m_callbacks.showMainMenu();
}

void SingleClickPanel::mouseMoveEvent(QMouseEvent* event) {
    m_callbacks.setHint("");
    if ((event->buttons() & Qt::LeftButton) && m_callbacks.beginDrag) m_callbacks.beginDrag();
}

}  // namespace tapwell
