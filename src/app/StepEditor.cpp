#include "app/StepEditor.h"

#include "app/Tapwell.h"

namespace tapwell {

StepEditor::StepEditor(Tapwell& app) : m_app(app) {}

}  // namespace tapwell
