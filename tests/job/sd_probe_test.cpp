// sd_probe_test.cpp - Tests of the card probe on scripted replies of both machine kinds.
#include "job/sd_probe.h"

#include <gtest/gtest.h>

#include "job/scripted_transport.h"
#include "link/grbl_responder.h"
#include "link/wifi_transport.h"

namespace pelkor {
namespace {

using testing::ScriptedTransport;
// Runs the card probe against scripted links and once against a real WiFi link to a loopback
// machine. A probe sends one listing command chosen by machine kind, then reduces the reply to
// presence, free space and a short text. The tests also separate three ways of getting no listing:
// a reply without a card, a link error, and a cancel, which must reach the caller as an exception.
constexpr std::int64_t kGiB = std::int64_t{1} << 30;

struct ProbeCase {
    const char* name;
    MachineKind kind;
    const char* reply;
    bool present;
    // Kept apart from present, because a reply can report free space and a card error together.
    std::optional<std::int64_t> freeBytes;
    const char* detail;
};

TEST(SdProbe, VerdictsOnScriptedReplies) {
    // Marlin needs a listing, or a free figure together with ok; either of the last two alone
    // gives no card. For an access point the free figure is enough, even at 0 bytes. An error text
    // overrides both a listing and a free figure, yet the figure is still reported.
    const ProbeCase cases[] = {
        {"marlin listing", MachineKind::marlin, "Begin file list\nJOB.GCO 1234\nEnd file list\nok",
         true, std::nullopt, "SD present"},
        {"marlin empty listing", MachineKind::marlin, "Begin file list\nEnd file list\nok", true,
         std::nullopt, "SD present"},
        {"marlin free space and ok", MachineKind::marlin, "ok\nFree: 2048", true, 2048,
         "SD present · free 2 KB"},
        {"marlin free space without ok", MachineKind::marlin, "Free: 2048", false, 2048,
         "no SD · free 2 KB"},
        {"marlin nothing", MachineKind::marlin, "ok", false, std::nullopt, "no SD"},
        {"marlin card error", MachineKind::marlin,
         "echo:No SD card\nBegin file list\nA.NC 1\nEnd file list", false, std::nullopt, "no SD"},
        {"access point listing", MachineKind::accessPoint, "[FILE:a.gcode|1024]\n[SD Free: 1.5 GB]",
         true, kGiB * 3 / 2, "SD present · free 1.50 GB"},
        {"access point free alone", MachineKind::accessPoint, "Free: 2048", true, 2048,
         "SD present · free 2 KB"},
        {"access point empty card", MachineKind::accessPoint, "[SD Free: 0 B]", true, 0,
         "SD present · free 0 B"},
        {"access point silence", MachineKind::accessPoint, "", false, std::nullopt, "no SD"},
        {"card failure keeps the free space", MachineKind::accessPoint,
         "[SD Free: 1 GB]\nSD card failed", false, kGiB, "no SD · free 1.00 GB"},
        {"sd error code", MachineKind::accessPoint, "[FILE:a.nc|1]\nerror:SD", false, std::nullopt,
         "no SD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTransport link;
        // A new link per row holds exactly one answer, so nothing carries over to the next row.
        link.reply(c.reply);
        SdProbe probe = probeSd(link, c.kind, CancelToken());
        EXPECT_EQ(probe, (SdProbe{c.present, c.freeBytes, c.detail}));
    }
}

TEST(SdProbe, AsksEachKindWithItsCommand) {
    ScriptedTransport marlin;
    // No script is set, so the link answers "ok"; the verdict doesn't matter here, just the
    // recorded call.
    probeSd(marlin, MachineKind::marlin, CancelToken());
    // Stops the test before calls()[0] would read from an empty list, and shows that one query is
    // enough.
    ASSERT_EQ(marlin.calls().size(), 1u);
    EXPECT_EQ(marlin.calls()[0].kind, "query");
    EXPECT_EQ(marlin.calls()[0].command, "M20");
    EXPECT_EQ(marlin.calls()[0].window, std::chrono::milliseconds(2800));
    EXPECT_EQ(marlin.calls()[0].until, "End file list");

    ScriptedTransport accessPoint;
    probeSd(accessPoint, MachineKind::accessPoint, CancelToken());
    ASSERT_EQ(accessPoint.calls().size(), 1u);
    EXPECT_EQ(accessPoint.calls()[0].command, "[ESP210]");
    EXPECT_EQ(accessPoint.calls()[0].window, std::chrono::milliseconds(3200));
    EXPECT_EQ(accessPoint.calls()[0].until, "[SD Free:");
}

TEST(SdProbe, FailedListing) {
    ScriptedTransport marlin;
    marlin.fail(-2, "Not connected");
    // For Marlin the link error's description becomes the detail, while an access point below
    // reports the same error as "no SD".
    EXPECT_EQ(probeSd(marlin, MachineKind::marlin, CancelToken()),
              (SdProbe{false, std::nullopt, "Not connected"}));

    ScriptedTransport accessPoint;
    accessPoint.fail(-2, "Not connected");
    EXPECT_EQ(probeSd(accessPoint, MachineKind::accessPoint, CancelToken()),
              (SdProbe{false, std::nullopt, "no SD"}));
}

TEST(SdProbe, CancellationIsNotAVerdict) {
    ScriptedTransport link;
    CancelToken token;
    token.cancel();
    EXPECT_THROW(probeSd(link, MachineKind::marlin, token), CancelledError);
    // Matters most for this kind: a cancel handled like a link error would come out as "no SD".
    EXPECT_THROW(probeSd(link, MachineKind::accessPoint, token), CancelledError);
}

TEST(SdProbe, OverARealWifiLinkForBothKinds) {
    testing::GrblResponder machine;
    machine.onLine([](const std::string& line) -> std::string {
        if (line == "M20") {
            // The ok follows the text the query waits for. Both probes share one link, so that
            // leftover must not spoil the second verdict.
            return "Begin file list\r\nJOB.GCO 1234\r\nEnd file list\r\nok\r\n";
        }
        if (line == "[ESP210]") {
            return "[FILE:a.gcode|1024]\r\n[SD Free: 1.5 GB]\r\nok\r\n";
        }
        return "ok\r\n";
    });
    WifiTransport link("127.0.0.1", machine.port(), std::chrono::seconds(2));
    link.connect(CancelToken());
    EXPECT_EQ(probeSd(link, MachineKind::marlin, CancelToken()),
              (SdProbe{true, std::nullopt, "SD present"}));
    EXPECT_EQ(probeSd(link, MachineKind::accessPoint, CancelToken()),
              (SdProbe{true, kGiB * 3 / 2, "SD present · free 1.50 GB"}));
    // Neither connecting nor probing sent a further line to the machine.
    EXPECT_EQ(machine.lines(), (std::vector<std::string>{"M20", "[ESP210]"}));
}

}  // namespace
}  // namespace pelkor
