/*
 * Lets the user pick a font or background colour by pointing into two drawn images, and shows the
 * result live in the window itself. Presses and drags go through Pick to the model, and Preview
 * then repaints from it. The swatches and the preview box keep no colours of their own but read
 * the model each time they paint, so update() is enough to refresh them. Reapply drops the live
 * preview and colours this window and the main one from the stored settings; the constructor ends
 * with it, once the labels exist.
 */
#include "frontend/qt/ColourSelector.h"

#include <QCursor>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

#include "app/Tapwell.h"
#include "options/ColourTheme.h"
#include "frontend/qt/Art.h"
#include "frontend/qt/EntryField.h"
#include "frontend/qt/PictureWidget.h"
#include "frontend/qt/ThemePainter.h"

namespace tapwell {
namespace {

// Twips of the design, 15 to the pixel at 96 dpi.
QRect Twips(int x, int y, int w, int h) { return QRect(x / 15, y / 15, w / 15, h / 15); }

// The button-face system colour gets a fixed grey instead of going through ToQColor, whose answer
// for system colours follows the desktop's palette.
QColor Swatch(ColourWord c) {
    if (c == kSystemButtonFace) return QColor(212, 208, 200);
    return ToQColor(c);
}

}  // namespace

ColourSelector::ColourSelector(Tapwell& app, std::function<void()> applyToMain, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_app(app),
      m_applyToMain(std::move(applyToMain)),
      m_model(std::make_unique<ColourSelectorModel>(app.Settings(), app.Services().dialogs)),
      m_square(kColourFieldSize, kColourFieldSize, QImage::Format_RGB32),
      m_strip(kStripWidth, kColourFieldSize, QImage::Format_RGB32) {
    setObjectName("ColPicker");
    setWindowTitle("Color Selector");
    // Closing deletes the object, so a caller must not use its pointer afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(6480 / 15, 4470 / 15);
    setFont(art::SansFont(11));
    // The colour field, drawn once, point by point, as the formulas give it.
    for (int y = 0; y < kColourFieldSize; ++y) {
        for (int x = 0; x < kColourFieldSize; ++x) {
            m_square.setPixelColor(x, y, ToQColor(SquarePixel(x, y)));
            if (x < kStripWidth) m_strip.setPixelColor(x, y, ToQColor(StripPixel(y)));
        }
    }
    m_font = new QRadioButton("Font Color", this);
    m_font->setObjectName("Option1(0)");
    m_font->setGeometry(Twips(120, 120, 1395, 255));
    m_font->setChecked(true);
    m_back = new QRadioButton("Background Color", this);
    m_back->setObjectName("Option1(1)");
    m_back->setGeometry(Twips(1560, 120, 1395, 255));
    m_back->adjustSize();  // the whole caption, whatever the font
    m_squareView =
        new PictureWidget(this, "ColSelection(0)", [this](QPainter& p, const QRectF&) { p.drawImage(0, 0, m_square); });
    m_squareView->setGeometry(Twips(120, 420, 3915, 3915));
    m_squareView->setFocusPolicy(Qt::StrongFocus);
    auto* strip =
        new PictureWidget(this, "ColSelection(1)", [this](QPainter& p, const QRectF&) { p.drawImage(0, 0, m_strip); });
    strip->setGeometry(Twips(4080, 420, 255, 3915));
    for (auto [picture, index] : {std::pair{m_squareView, 0}, std::pair{strip, 1}}) {
        // Plain copies, because a C++17 lambda cannot capture a structured binding. The callbacks
        // carry no position, so the pointer's global one is mapped into the picture.
        PictureWidget* view = picture;
        const int i = index;
        view->onPress = [this, view, i](Qt::MouseButton) { Pick(i, view->mapFromGlobal(QCursor::pos())); };
        view->onMove = [this, view, i](Qt::MouseButtons buttons) {
            // The comparison is exact: a drag picks with the left button alone, and left plus
            // right together picks nothing. A press picks with whatever button.
            if (buttons == Qt::LeftButton) Pick(i, view->mapFromGlobal(QCursor::pos()));
        };
    }
    auto label = [this](const char* text, int x, int y) {
        auto* l = new QLabel(text, this);
        l->move(x / 15, y / 15);
        return l;
    };
    label("Preview:", 4500, 420);
    m_preview = new PictureWidget(this, "ColPreview", [this](QPainter& p, const QRectF& r) {
        if (m_model->Preview()) p.fillRect(r, ToQColor(*m_model->Preview()));
        p.setPen(Qt::black);
        // One pixel less each way: a one-pixel pen draws the right and bottom edges just past the
        // rectangle, which would fall outside the widget.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    });
    m_preview->setGeometry(Twips(4500, 660, 1755, 675));
    label("Current Colors:", 4440, 1440);
    label("Font:", 4500, 1680);
    label("Background:", 4500, 1980);
    label("New Colors:", 4440, 2400);
    label("Font:", 4500, 2640);
    label("Background:", 4500, 2940);
    const char* names[4] = {"FontColor(0)", "BGColor(0)", "FontColor(1)", "BGColor(1)"};
    const int ys[4] = {1680, 1980, 2640, 2940};
    // Indexes 0 and 1 show the current pair, 2 and 3 the new one, in step with names and ys.
    // Swatch 2, for example, lies at twips 5580, 2640, which is pixel 372, 176, and measures 45 by
    // 17 pixels.
    for (int i = 0; i < 4; ++i) {
        m_swatches[i] = new PictureWidget(this, names[i], [this, i](QPainter& p, const QRectF& r) {
            ColourWord c = i == 0   ? m_model->CurrentFont()
                           : i == 1 ? m_model->CurrentBack()
                           : i == 2 ? m_model->NewFont()
                                    : m_model->NewBack();
            p.fillRect(r, Swatch(c));
            p.setPen(Qt::black);
            p.drawRect(r.adjusted(0, 0, -1, -1));
        });
        m_swatches[i]->setGeometry(Twips(5580, ys[i], 675, 255));
    }
    auto button = [this](const char* name, const char* text, QRect at, std::function<void()> action) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setGeometry(at);
        connect(b, &QPushButton::clicked, this, std::move(action));
    };
    button("Command1", "Save New Colors", Twips(4440, 3420, 1935, 315), [this] {
        m_model->SaveNewColors();
        Reapply();
    });
    button("Command3", "Default", Twips(4440, 3720, 975, 315), [this] {
        // Closes only when the model answers true; otherwise the window stays open and nothing is
        // reapplied.
        if (m_model->Default()) close();
    });
    button("Command4", "Preset", Twips(5400, 3720, 975, 315), [this] {
        m_model->Preset();
        Reapply();
    });
    button("Command2", "Close", Twips(4440, 4020, 1935, 315), [this] { close(); });
    connect(m_font, &QRadioButton::clicked, this, [this] {
        m_model->Select(ColourChoice::Font);
        m_squareView->setFocus();
    });
    connect(m_back, &QRadioButton::clicked, this, [this] {
        m_model->Select(ColourChoice::Background);
        m_squareView->setFocus();
    });
    Reapply();
}

ColourSelector::~ColourSelector() = default;

// Any picture number other than 0 means the strip; a point outside the image gives an invalid
// QColor.
QColor ColourSelector::DrawnAt(int picture, int x, int y) const {
    const QImage& image = picture == 0 ? m_square : m_strip;
    if (!image.valid(x, y)) return {};
    return image.pixelColor(x, y);
}

// When the model turns the point down, nothing is repainted and the earlier preview stays.
void ColourSelector::Pick(int picture, QPoint at) {
    if (!m_model->PickAt(picture == 0 ? ColourField::Square : ColourField::Strip, at.x(), at.y())) return;
    Preview();
}

// Colours only the side now selected: Font tints the labels, Background fills the window. The
// other side keeps its earlier preview until Reapply.
void ColourSelector::Preview() {
    m_preview->update();
    for (PictureWidget* s : m_swatches) s->update();
    if (!m_model->Preview()) return;
    const QColor colour = ToQColor(*m_model->Preview());
    if (m_model->Selected() == ColourChoice::Font) {
        for (QLabel* l : findChildren<QLabel*>()) {
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, colour);
            l->setPalette(p);
        }
    } else {
        QPalette p = palette();
        p.setColor(QPalette::Window, colour);
        setPalette(p);
        setAutoFillBackground(true);
    }
}

// The palettes are cleared before ApplyTheme, so that clearing cannot wipe what the theme sets.
// The main window's callback may be empty; otherwise it also runs once as the selector is built.
void ColourSelector::Reapply() {
    // Back to the stored pair: undoes a live preview.
    setPalette(QPalette());
    for (QLabel* l : findChildren<QLabel*>()) l->setPalette(QPalette());
    ApplyTheme(this, ReadTheme(m_app.Settings()));
    if (m_applyToMain) m_applyToMain();
    for (PictureWidget* s : m_swatches) s->update();
    m_preview->update();
}

}  // namespace tapwell
