#include "frontend/qt/SingleClickPanel.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include "app/SingleClickEditor.h"
#include "app/Tapwell.h"
#include "common/ColourWords.h"
#include "frontend/qt/Art.h"
#include "frontend/qt/FitFont.h"
#include "frontend/qt/ForwardGestures.h"

namespace tapwell {
namespace {

namespace wm = window_model;
constexpr const char* kPanelName = "Frame3";

constexpr int kSmallestCaptionPixels = 8;

}  // namespace

SingleClickPanel::SingleClickPanel(QWidget* parent, Tapwell& app, WindowGestures& gestures)
    : PanelFrame(art::Words(wm::Named(kPanelName).caption), parent), m_app(app), m_gestures(gestures) {
    setObjectName(kPanelName);
    setMouseTracking(true);
    for (const wm::Caption& c : wm::kCaptions) {
        if (std::string_view(c.parent) != kPanelName) continue;
        auto* label = new QLabel(c.text, this);
        label->setObjectName(c.name);
        // A caption ends a pixel before its field: narrower or smaller if the
        // font is too wide for the design's places ("Mins" in most fonts).
        label->setFont(FontThatFits(font(), c.text, c.fieldX - 1 - c.x, label, kSmallestCaptionPixels));
        label->adjustSize();
        label->move(c.x, c.y);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    for (const wm::JobFieldPlace& place : wm::kJobFields) {
        const wm::Control& model = wm::Named(place.name);
        auto* field = new EntryField(this, place.name);
        field->setGeometry(art::DesignRect(model.rect));
        field->SetTypingLimit(model.maxLength);
        field->setToolTip(art::Words(model.tooltip));
        const JobField f = place.field;
        field->onFocusIn = [this, f] {
            if (f != JobField::Clicks) m_app.SingleEditor().FieldGotFocus(f);
            Refresh();
        };
        field->onMove = [this, name = place.name](Qt::MouseButtons buttons) {
            m_gestures.Move(WindowPart{name}, LeftHeld(buttons));
        };
        connect(field, &QLineEdit::textEdited, this, [this, f, field](const QString& text) {
            std::string shown = m_app.SingleEditor().FieldChanged(f, text.toStdString());
            // The corrected text ("60") is already stored.
            if (field->text().toStdString() != shown) field->setText(QString::fromStdString(shown));
        });
        m_fields[static_cast<size_t>(f)] = field;
    }
    m_marker = new PictureWidget(this, "Image16", [this](QPainter& p, const QRectF& r) {
        if (!m_gestures.MarkerHidden()) art::ClickTypeMarker(p, r);
    });
    m_marker->setGeometry(art::DesignRect(wm::Named("Image16").rect));
    ForwardGestures(m_marker, m_gestures, "Image16");
    m_start = new PictureWidget(
        this, "Image9", [this](QPainter& p, const QRectF& r) { art::SmallStart(p, r, m_gestures.Pressed("Image9")); });
    m_start->setGeometry(art::DesignRect(wm::Named("Image9").rect));
    m_start->setCursor(art::WindowCursor());
    ForwardGestures(m_start, m_gestures, "Image9");
    m_loop = new PictureWidget(
        this, "Image11", [this](QPainter& p, const QRectF& r) { art::SmallLoop(p, r, m_app.State().single->loop); });
    m_loop->setGeometry(art::DesignRect(wm::Named("Image11").rect));
    ForwardGestures(m_loop, m_gestures, "Image11");
}

void SingleClickPanel::Refresh() {
    const SingleClickState& single = *m_app.State().single;
    for (const wm::JobFieldPlace& place : wm::kJobFields) {
        EntryField* field = m_fields[static_cast<size_t>(place.field)];
        field->ShowText(QString::fromStdString(JobText(single.job, place.field)));
        const size_t mark = static_cast<size_t>(place.field);
        const bool red = place.field != JobField::Clicks && single.emptyMarks[mark];
        field->SetColours(red ? wm::kMarkedFieldBack : wm::kFieldBack, wm::kFieldText);
    }
    m_loop->update();
    m_start->update();
}

void SingleClickPanel::mousePressEvent(QMouseEvent* event) {
    m_gestures.Press(WindowPart{kPanelName}, ButtonOf(event->button()));
}

void SingleClickPanel::mouseMoveEvent(QMouseEvent* event) {
    m_gestures.Move(WindowPart{kPanelName}, LeftHeld(event->buttons()));
}

}  // namespace tapwell
