#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "platform/CreateServices.h"

namespace tapwell::contract {

// One system's service factory and the inputs of its data folder.
class ServicesSubject {
public:
    virtual ~ServicesSubject() = default;
    // Every service, made on a usable desktop.
    virtual PlatformServices Create() = 0;
    virtual DataFolderInputs Gather() = 0;
    // Whether the factory makes the dialogs too.
    virtual bool MakesDialogs() const = 0;
    // Whether the system reports a Windows version.
    virtual bool KnowsWindowsVersion() const = 0;
    // The desktop's screen that the input operations should report.
    virtual ScreenSize Screen() const = 0;
    // The file name of the running test program.
    virtual std::string ProgramFileName() const = 0;
    // The variables that stand for $XDG_CONFIG_HOME and $HOME on this system.
    virtual std::string ConfigHomeVariable() const = 0;
    virtual std::string HomeVariable() const = 0;
    // Sets (nothing: removes) an environment variable until the subject goes.
    virtual void SetEnvironment(const std::string& name, const std::optional<std::string>& value) = 0;
};

struct ServicesBackend {
    std::string name;
    std::function<std::unique_ptr<ServicesSubject>()> make;
};

inline void PrintTo(const ServicesBackend& backend, std::ostream* out) { *out << backend.name; }

// What main relies on from the factory of the system it runs on (platform/CreateServices.h).
class ServicesContract : public ::testing::TestWithParam<ServicesBackend> {
protected:
    void SetUp() override;
    ServicesSubject& Subject() { return *m_subject; }

private:
    std::unique_ptr<ServicesSubject> m_subject;
};

std::string ServicesBackendName(const ::testing::TestParamInfo<ServicesBackend>& info);

}  // namespace tapwell::contract
