#include "app/SingleClickEditor.h"

#include "app/Tapwell.h"

namespace tapwell {

SingleClickEditor::SingleClickEditor(Tapwell& app) : m_app(app) {}

}  // namespace tapwell
