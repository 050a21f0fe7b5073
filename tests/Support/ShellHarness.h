// Runs the whole application shell headless inside a test: the per-user
// folder is a scratch folder (XDG_DATA_HOME), the clock is virtual, a fresh
// registry is installed and the test application is made by the factory.
// Everything global is put back when the harness goes.
#pragma once

#include "ScratchFolder.h"
#include "TestApplication.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

class ShellHarness {
public:
    ShellHarness();
    ~ShellHarness();
    ShellHarness(const ShellHarness&) = delete;
    ShellHarness& operator=(const ShellHarness&) = delete;

    // System::Run with a program name and these arguments.
    int Run(const std::vector<std::string>& arguments = {"-null_renderer"});

    // The per-user folder the run uses, with a final '/'.
    std::string UserFolder() const;
    // A global profile file written before the run (the "globalcfg.xml" layout).
    void WriteGlobalSettings(const std::vector<std::pair<std::string, int>>& values);
    // An integer of the stored global profile after the run; empty when absent.
    std::optional<int> StoredSetting(const std::string& key) const;

    EventLog log = MakeEventLog();
    std::shared_ptr<TestSystem> system = std::make_shared<TestSystem>();
    // Applied to the application right after the factory made it.
    std::function<void(TestApplication&)> configure;
    bool makeApplication = true;
    std::shared_ptr<TestApplication> app;
    ScratchFolder scratch;

private:
    std::optional<std::string> mSavedData;
    std::optional<std::string> mSavedRuntime;
    std::string mSavedWorkingFolder;
};

} // namespace TestSupport
