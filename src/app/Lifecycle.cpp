/*
 * Ties a Lifecycle to the Tapwell application it is built with.
 */
#include "app/Lifecycle.h"

#include "app/Tapwell.h"

namespace tapwell {

Lifecycle::Lifecycle(Tapwell& app) : m_app(app) {}

}  // namespace tapwell
