#pragma once

#include "platform/CreateServices.h"

namespace tapwell {

// Every service from its Win32 backend. The Qt build for Windows puts Qt's
// dialogs in place of the Win32 ones (platform/win32/qt).
PlatformServices CreateWin32Services();

// The data folder's inputs on Windows: the executable's folder, whether it
// can be written, %TAPWELL_HOME%, and %APPDATA% in place of $XDG_CONFIG_HOME.
DataFolderInputs GatherWin32DataFolderInputs();

}  // namespace tapwell
