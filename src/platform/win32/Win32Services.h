#pragma once

#include "platform/CreateServices.h"

namespace tapwell {

// Every service from its Win32 backend, for the Win32 front-end.
PlatformServices CreateWin32Services();

// The data folder's inputs on Windows: the executable's folder, whether it
// can be written, %TAPWELL_HOME%, and %APPDATA% in place of $XDG_CONFIG_HOME.
DataFolderInputs GatherWin32DataFolderInputs();

}  // namespace tapwell
