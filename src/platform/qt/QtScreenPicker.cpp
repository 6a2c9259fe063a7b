#include "platform/qt/QtScreenPicker.h"

#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tapwell {
namespace {

// The most of the screen the preview's picture takes before it is scaled down.
constexpr qreal kPreviewRoom = 0.6;
// What lies outside the rectangle is dimmed this much, so the rectangle stands out.
const QColor kDim(0, 0, 0, 96);
// The prompt's and the size's boxes: light text on dark, whatever the screen shows.
const QColor kBoxBack(24, 24, 24, 224);
const QColor kBoxEdge(255, 255, 255, 96);
const QColor kBoxText(255, 255, 255);

// A picture's pixels as Qt's (0xAARRGGBB in both), without a copy: the image
// must outlive it.
QImage ViewOf(const Image& image, QImage::Format format) {
    return QImage(reinterpret_cast<const uchar*>(image.pixels.data()), image.width, image.height,
                  static_cast<qsizetype>(image.width) * 4, format);
}

class Overlay;

// What the overlays of one pick share: the still, the drag and the answer.
struct PickSession {
    QImage still;
    ScreenSize size;
    QString prompt;
    std::optional<QPoint> anchor;  // where the drag began, in the still's pixels
    QPoint current;
    std::vector<Overlay*> overlays;
    std::optional<ScreenRect> answer;
    bool done = false;
    QEventLoop loop;

    QRect Selection() const {
        if (!anchor) return {};
        const int left = std::min(anchor->x(), current.x()), top = std::min(anchor->y(), current.y());
        return {left, top, std::abs(current.x() - anchor->x()), std::abs(current.y() - anchor->y())};
    }
    void Finish(std::optional<ScreenRect> result) {
        if (done) return;
        done = true;
        answer = result;
        loop.quit();
    }
    void Changed();
};

// One screen's window of the pick.
class Overlay final : public QWidget {
public:
    Overlay(PickSession& session, QScreen* screen, const ScreenRect& part)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
          m_session(session),
          m_part(part),
          m_geometry(screen->geometry()) {
        setObjectName(QtScreenPicker::kOverlayName);
        setWindowTitle(QStringLiteral("Tapwell"));
        // Modal: the main window takes no input meanwhile, and closing the
        // program's boxes from outside finds it.
        setWindowModality(Qt::ApplicationModal);
        setCursor(Qt::CrossCursor);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setScreen(screen);
        setGeometry(m_geometry);
    }

    // A point of this window in the still's pixels, within the still.
    QPoint ToStill(QPointF local) const {
        const qreal scaleX = m_geometry.width() > 0 ? qreal(m_part.width) / m_geometry.width() : 1;
        const qreal scaleY = m_geometry.height() > 0 ? qreal(m_part.height) / m_geometry.height() : 1;
        const int x = m_part.x + static_cast<int>(std::lround(local.x() * scaleX));
        const int y = m_part.y + static_cast<int>(std::lround(local.y() * scaleY));
        return {std::clamp(x, 0, m_session.size.width), std::clamp(y, 0, m_session.size.height)};
    }
    QRectF ToLocal(const QRect& still) const {
        const qreal scaleX = m_part.width > 0 ? qreal(m_geometry.width()) / m_part.width : 1;
        const qreal scaleY = m_part.height > 0 ? qreal(m_geometry.height()) / m_part.height : 1;
        return {(still.x() - m_part.x) * scaleX, (still.y() - m_part.y) * scaleY, still.width() * scaleX,
                still.height() * scaleY};
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        // What of this screen's part the still has (all of it, unless the
        // screens changed since it was read).
        const ScreenRect source = Intersection(m_part, {0, 0, m_session.size.width, m_session.size.height});
        if (!source.Empty()) {
            painter.drawImage(ToLocal(QRect(source.x, source.y, source.width, source.height)), m_session.still,
                              QRectF(source.x, source.y, source.width, source.height));
        }
        const QRect selection = m_session.Selection();
        const QRectF shown = ToLocal(selection);
        QPainterPath dimmed;
        dimmed.setFillRule(Qt::OddEvenFill);
        dimmed.addRect(QRectF(rect()));
        if (m_session.anchor) dimmed.addRect(shown);
        painter.fillPath(dimmed, kDim);
        if (m_session.anchor) DrawSelection(painter, selection, shown);
        DrawPrompt(painter);
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::RightButton) {
            m_session.Finish(std::nullopt);
            return;
        }
        if (event->button() != Qt::LeftButton) return;
        m_session.anchor = ToStill(event->position());
        m_session.current = *m_session.anchor;
        m_session.Changed();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!m_session.anchor) return;
        m_session.current = ToStill(event->position());
        m_session.Changed();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton || !m_session.anchor) return;
        m_session.current = ToStill(event->position());
        const QRect selection = m_session.Selection();
        // A click, or a line, is no picture.
        if (selection.width() < 2 || selection.height() < 2) {
            m_session.Finish(std::nullopt);
            return;
        }
        m_session.Finish(ScreenRect{selection.x(), selection.y(), selection.width(), selection.height()});
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) m_session.Finish(std::nullopt);
    }
    void closeEvent(QCloseEvent* event) override {
        m_session.Finish(std::nullopt);
        event->accept();
    }

