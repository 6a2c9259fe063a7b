// The Windows program's service factory: the Win32 backends with Qt's
// dialogs. Built only by the Windows GUI build (it needs Qt for Windows).
#include "platform/CreateServices.h"

#include "platform/qt/QtDialogs.h"
#include "platform/win32/Win32Services.h"

namespace tapwell {

PlatformServices CreateServices() {
    PlatformServices services = CreateWin32Services();
    services.dialogs = std::make_unique<QtDialogs>();
    return services;
}

DataFolderInputs GatherDataFolderInputs() { return GatherWin32DataFolderInputs(); }

}  // namespace tapwell
