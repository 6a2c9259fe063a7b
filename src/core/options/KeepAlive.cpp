/*
 * Writes two pages that refresh into each other and hands the first to the shell. KA_Click runs
 * the whole sequence, from minimising the window to restoring it, and needs both pages on disk
 * before it opens one. RemovePages is a separate step that KA_Click does not run, so the pages are
 * still there when it returns.
 */
#include "options/KeepAlive.h"

#include <array>
#include <system_error>

#include "common/DataPaths.h"
#include "common/Version.h"

namespace tapwell {
namespace {

constexpr std::string_view kNotice = "Open new webbrowser window or current will be used!";

}  // namespace

KeepAlive::KeepAlive(Dialogs& dialogs, Shell& shell, std::filesystem::path dataFolder, std::function<void()> minimise,
                     std::function<void()> restore)
    : m_dialogs(dialogs),
      m_shell(shell),
      m_dataFolder(std::move(dataFolder)),
      m_minimise(std::move(minimise)),
      m_restore(std::move(restore)) {}

std::string KeepAlive::PageText(int page) {
    // Any number other than 1 gives the second page, whose refresh leads back to the first.
    const std::string_view other = page == 1 ? kSecondPage : kFirstPage;
    return "<html>\r\n"
           "<head>\r\n"
           "<meta HTTP-EQUIV=\"Refresh\" CONTENT=\"50; URL=" +
           std::string(other) +
           "\">\r\n"
           "</head>\r\n"
           "\r\n"
           "<body>\r\n"
           "<p>Keep Alive is now active.</p>\r\n"
           "</body>\r\n"
           "</html>\r\n";
}

WriteResult KeepAlive::WritePages(const std::filesystem::path& folder) {
    WriteResult first = WriteFileAtomically(DataFile(folder, kFirstPage), PageText(1));
    // When only the second write fails, the new first page stays on disk, but KA_Click opens
    // nothing.
    if (!first) return first;
    return WriteFileAtomically(DataFile(folder, kSecondPage), PageText(2));
}

void KeepAlive::RemovePages(const std::filesystem::path& folder) {
    static constexpr std::array<std::string_view, 4> kSpellings{"temp1.html", "temp2.html", "Temp1.html", "Temp2.html"};
    for (std::string_view name : kSpellings) {
        const std::filesystem::path page = DataFile(folder, name);
        // The error_code overload keeps a failed removal from throwing, so the loop still reaches
        // the remaining names.
        std::error_code ignored;
        if (FileExists(page)) std::filesystem::remove(page, ignored);
    }
}

bool KeepAlive::KA_Click() {
    // Tested because calling an empty std::function throws.
    if (m_minimise) m_minimise();
    m_dialogs.MessageBox(std::string(kNotice), AppCaption(), MessageButtons::Ok, MessageIcon::Information);
    bool opened = false;
    if (WriteResult written = WritePages(m_dataFolder); !written) {
        m_dialogs.MessageBox(written.Message() + ". The keep-alive page was not opened.", AppCaption(),
                             MessageButtons::Ok, MessageIcon::Exclamation);
    } else {
        // The shell's answer is not examined: a missing browser goes unnoticed.
        m_shell.Open(ShellRequest{"frmMain", "Open", DataFile(m_dataFolder, kFirstPage).string(), "",
                                  m_dataFolder.string(), kShowNormal});
        opened = true;
    }
    // Reached from both branches, so the window also comes back after a failed write.
    if (m_restore) m_restore();
    return opened;
}

}  // namespace tapwell
