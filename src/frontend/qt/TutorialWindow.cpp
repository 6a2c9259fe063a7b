#include "frontend/qt/TutorialWindow.h"

#include <QLabel>
#include <QPushButton>

#include "app/Tapwell.h"
#include "options/ColourTheme.h"
#include "support/HelpAndUpdates.h"
#include "frontend/qt/HelpMenu.h"
#include "frontend/qt/ThemePainter.h"

namespace tapwell {
namespace {

// Laid out in pixels at 96 dots per inch (15 twips each).
constexpr QSize kTutorialClientSize(312, 148);
constexpr double kTextPoints = 8.25;

QString ToQString(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

TutorialWindow::TutorialWindow(QWidget* mainWindow, Tapwell& app)
    : QWidget(mainWindow, Qt::Dialog),
      m_mainWindow(mainWindow),
      m_app(app),
      m_tutorial(app.TutorialFieldMarks(), app.Settings(),
                 [&app](const WriteResult& result) { app.ReportWriteFailure(result); }) {
    setObjectName("frmSimulator");
    setWindowTitle(ToQString(Tutorial::kCaption));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kTutorialClientSize);

    m_text = new QLabel(this);
    m_text->setObjectName("Label1");
    m_text->setGeometry(8, 4, 297, 109);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont font;
    font.setFamilies({"MS Sans Serif", "DejaVu Sans"});
    m_text->setFont(font);

    m_close = new QPushButton(ToQString(Tutorial::kCloseCaption), this);
    m_close->setObjectName("Command2");
    m_close->setGeometry(4, 120, 65, 25);
    connect(m_close, &QPushButton::clicked, this, [this] { ClosePressed(); });
    m_help = new QPushButton(ToQString(Tutorial::kHelpCaption), this);
    m_help->setObjectName("Command3");
    m_help->setGeometry(172, 120, 65, 25);
    connect(m_help, &QPushButton::clicked, this, [this] { HelpPressed(); });
    m_next = new QPushButton(this);
    m_next->setObjectName("Command1");
    m_next->setGeometry(244, 120, 65, 25);
    connect(m_next, &QPushButton::clicked, this, [this] { NextPressed(); });

    ApplyTheme(this, ReadTheme(app.Settings()));
    m_tutorial.Form_Load();
    PlaceBesideMainWindow();
    Refresh();
}

void TutorialWindow::PlaceBesideMainWindow() {
    const QRect main = m_mainWindow->frameGeometry();
    move(main.x() + main.width(), main.y());
}

void TutorialWindow::NextPressed() {
    if (m_tutorial.Next() == Tutorial::After::CloseWindow) {
        close();
        return;
    }
    Refresh();
    m_mainWindow->activateWindow();
}

void TutorialWindow::ClosePressed() {
    m_tutorial.Close();
    close();
}

void TutorialWindow::HelpPressed() { MakeHelp(m_app).OpenHelp(HelpAndUpdates::kTutorialWindow); }

void TutorialWindow::Refresh() {
    m_text->setText(ToQString(m_tutorial.Text()));
    // The longest paragraph must show whole in the label's fixed place.
    QFont font = m_text->font();
    font.setPointSizeF(kTextPoints);
    m_text->setFont(font);
    while (m_text->heightForWidth(m_text->width()) > m_text->height() && font.pointSizeF() > 6.5) {
        font.setPointSizeF(font.pointSizeF() - 0.25);
        m_text->setFont(font);
    }
    m_next->setText(ToQString(m_tutorial.NextCaption()));
    m_close->setVisible(m_tutorial.CloseVisible());
    m_help->setVisible(m_tutorial.HelpVisible());
}

}  // namespace tapwell
