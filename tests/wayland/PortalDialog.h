#pragma once

#include <chrono>
#include <string>

namespace tapwell::test {

// Answers the GNOME portal's remote-desktop dialog as a user would, through
// its accessibility tree (AT-SPI, on the accessibility bus of the session
// bus at `sessionBusAddress`): selects the first monitor, switches "Allow
// remote interaction" on and presses Share. Waits for the dialog for at most
// `timeout`; false, with the reason in `problem`, when it did not come or
// could not be answered.
bool AllowRemoteDesktop(const std::string& sessionBusAddress, std::chrono::milliseconds timeout, std::string& problem);
// The same dialog refused: presses Cancel.
bool RefuseRemoteDesktop(const std::string& sessionBusAddress, std::chrono::milliseconds timeout, std::string& problem);

}  // namespace tapwell::test
