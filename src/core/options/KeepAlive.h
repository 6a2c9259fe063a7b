#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "common/FileIo.h"
#include "support/Dialogs.h"
#include "support/Shell.h"

namespace tapwell {

// "Keep Alive!": two small pages in the data folder that refresh into each
// other every 50 seconds, opened in the user's browser, which then keeps busy
// on its own. Tapwell does not follow the browser; the shut-down removes the
// pages.
class KeepAlive {
public:
    // The pages' names. They are written, opened and named in each other's
    // refresh line in lower case, so that a file system that tells case apart
    // (Linux) finds the very files the refresh lines name; on Windows every
    // spelling reaches the same two files anyway.
    static constexpr std::string_view kFirstPage = "temp1.html";
    static constexpr std::string_view kSecondPage = "temp2.html";

    KeepAlive(Dialogs& dialogs, Shell& shell, std::filesystem::path dataFolder, std::function<void()> minimise,
              std::function<void()> restore);

    // Minimises the main window, tells the user a browser window opens, writes
    // both pages and opens the first, then restores the window. When a page
    // cannot be written the user is told why and nothing is opened. True when
    // the page was handed to the shell.
    bool KA_Click();

    // The nine lines of page 1 or 2, CRLF after each; the fifth is empty.
    static std::string PageText(int page);
    // Writes both pages (replacing them); the first failure, if any.
    static WriteResult WritePages(const std::filesystem::path& folder);
    // Deletes each page that exists, in either spelling ("temp1.html" and the
    // "Temp1.html" that other copies of the program may have left). For the
    // shut-down; failures are not reported.
    static void RemovePages(const std::filesystem::path& folder);

private:
    Dialogs& m_dialogs;
    Shell& m_shell;
    std::filesystem::path m_dataFolder;
    std::function<void()> m_minimise;
    std::function<void()> m_restore;
};

}  // namespace tapwell
