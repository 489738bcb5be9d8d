// replace_while_connected_test.cpp - A backup's Replace while a machine is connected: the
// screens go on showing the link as it is.
#include <gtest/gtest.h>

#include "app/import/import_blob.h"
#include "desktop/model/bars/status_bar.h"
#include "desktop/model/job/job_panel.h"
#include "device/session_fixture.h"
#include "link/device_transport.h"
#include "model/text/json_record.h"

namespace pelkor {
namespace {

class ReplaceWhileConnectedTest : public test::SessionTest {
  protected:
    ~ReplaceWhileConnectedTest() override { stopSession(); }

    // Replaces the library with a backup whose own machine state says connected and running,
    // as it was when the backup was made.
    void replaceWithABackup(const std::string& name) {
        AppState backup;
        backup.settings.language = "en";
        backup.device.connected = true;
        backup.device.connectionType = "wifi-sta";
        backup.device.state = "Run";
        backup.projects = {test::projectNamed(name, 5)};
        EXPECT_FALSE(store->importFile(
            ImportBlob{.name = "b.json", .ext = "json", .data = *encodeJsonText(backup)}, false));
        store->answerBackupToReplace(true);
        ASSERT_TRUE(settle([this, &name] {
            return !store->projects().empty() && store->projects().front()->name == name;
        }));
    }
    bool linkUp() const { return session->transport() && session->transport()->connected(); }
};

// The header of the job panel and the status bar say what the link is, before and after the
// Replace and at the next status report; without a link nothing of the backup's machine shows.
TEST_F(ReplaceWhileConnectedTest, TheScreensAndTheLinkAgreeAfterAReplace) {
    for (const bool connected : {true, false}) {
        SCOPED_TRACE(connected ? "connected" : "no link");
        if (connected) {
            connectSimulator();
        }
        ASSERT_EQ(linkUp(), connected);
        replaceWithABackup(connected ? "Backup while connected" : "Backup with no link");
        EXPECT_EQ(linkUp(), connected);
        EXPECT_EQ(device().connected, connected);
        EXPECT_EQ(statusConnectionText(device()),
                  connected ? "Connected \u00b7 Simulator" : "Disconnected");
        EXPECT_EQ(jobPanelHeader(*store).text, connected ? "Ready \u00b7 Idle" : "Disconnected");
        if (connected) {
            // The heartbeat goes on: the next report lands on the same machine.
            const double before = device().lastStatusAt;
            heartbeatTick([&] { return device().lastStatusAt > before; });
            EXPECT_TRUE(linkUp());
            EXPECT_EQ(jobPanelHeader(*store).text, "Ready \u00b7 Idle");
            session->disconnect();
            ASSERT_TRUE(settle([this] { return !device().connected && !session->hasLink(); }));
        }
    }
}

}  // namespace
}  // namespace pelkor
