/*
 * Ties a StepCount to the Tapwell application it is built with.
 */
#include "app/StepCount.h"

#include "app/Tapwell.h"

namespace tapwell {

StepCount::StepCount(Tapwell& app) : m_app(app) {}

}  // namespace tapwell
