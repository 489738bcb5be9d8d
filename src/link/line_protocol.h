// line_protocol.h - The GRBL line protocol as every link reads it: reply classes and tests.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelkor {

// The real-time commands; each acts at once and is written without a line end.
namespace realtime {
inline constexpr std::string_view kStatus = "?";
inline constexpr std::string_view kFeedHold = "!";
inline constexpr std::string_view kCycleStart = "~";
inline constexpr std::string_view kSoftReset = "\x18";
inline constexpr std::string_view kJogCancel = "\u0085";  // written as the single byte 0x85
// The highest byte GRBL 1.1 defines a real-time command for (0x80 to 0xA1: safety door, jog
// cancel, overrides, spindle stop, coolant).
inline constexpr unsigned char kLastCommandByte = 0xA1;
// GRBL's serial reader takes every byte from 0x80 up out of a line, acting on those it knows.
inline constexpr unsigned char kLastExtendedByte = 0xFF;
}  // namespace realtime

enum class ReplyClass {
    acknowledgement,  // "ok": the command was accepted
    rejection,        // "error:<code>": the command was refused
    alarm,            // "ALARM:<code>": the machine is locked
    statusReport,     // "<Idle|MPos:...>"
    other,            // messages in brackets, setting lines, echoes
};

ReplyClass classifyReply(std::string_view line);
// True for the classes that end a command: acknowledgement, rejection, alarm.
bool endsCommand(std::string_view line);
bool isAcknowledgement(std::string_view line);
// A command's reply as an acknowledgement once trimmed of white space and line ends ("ok",
// " OK\r\n", "ok T:25"); "", "error:2" and "okay" are not.
bool isOkReply(std::string_view reply);

// The greeting GRBL sends when it starts or resets ("Grbl 1.1h ['$' for help]", grblHAL's
// "GrblHAL 1.1f …"): trimmed, it opens with "Grbl " or "GrblHAL ", in any case.
bool isStartupBanner(std::string_view line);

// A GRBL status report: trimmed, longer than two characters, "<" ... ">" with a "|" inside.
bool isStatusReport(std::string_view line);
// Whether a rejected stream entry may be passed over because of what it is: a program end or a
// laser-off command ("M2", "M30", "M5", "M05", alone or followed by a space).
bool streamErrorTolerated(std::string_view line);
// Whether a rejection may be passed over because of its code: false for "error:8" and
// "error:9" (locked by an alarm or a jog: nothing after it can run) and for replies that are no
// rejection at all, true for every other or unreadable code.
bool grblErrorCode(std::string_view reply);

// A program line as it goes to the machine: without its "(...)" and ";..." comments, which GRBL
// would scan for real-time bytes too, and space-trimmed.
std::string withoutComments(std::string_view line);
// The first byte of `line` that GRBL acts on wherever it stands ("?", "!", "~", 0x18, or from
// 0x80 up); none when the line holds no such byte.
std::optional<unsigned char> firstRealtimeByte(std::string_view line);
// Why `lines` cannot be streamed: the first line that, without its comments, still holds a
// real-time byte, as the stream would refuse it; none when every line is clean.
std::optional<std::string> realtimeByteProblem(const std::vector<std::string>& lines);

// The bytes a real-time command goes out as: a command of one character from U+0080 to U+00FF
// is that one byte (0x85, not its two-byte UTF-8 form); anything else is sent as given.
std::string realtimeWireBytes(std::string_view cmd);

// Throws the link error for a command that would reach the machine as more than one line:
// an inner CR or LF would let a value smuggle a second command past the reply matching.
void ensureOneLine(std::string_view command);

// Whether `value`, put inside a command line, would end or change that line or act on the
// machine on the way: bytes that are not valid UTF-8, a control character (C0, DEL, C1) or a
// line or paragraph separator, one of GRBL's real-time characters "?", "!" and "~", or a byte
// from 0x80 up to `lastRealtimeByte`.
bool actsInsideGrblLine(std::string_view value, unsigned char lastRealtimeByte);

}  // namespace pelkor
