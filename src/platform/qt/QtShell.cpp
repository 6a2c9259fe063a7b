#include "platform/qt/QtShell.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace tapwell {

QtShell::QtShell(std::string opener) : m_opener(std::move(opener)) {}

int QtShell::Open(const ShellRequest& request) {
    if (request.target.empty()) return kFailed;
    QString target = QString::fromStdString(request.target);
    // A file whose name starts with "-" must not be read as an option.
    if (target.startsWith(QLatin1Char('-'))) target.prepend(QStringLiteral("./"));
    const QString folder = QString::fromStdString(request.folder);
    const bool started = QProcess::startDetached(QString::fromStdString(m_opener), QStringList{target}, folder);
    return started ? kAccepted : kFailed;
}

}  // namespace tapwell
