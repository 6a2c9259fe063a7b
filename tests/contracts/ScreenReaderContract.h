#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "engine/ScreenReader.h"

namespace tapwell::contract {

// One desktop's screen reader under test, and the test's way to put known
// pixels on that screen.
class ScreenReaderSubject {
public:
    virtual ~ScreenReaderSubject() = default;
    virtual ScreenReader& Reader() = 0;
    // Shows `colour` over `area` (on a real desktop: a window of that colour
    // without a frame, over everything) and returns once it is on the screen.
    virtual void Paint(const ScreenRect& area, Pixel colour) = 0;
};

struct ScreenReaderBackend {
    std::string name;
    std::function<std::unique_ptr<ScreenReaderSubject>()> make;
};

inline void PrintTo(const ScreenReaderBackend& backend, std::ostream* out) { *out << backend.name; }

// What the engine's screen conditions rely on from every ScreenReader
// (engine/ScreenReader.h).
class ScreenReaderContract : public ::testing::TestWithParam<ScreenReaderBackend> {
protected:
    void SetUp() override;

    ScreenReader& Reader() { return m_subject->Reader(); }
    ScreenReaderSubject& Subject() { return *m_subject; }

private:
    std::unique_ptr<ScreenReaderSubject> m_subject;
};

std::string ScreenReaderBackendName(const ::testing::TestParamInfo<ScreenReaderBackend>& info);

}  // namespace tapwell::contract
