// raise_request_test.cpp - The second start's request: only the one fixed message counts, and
// the socket's place is found for any data folder.
#include "desktop/model/shell/raise_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelkor {
namespace {

using State = ExactMessageReader::State;

// Covers the two parts of a second start's request: a reader that compares incoming bytes with one
// fixed message, and the choice of the socket's path. The reader is fed piece by piece and is
// Incomplete while the bytes so far match, Complete on the exact text and Refused on the first
// difference. The path is worked out from the lock file and the run-time folder alone, and an
// empty path means that no place fits.
TEST(ExactMessageReader, OnlyTheWholeFixedMessageCompletes) {
    const std::string request(kRaiseRequest);
    struct Case {
        const char* what;
        std::vector<std::string> pieces;
        State expected;
    };
    // How the bytes are split makes no difference, and an empty piece changes nothing. Complete is
    // not final: one more byte, or a whole second request, turns it into Refused. The NUL row
    // passes its length of 7, since a string built from the bare literal would end before the NUL.
    const std::vector<Case> cases = {
        {"whole", {request}, State::Complete},
        {"byte by byte",
         [&] {
             std::vector<std::string> bytes;
             for (char c : request) {
                 bytes.emplace_back(1, c);
             }
             return bytes;
         }(),
         State::Complete},
        {"split with an empty read",
         {request.substr(0, 5), "", request.substr(5)},
         State::Complete},
        {"half", {request.substr(0, 7)}, State::Incomplete},
        {"nothing", {}, State::Incomplete},
        {"one byte too many", {request + "x"}, State::Refused},
        {"a second request after it", {request, request}, State::Refused},
        {"without its line end", {request.substr(0, request.size() - 1) + "\r"}, State::Refused},
        {"other case", {"pelkor-studio raise 1\n"}, State::Refused},
        {"a command", {"$(rm -rf ~)\n"}, State::Refused},
        {"NUL inside", {std::string("PELKOR\0", 7)}, State::Refused},
    };
    for (const Case& c : cases) {
        ExactMessageReader reader(kRaiseRequest);
        for (const std::string& piece : c.pieces) {
            reader.feed(piece);
        }
        EXPECT_EQ(reader.state(), c.expected) << c.what;
    }
}

TEST(ExactMessageReader, ARefusedReaderStaysRefused) {
    ExactMessageReader reader(kRaiseAnswer);
    EXPECT_EQ(reader.feed("no"), State::Refused);
    // Refusal is final, so a sender cannot start over on the same reader.
    EXPECT_EQ(reader.feed(kRaiseAnswer), State::Refused) << "the right text after a wrong one";
}

TEST(RaiseSocketPath, BesideTheLockElseInTheRunTimeFolderByTheLocksPath) {
    EXPECT_EQ(raiseSocketPath("/home/ann/.local/share/pelkor/pelkor.lock", "/run/user/1000"),
              "/home/ann/.local/share/pelkor/pelkor.sock");

    // These 130 characters are already too long for a socket beside the lock and force the
    // fallback.
    const std::string deep = "/home/ann/" + std::string(120, 'd');
    const std::filesystem::path inRuntime =
        raiseSocketPath(deep + "/pelkor/pelkor.lock", "/run/user/1000");
    EXPECT_EQ(inRuntime.parent_path(), "/run/user/1000");
    EXPECT_LE(inRuntime.native().size(), kMaxSocketPath);
    // Both starts work out the path on their own, so equal input must give an equal path.
    EXPECT_EQ(inRuntime, raiseSocketPath(deep + "/pelkor/pelkor.lock", "/run/user/1000"))
        << "the same folder, the same socket";
    EXPECT_NE(inRuntime, raiseSocketPath(deep + "/other/pelkor.lock", "/run/user/1000"))
        << "another data folder, another socket";

    EXPECT_TRUE(raiseSocketPath(deep + "/pelkor/pelkor.lock", "").empty()) << "no run-time folder";
    EXPECT_TRUE(raiseSocketPath(deep + "/pelkor/pelkor.lock", "run/user").empty())
        << "a relative run-time folder is not the user's";
    // The run-time folder alone has 101 characters here, which leaves too little room for the
    // socket's name.
    EXPECT_TRUE(raiseSocketPath(deep + "/pelkor/pelkor.lock", "/" + std::string(100, 'r')).empty())
        << "too long either way";
}

}  // namespace
}  // namespace pelkor
