// junk_replies.h - Replies that text junk stands before, as a machine lets them out, and the
// check every link's tests run them through.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace pelkor::testing {

struct JunkReply {
    const char* name;
    std::string answer;   // what the machine sends
    std::string reply;    // what the waiting command gets
    std::string dropped;  // what the link tells was dropped; "" when not checked
};

// Plain text, a report that lost its "<", text before a rejection, a long line and, unless
// `floodBytes` is 0, that many bytes of text before an "ok" (beyond the links' 1 MB bound).
inline std::vector<JunkReply> junkReplies(std::size_t floodBytes) {
    std::vector<JunkReply> cases = {
        {"plain text", "xyzok\r\n", "ok", "xyz"},
        {"a report without its <", "MPos:0.000,0ok\r\n", "ok", "MPos:0.000,0"},
        {"text before a rejection", "garbage error:20\r\n", "error:20", "garbage"},
        {"a long line", std::string(300, 'y') + "ok\r\n", "ok",
         std::string(200, 'y') + "\u2026 (300 bytes)"},
    };
    if (floodBytes > 0) {
        cases.push_back({"a flood of text", std::string(floodBytes, 'x') + "ok\r\n", "ok", ""});
    }
    return cases;
}

// What a link told it dropped, collected from the link's own threads.
class DroppedLog {
  public:
    std::function<void(const std::string&)> handler() {
        return [this](const std::string& junk) {
            std::lock_guard lock(mutex_);
            items_.push_back(junk);
        };
    }
    std::vector<std::string> take() {
        std::lock_guard lock(mutex_);
        return std::exchange(items_, {});
    }

  private:
    std::mutex mutex_;
    std::vector<std::string> items_;
};

// For each case: `answerWith` makes the machine answer the next command with the case's bytes,
// `send` sends a command and gives the reply; the reply must be the case's and the junk be
// told. A reply held behind the junk fails instead: the command times out.
template <class AnswerWith, class Send>
void expectRepliesBehindJunk(const std::vector<JunkReply>& cases, AnswerWith answerWith, Send send,
                             DroppedLog& dropped) {
    for (const JunkReply& c : cases) {
        SCOPED_TRACE(c.name);
        dropped.take();
        answerWith(c.answer);
        EXPECT_EQ(send(), c.reply);
        const std::vector<std::string> told = dropped.take();
        if (!c.dropped.empty()) {
            EXPECT_EQ(told, std::vector<std::string>{c.dropped});
        }
    }
}

}  // namespace pelkor::testing
