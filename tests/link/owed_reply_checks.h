// owed_reply_checks.h - What every link's tests of replies owed from before check alike.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "link/device_transport.h"
#include "platform/cancel_token.h"

namespace pelkor::testing {

// The lines a machine that holds a reply back answers: the second is refused.
inline const std::vector<std::string> kJobWithARefusal = {"G1 X1", "G1 X9", "G1 X2"};
inline constexpr const char* kRefusedLine = "G1 X9";

// A line the machine never answers, and what it says after it.
struct NeverAnswered {
    const char* name;
    std::chrono::milliseconds replyTimeout;  // the link's ordinary reply wait
    std::string word;                        // sent after the line; none for ""
};
inline const std::vector<NeverAnswered> kNeverAnswered = {
    {"no word", std::chrono::milliseconds(300), ""},
    {"a report at rest with its receive buffer empty", std::chrono::seconds(60),
     "<Idle|MPos:0.000,0.000,0.000|Bf:15,128>\r\n"},
};

// A line whose wait ends before its reply comes, and the line after it.
struct LateReply {
    const char* name;
    std::function<void()> leaveOwed;
    std::string late;  // the reply owed, sent once the next line is asked for
    std::function<std::string()> next;
    std::string reply;  // what the next line must get
};

// Streams kJobWithARefusal through `link`: the job must end well before a streamed line's wait
// (the test gives it 10 s), with the refusal named on its own line.
inline void expectTheJobEndsWithTheRefusalOnItsLine(DeviceTransport& link) {
    std::atomic<bool> stop{false};
    StreamHooks hooks;
    hooks.isCancelled = [&stop] { return stop.load(); };
    std::vector<std::size_t> rejected;
    hooks.rejected = [&](std::size_t index, std::string_view, std::string_view) {
        rejected.push_back(index);
    };
    CancelToken token;
    auto streaming =
        std::async(std::launch::async, [&] { link.stream(kJobWithARefusal, hooks, token); });
    const bool ended = streaming.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(ended) << "the job waited out a streamed line's wait";
    stop = true;
    streaming.wait();
    if (ended) {
        EXPECT_NO_THROW(streaming.get());
    }
    EXPECT_EQ(rejected, std::vector<std::size_t>{1}) << "a rejection named on another line";
}

}  // namespace pelkor::testing
