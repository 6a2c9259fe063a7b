#pragma once

#include "app/Tapwell.h"
#include "support/HelpAndUpdates.h"

namespace tapwell {

// The help, updates and link requests of the application, on its shell and settings.
inline HelpAndUpdates HelpActions(Tapwell& app) {
    return HelpAndUpdates(app.Services().shell, app.Settings(), [&app] { return app.HelpFile(); });
}

}  // namespace tapwell
