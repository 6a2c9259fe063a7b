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

namespace wm = window_model;
constexpr const char* kPanelName = "Frame3";

constexpr int kSmallestCaptionPixels = 8;

}  // namespace

SingleClickPanel::SingleClickPanel(QWidget* parent, Tapwell& app, SingleClickCallbacks callbacks)
    : PanelFrame(art::Words(wm::Named(kPanelName).caption), parent), m_app(app), m_callbacks(std::move(callbacks)) {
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
        field->onMove = [this, f, field](Qt::MouseButtons) {
            m_callbacks.setHint(QString::fromStdString(SingleClickEditor::FieldHint(f, field->text().toStdString())));
        };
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
    m_marker->setGeometry(art::DesignRect(wm::Named("Image16").rect));
    m_marker->onPress = [this](Qt::MouseButton) {
        m_markerHidden = true;
        m_marker->update();
        if (m_callbacks.showClickTypeMenu) m_callbacks.showClickTypeMenu(QCursor::pos());
        m_markerHidden = false;
        m_marker->update();
    };
    m_start = new PictureWidget(this, "Image9",
                                [this](QPainter& p, const QRectF& r) { art::SmallStart(p, r, m_startPressed); });
    m_start->setGeometry(art::DesignRect(wm::Named("Image9").rect));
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
            if (m_callbacks.startRun) m_callbacks.startRun();
        });
    };
    m_start->onMove = [this](Qt::MouseButtons) { m_callbacks.setHint(art::HintOver("Image9")); };
    m_loop = new PictureWidget(
        this, "Image11", [this](QPainter& p, const QRectF& r) { art::SmallLoop(p, r, m_app.State().single->loop); });
    m_loop->setGeometry(art::DesignRect(wm::Named("Image11").rect));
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
    m_loop->onMove = [this](Qt::MouseButtons) { m_callbacks.setHint(art::HintOver("Image11")); };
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
    if (!single.loop) m_loop->setProperty("armed", false);
    m_loop->update();
    m_start->update();
}

void SingleClickPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && m_callbacks.showMainMenu) m_callbacks.showMainMenu();
}

void SingleClickPanel::mouseMoveEvent(QMouseEvent* event) {
    m_callbacks.setHint(art::HintOver(kPanelName));
    if ((event->buttons() & Qt::LeftButton) && m_callbacks.beginDrag) m_callbacks.beginDrag();
}

}  // namespace tapwell
