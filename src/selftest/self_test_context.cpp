// self_test_context.cpp - What every self-test of a launch shares.
#include "selftest/self_test_context.h"

#include <cstdio>
#include <fstream>

#include "app/store/app_store.h"
#include "platform/files.h"
#include "selftest/model/self_test_report.h"
#include "selftest/shot_writers.h"

namespace pelkor {

// The application, store and cut order are held by reference and must outlive the context. The
// context in turn must outlive each delayed step that captures it.
SelfTestContext::SelfTestContext(PELKORApp& app, AppStore& store, const MacOptimize& cutOrder,
                                 std::vector<std::string> arguments,
                                 std::filesystem::path outputDir,
                                 std::function<void(int)> endProcess)
    : app_(app),
      store_(store),
      cutOrder_(cutOrder),
      arguments_(std::move(arguments)),
      outputDir_(std::move(outputDir)),
      endProcess_(std::move(endProcess)) {}

Executor& SelfTestContext::executor() const {
    return store_.executor();
}

bool SelfTestContext::has(std::string_view argument) const {
    return hasLaunchArgument(arguments_, argument);
}

void SelfTestContext::printLine(std::string_view text) const {
    // Written by length, since a string_view need not end in a null character.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::filesystem::path SelfTestContext::writeOutput(std::string_view fileName,
                                                   std::string_view content, bool atomic) const {
    const std::filesystem::path file = outputDir_ / std::filesystem::path(fileName);
    try {
        if (atomic) {
            writeFileAtomically(file, content);
        } else {
            // A stream reports a failed open or write through its state and does not throw by
            // default, so on this path a failure passes silently; the catch below serves the
            // atomic writer.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(content.data(), static_cast<std::streamsize>(content.size()));
        }
    } catch (const std::exception&) {
        // The report is on standard output already; a test's result never hangs on its file.
    }
    return file;
}

void SelfTestContext::printAndWrite(std::string_view report, std::string_view fileName) const {
    printLine(report);
    writeOutput(fileName, report, true);
}

void SelfTestContext::writeReport(std::span<const std::string> lines, std::string_view name,
                                  std::string_view fileName) const {
    printAndWrite(selfTestReport(lines, name), fileName);
    // Saves whether or not the launch asks for an exit, so a test must have restored its changes
    // before it calls writeReport.
    store_.persist(true);
    exitRule();
}

void SelfTestContext::exitRule() const {
    // Without the argument this does nothing and the application stays open after the test.
    if (has(kExitAfterTest)) {
        store_.persist(true);
        endProcess(0);
    }
}

void SelfTestContext::endProcess(int status) const {
    // Flushed before the end is queued, so output still buffered is not left to the way the
    // process ends.
    std::fflush(stdout);
    // Through the queue: a test that runs while the window first shows ends the event loop
    // that is about to start.
    executor().post([end = endProcess_, status] { end(status); });
}

void SelfTestContext::after(Millis delay, std::function<void()> work) const {
    executor().after(delay, std::move(work));
}

void SelfTestContext::runAfter(std::string shotName, Millis delay,
                               std::function<void()> next) const {
    // The lambda is mutable so that next can be moved out of it into writeNamedShot, which takes
    // over the continuation. It captures this, so the context has to be alive when the delay ends.
    after(delay, [this, shotName = std::move(shotName), next = std::move(next)]() mutable {
        writeNamedShot(*this, shotName, std::move(next));
    });
}

}  // namespace pelkor
