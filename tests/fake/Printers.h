#pragma once

// Readable gtest output for the records that tests of the fakes compare.
#include <ostream>

#include "engine/InputOps.h"
#include "support/Shell.h"

namespace tapwell {

inline void PrintTo(const ScreenPoint& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }

inline void PrintTo(const ScreenSize& s, std::ostream* out) { *out << s.width << " x " << s.height; }

inline void PrintTo(const ShellRequest& r, std::ostream* out) {
    *out << "{owner \"" << r.owner << "\", operation \"" << r.operation << "\", target \"" << r.target
         << "\", parameters \"" << r.parameters << "\", folder \"" << r.folder << "\", show " << r.show << "}";
}

}  // namespace tapwell