private:
    // The rectangle in white with black dashes over it, which shows on any
    // picture, and its size in pixels beside it.
    void DrawSelection(QPainter& painter, const QRect& selection, const QRectF& shown) {
        const QRectF edge = shown.adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(edge);
        QPen dashes(Qt::black, 1, Qt::DashLine);
        dashes.setDashPattern({4, 4});
        painter.setPen(dashes);
        painter.drawRect(edge);

        const QString size = QStringLiteral("%1 \u00d7 %2").arg(selection.width()).arg(selection.height());
        const QFontMetrics metrics(font());
        QRectF box(0, 0, metrics.horizontalAdvance(size) + 12, metrics.height() + 6);
        box.moveTopLeft(shown.bottomRight() + QPointF(6, 6));
        if (box.right() > width()) box.moveRight(shown.left() - 6);
        if (box.bottom() > height()) box.moveBottom(shown.top() - 6);
        box.moveLeft(std::clamp(box.left(), 0.0, std::max(0.0, width() - box.width())));
        box.moveTop(std::clamp(box.top(), 0.0, std::max(0.0, height() - box.height())));
        DrawBox(painter, box, size, font());
    }
    void DrawPrompt(QPainter& painter) {
        QFont big = font();
        big.setPointSizeF(big.pointSizeF() * 1.2);
        const QFontMetrics metrics(big);
        const int room = std::max(100, std::min(width() - 40, 720));
        const QRect text =
            metrics.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap | Qt::AlignCenter, m_session.prompt);
        QRectF box(0, 0, text.width() + 28, text.height() + 16);
        box.moveTop(20);
        box.moveLeft((width() - box.width()) / 2);
        DrawBox(painter, box, m_session.prompt, big);
    }
    static void DrawBox(QPainter& painter, const QRectF& box, const QString& text, const QFont& font) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(kBoxEdge, 1));
        painter.setBrush(kBoxBack);
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(kBoxText);
        painter.setFont(font);
        painter.drawText(box, Qt::TextWordWrap | Qt::AlignCenter, text);
    }

    PickSession& m_session;
    ScreenRect m_part;
    QRect m_geometry;
};

void PickSession::Changed() {
    for (Overlay* overlay : overlays) overlay->update();
}

}  // namespace

QtScreenPicker::QtScreenPicker(Pixels pixels, QWidget* parent) : m_pixels(pixels), m_parent(parent) {}

void QtScreenPicker::SetParent(QWidget* parent) { m_parent = parent; }

std::vector<ScreenRect> QtScreenPicker::StillParts(const std::vector<Screen>& screens, Pixels pixels,
                                                   ScreenSize stillSize) {
    int left = std::numeric_limits<int>::max(), top = std::numeric_limits<int>::max();
    for (const Screen& screen : screens) {
        left = std::min(left, screen.geometry.x());
        top = std::min(top, screen.geometry.y());
    }
    std::vector<ScreenRect> parts;
    for (const Screen& screen : screens) {
        // Qt keeps a screen's top left where the display has it and scales its
        // size: the display's pixels start at the same place.
        const qreal ratio = pixels == Pixels::Device ? screen.ratio : 1;
        ScreenRect part{screen.geometry.x() - left, screen.geometry.y() - top,
                        static_cast<std::int32_t>(std::lround(screen.geometry.width() * ratio)),
                        static_cast<std::int32_t>(std::lround(screen.geometry.height() * ratio))};
        const ScreenRect onStill = Intersection(part, {0, 0, stillSize.width, stillSize.height});
        // A screen the still does not reach shows nothing of it, at its place.
        parts.push_back(onStill.Empty() ? ScreenRect{part.x, part.y, 0, 0} : part);
    }
    return parts;
}

