#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tapwell {

class Tapwell;

// "About": the version, the maker's mailbox and web site as links, credits,
// "Updates" and "OK". Not modal; it is deleted when it closes.
class AboutBox : public QWidget {
    Q_OBJECT
public:
    AboutBox(QWidget* parent, Tapwell& app);

    QLabel* WebSiteLink() { return m_webSite; }
    QLabel* MailLink() { return m_mail; }

    // What the links and buttons do, as a click makes them.
    void OkPressed();       // "OK"
    void UpdatesPressed();  // "Updates"
    void Label4_Click();    // the web site
    void Label5_Click();    // the mailbox

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QLabel* AddLabel(const QString& name, const QString& text, double points, QRect place);
    void Underline(QLabel* link, bool on);
    void FitLink(QLabel* link);

    Tapwell& m_app;
    QLabel* m_webSite = nullptr;
    QLabel* m_mail = nullptr;
    // Under a theme the links take its text colour, which may be any: the
    // underline is then what shows them as links.
    bool m_alwaysUnderlined = false;
};

}  // namespace tapwell
