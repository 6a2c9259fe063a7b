#pragma once

#include "platform/CreateServices.h"

namespace tapwell {

// Every service from its Win32 backend, except the dialogs, which the GUI
// toolkit supplies (platform/win32/qt joins the two for the Windows program).
PlatformServices CreateWin32Services();

// The data folder's inputs on Windows: the executable's folder, whether it
// can be written, %TAPWELL_HOME%, and %APPDATA% in place of $XDG_CONFIG_HOME.
DataFolderInputs GatherWin32DataFolderInputs();

}  // namespace tapwell
