/*
 * Lists the settings sets once, when built, and loads the chosen one through Load. Depending on
 * the outcome the dialog stays open, or closes and calls the end-program callback.
 */
#include "frontend/qt/LoadSetDialog.h"

#include <QListWidget>
#include <QPushButton>

#include "app/Tapwell.h"
#include "options/ColourTheme.h"
#include "options/SettingsSets.h"
#include "frontend/qt/ThemePainter.h"

namespace tapwell {

LoadSetDialog::LoadSetDialog(QWidget* parent, Tapwell& app, std::function<void()> endProgram)
    : QDialog(parent), m_app(app), m_endProgram(std::move(endProgram)) {
    setObjectName("frmLoadSet");
    setWindowTitle("Load Settings...");
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(164, 181);
    m_list = new QListWidget(this);
    m_list->setObjectName("File1");
    m_list->setGeometry(8, 8, 149, 136);
    for (const std::string& name : app.Sets().List()) m_list->addItem(QString::fromStdString(name));
    m_load = new QPushButton("Load", this);
    m_load->setObjectName("Command1");
    m_load->setGeometry(12, 148, 141, 25);
    // Nothing is chosen at first; a click on an item enables the button, and it stays enabled from
    // then on.
    m_load->setEnabled(false);
    connect(m_list, &QListWidget::itemClicked, this, [this] { m_load->setEnabled(true); });
    connect(m_load, &QPushButton::clicked, this, [this] { Load(); });
    ApplyTheme(this, ReadTheme(app.Settings()));
}

void LoadSetDialog::Load() {
    QListWidgetItem* item = m_list->currentItem();
    // Without a current item there is no name to load.
    if (!item) return;
    // The dialog goes before the program says it ends, not after.
    LoadSetOutcome outcome = m_app.Sets().LoadSettingsSet(item->text().toStdString(), [this] { hide(); });
    if (outcome == LoadSetOutcome::Declined) return;  // the dialog stays open
    if (EndsProgram(outcome)) {
        // With WA_DeleteOnClose the deletion waits for the event loop, so m_endProgram still
        // exists for the call after close().
        close();
        m_endProgram();
    }
}

}  // namespace tapwell
