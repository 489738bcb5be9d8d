// self_test_context.h - What every self-test of a launch shares: the application, its launch
// arguments, the output folder, the report writer, the exit rule and the delayed screenshot.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/executor.h"

namespace pelkor {

class AppStore;
class MacOptimize;
class PELKORApp;

class SelfTestContext {
  public:
    // `endProcess` ends the event loop with the status given.
    SelfTestContext(PELKORApp& app, AppStore& store, const MacOptimize& cutOrder,
                    std::vector<std::string> arguments, std::filesystem::path outputDir,
                    std::function<void(int)> endProcess);

    PELKORApp& app() const { return app_; }
    AppStore& store() const { return store_; }
    Executor& executor() const;
    const MacOptimize& cutOrder() const { return cutOrder_; }
    const std::vector<std::string>& arguments() const { return arguments_; }
    bool has(std::string_view argument) const;
    const std::filesystem::path& outputDir() const { return outputDir_; }

    // The text and a line feed on standard output, flushed.
    void printLine(std::string_view text) const;
    // Writes the file into the output folder (atomically when asked); a failure is ignored.
    // The file's path either way.
    std::filesystem::path writeOutput(std::string_view fileName, std::string_view content,
                                      bool atomic) const;
    // A report of a test's own printed (flushed) and written atomically; no save, no exit.
    void printAndWrite(std::string_view report, std::string_view fileName) const;
    // The report printed and written, the state saved at once, then the exit rule.
    void writeReport(std::span<const std::string> lines, std::string_view name,
                     std::string_view fileName) const;
    // With "-exitAfterTest": the state saved at once and the process ended with status 0.
    void exitRule() const;
    // Ends the process with the status once the current work returns to the event loop.
    void endProcess(int status) const;
    // After `delay`, the named screenshot of the window (or its sheet), then `next`.
    void runAfter(std::string shotName, Millis delay, std::function<void()> next) const;
    void after(Millis delay, std::function<void()> work) const;

  private:
    PELKORApp& app_;
    AppStore& store_;
    const MacOptimize& cutOrder_;
    std::vector<std::string> arguments_;
    std::filesystem::path outputDir_;
    std::function<void(int)> endProcess_;
};

}  // namespace pelkor
