// reply_ledger.cpp - The lines a link has written and the replies they still owe.
#include "link/reply_ledger.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <initializer_list>
#include <utility>

#include "link/line_protocol.h"
#include "link/line_text.h"

namespace pelkor {

namespace {

// Whether the line holds a dwell (G4): the machine reports itself idle while it runs.
bool holdsDwell(std::string_view line) {
    // Comments are cut out first, so a "G4" written inside one does not count as a dwell.
    const std::string text = withoutComments(line);
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != 'G' && text[at] != 'g') {
            continue;
        }
        std::size_t digits = at + 1;
        while (digits < text.size() && text[digits] == ' ') {
            ++digits;
        }
        int number = 0;
        // The whole number is read, so "G04" and "G 4" both give 4 while "G41" gives 41. "G4P1"
        // stops at the P and counts; "G4.1" stops at the point and is another code.
        const auto [end, error] =
            std::from_chars(text.data() + digits, text.data() + text.size(), number);
        const bool whole =
            end == text.data() + text.size() || (*end != '.' && std::isdigit(*end) == 0);
        if (error == std::errc() && number == 4 && whole) {
            return true;
        }
    }
    return false;
}

// The state word of a status report ("Idle", "Hold" of "Hold:0").
std::string_view stateOf(std::string_view report) {
    report = trimmed(report);
    if (report.size() < 2) {
        return {};
    }
    // Drops the opening bracket. "<Hold:0|MPos:0>" is then cut at the first separator and leaves
    // "Hold".
    report.remove_prefix(1);
    report = report.substr(0, report.find_first_of("|>:"));
    return report;
}

bool isOneOf(std::string_view state, std::initializer_list<std::string_view> words) {
    // Only `state` is lower-cased, so `words` must be given in lower case.
    const std::string word = lowerCased(state);
    return std::find(words.begin(), words.end(), word) != words.end();
}

// States in which the machine neither moves nor holds a line back: every line it reads is
// answered at once.
bool atRest(std::string_view state) {
    return isOneOf(state, {"idle", "alarm", "check", "sleep"});
}

// The receive-buffer room a report's "Bf:" field shows; none without the field.
std::optional<long> rxFreeOf(std::string_view report) {
    const std::size_t at = report.find("|Bf:");
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view field = report.substr(at + 4);
    // The free bytes follow the comma: "|Bf:15,128|" gives 128.
    const std::size_t comma = field.find(',');
    if (comma == std::string_view::npos) {
        return std::nullopt;
    }
    long room = 0;
    const auto [end, error] =
        std::from_chars(field.data() + comma + 1, field.data() + field.size(), room);
    if (error != std::errc() || end == field.data() + comma + 1) {
        return std::nullopt;
    }
    return room;
}

}  // namespace

ReplyLedger::Ticket ReplyLedger::expect(std::string_view line) {
    Line booked;
    // Tickets count up from 1 and are not reused, so a finished ticket cannot match a later line.
    booked.ticket = ++next_;
    booked.dwell = holdsDwell(line);
    lines_.push_back(std::move(booked));
    return next_;
}

ReplyLedger::Payee ReplyLedger::pay(std::string reply) {
    // A line that has its reply but was not yet collected is passed over, so the next reply goes
    // to the line written after it.
    const auto owing =
        std::find_if(lines_.begin(), lines_.end(), [](const Line& l) { return !l.reply; });
    if (owing == lines_.end()) {
        return Payee::nobody;
    }
    // Nobody will collect this reply, so the line goes at once; an awaited one stays until take()
    // or giveUp() removes it.
    if (!owing->awaited) {
        lines_.erase(owing);
        return Payee::earlier;
    }
    owing->reply = std::move(reply);
    return Payee::awaited;
}

std::optional<std::string> ReplyLedger::take(Ticket ticket) {
    const auto line = find(ticket);
    if (line == lines_.end() || !line->reply) {
        return std::nullopt;
    }
    std::optional<std::string> reply = std::move(line->reply);
    lines_.erase(line);
    return reply;
}

std::optional<std::string> ReplyLedger::giveUp(Ticket ticket, Time now) {
    const auto line = find(ticket);
    // Giving up a ticket twice, or after take(), changes nothing. In particular it does not move
    // `gaveUpAt_`.
    if (line == lines_.end() || !line->awaited) {
        return std::nullopt;
    }
    if (line->reply || line->forgiven) {
        std::optional<std::string> reply = std::move(line->reply);
        lines_.erase(line);
        return reply;
    }
    // The line stays in the queue so that pay() can match its late reply. `gaveUpAt_` is shared:
    // each new giving up puts off the write-off of everything owed.
    line->awaited = false;
    gaveUpAt_ = now;
    return std::nullopt;
}

void ReplyLedger::forgive() {
    // Dwells go too, since a reset ends them; awaited lines are only marked.
    dropOwed(false);
    for (Line& line : lines_) {
        line.forgiven = true;
    }
}

void ReplyLedger::heard(std::string_view report, bool linesAhead) {
    const std::string_view state = stateOf(report);
    const std::optional<long> rxFree = rxFreeOf(report);
    if (!rxFree) {
        return;
    }
    // The size of an empty buffer is learned from the reports: once 128 was seen, a report of 120
    // still has bytes unread and settles nothing.
    rxFreeMost_ = std::max(rxFreeMost_, *rxFree);
    if (atRest(state) && !linesAhead && *rxFree == rxFreeMost_) {
        dropOwed(true);
    }
}

bool ReplyLedger::owesEarlier(Time now) {
    // The overdue are dropped before the question is answered, so asking can itself free the link.
    const std::optional<Time> due = writeOffAt();
    if (due && now >= *due) {
        dropOwed(false);
    }
    return std::any_of(lines_.begin(), lines_.end(), [](const Line& l) { return !l.awaited; });
}

std::optional<ReplyLedger::Time> ReplyLedger::writeOffAt() const {
    const bool owes =
        std::any_of(lines_.begin(), lines_.end(), [](const Line& l) { return !l.awaited; });
    if (!owes) {
        return std::nullopt;
    }
    // With a reply wait of 5 s, a wait given up at 12 s is written off at 17 s.
    return gaveUpAt_ + std::chrono::duration_cast<Time>(replyWait_);
}

std::deque<ReplyLedger::Line>::iterator ReplyLedger::find(Ticket ticket) {
    return std::find_if(lines_.begin(), lines_.end(),
                        [ticket](const Line& l) { return l.ticket == ticket; });
}

void ReplyLedger::dropOwed(bool keepDwells) {
    std::erase_if(lines_,
                  [keepDwells](const Line& l) { return !l.awaited && !(keepDwells && l.dwell); });
}

}  // namespace pelkor