std::optional<ScreenRect> QtScreenPicker::PickRegion(const Image& screen, const std::string& prompt) {
    if (m_picking || screen.Empty()) return std::nullopt;
    m_picking = true;
    PickSession session;
    session.still = ViewOf(screen, QImage::Format_RGB32);
    session.size = {screen.width, screen.height};
    session.prompt = QString::fromStdString(prompt);

    const QList<QScreen*> qtScreens = QGuiApplication::screens();
    std::vector<Screen> screens;
    for (QScreen* s : qtScreens) screens.push_back({s->geometry(), s->devicePixelRatio()});
    const std::vector<ScreenRect> parts = StillParts(screens, m_pixels, session.size);
    for (qsizetype i = 0; i < qtScreens.size(); ++i) {
        session.overlays.push_back(new Overlay(session, qtScreens[i], parts[static_cast<std::size_t>(i)]));
    }
    Overlay* underPointer = session.overlays.empty() ? nullptr : session.overlays.front();
    for (qsizetype i = 0; i < qtScreens.size(); ++i) {
        Overlay* overlay = session.overlays[static_cast<std::size_t>(i)];
        overlay->showFullScreen();
        overlay->raise();
        if (qtScreens[i]->geometry().contains(QCursor::pos())) underPointer = overlay;
    }
    if (underPointer) {
        underPointer->activateWindow();
        underPointer->setFocus();
        // Escape reaches the pick wherever the focus went.
        underPointer->grabKeyboard();
    }
    if (!session.overlays.empty()) session.loop.exec();
    if (underPointer) underPointer->releaseKeyboard();
    for (Overlay* overlay : session.overlays) {
        overlay->hide();
        delete overlay;
    }
    m_picking = false;
    return session.answer;
}

bool QtScreenPicker::ConfirmPicture(const Image& picture, const std::string& title, const std::string& text) {
    if (picture.Empty()) return false;
    QDialog dialog(m_parent.data());
    dialog.setObjectName(kPreviewName);
    dialog.setWindowTitle(QString::fromStdString(title));

    QScreen* screen = m_parent ? m_parent->screen() : QGuiApplication::primaryScreen();
    // The picture at its size in the screen's pixels, scaled down only when
    // it would take much of the screen.
    const qreal ratio = m_pixels == Pixels::Device && screen ? screen->devicePixelRatio() : 1;
    QPixmap pixmap = QPixmap::fromImage(ViewOf(picture, QImage::Format_ARGB32).copy());
    if (screen) {
        const QSizeF room = QSizeF(screen->availableGeometry().size()) * kPreviewRoom * ratio;
        if (pixmap.width() > room.width() || pixmap.height() > room.height()) {
            pixmap = pixmap.scaled(room.toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
    }
    pixmap.setDevicePixelRatio(ratio);
    auto* shown = new QLabel(&dialog);
    shown->setObjectName(kPreviewPictureName);
    shown->setPixmap(pixmap);
    // A thin frame in the text's colour: the picture's edge shows on a light
    // and a dark dialog alike.
    shown->setFrameStyle(QFrame::Box | QFrame::Plain);
    shown->setLineWidth(1);
    shown->setFixedSize(pixmap.deviceIndependentSize().toSize() + QSize(2, 2));

    auto* words = new QLabel(QString::fromStdString(text), &dialog);
    words->setObjectName(kPreviewTextName);
    words->setTextFormat(Qt::PlainText);
    words->setWordWrap(true);
    words->setMinimumWidth(std::max(360, shown->width()));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->setObjectName(kPreviewButtonsName);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(shown, 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    layout->addWidget(words);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace tapwell
