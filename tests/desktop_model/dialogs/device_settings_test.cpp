// device_settings_test.cpp - The device settings dialog's working copy over a real store.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "desktop/model/dialogs/device_settings.h"
#include "desktop_model/workspace_fixture.h"
#include "gcode/emit/precision_settings.h"
#include "platform/key_value_store.h"

namespace pelkor::test {
namespace {

// Drives the device settings dialog's working copy against a real store and an open workspace,
// then checks what it leaves behind. Tests open a dialog, edit its profile in place and, where
// saving matters, call ok(); results are read back from three places: the stored profile, the
// settings in the app state and the bed of the open project. Tests of scan rows, framing, S-value
// and baud look at the working copy alone. Because a dialog loads only on its first appearance, a
// test that wants the stored values again builds a second dialog over the same store.
class DeviceSettingsTest : public WorkspaceTest {
  protected:
    // An open project with a `w` × `h` bed and a dialog that has appeared.
    DeviceSettings& openDialog(double w = 300, double h = 200) {
        // Each call replaces the dialog and destroys the one before, so a reference from an
        // earlier call must not be used afterwards. The project is opened first because the dialog
        // is built from *store and *ws.
        Project project;
        project.id = "proj_main";
        project.bedW = w;
        project.bedH = h;
        openWith({project});
        dialog = std::make_unique<DeviceSettings>(*store, *ws);
        dialog->loadOnAppear();
        return *dialog;
    }
    // Decodes the profile from the key-value store on each call, so it shows what was saved and
    // not what the dialog currently holds.
    DeviceProfile stored() const { return DeviceProfile::load(kv, "v75"); }
    const Settings& settings() const { return store->state().settings; }

    std::unique_ptr<DeviceSettings> dialog;
};

TEST_F(DeviceSettingsTest, LoadTakesSettingsAndTheOpenBedOverTheProfile) {
    // The profile disagrees with the app state in each overlapping value (sMax 77 against 255,
    // baud 9600 against 250000, width 123 against 310), so each expectation tells which source
    // won. framePct exists only in the profile.
    DeviceProfile profile = DeviceProfile::defaultsFor("v75");
    profile.width = 123;
    profile.height = 45;
    profile.sMax = 77;
    profile.baud = 9600;
    profile.framePct = 3;
    ASSERT_TRUE(profile.save(kv, "v75"));
    AppState state;
    state.settings.grblMaxS = 255;
    state.settings.baudRate = 250000;
    state.settings.speedUnit = "S";  // only exactly "s" counts
    Project project;
    project.id = "p";
    project.bedW = 310;
    project.bedH = 220;
    state.projects = {project};
    state.activeProjectId = "p";
    storeState(state);
    open();
    makeWorkspace().setStore(store.get());
    DeviceSettings d(*store, *ws);
    d.loadOnAppear();
    EXPECT_EQ(d.type(), "v75");
    EXPECT_EQ(d.profile().sMax, 255);
    EXPECT_EQ(d.profile().baud, 250000);
    EXPECT_FALSE(d.profile().ctrlPerSec);
    EXPECT_EQ(d.profile().width, 310);
    EXPECT_EQ(d.profile().height, 220);
    EXPECT_EQ(d.profile().framePct, 3) << "the rest comes from the stored profile";

    // A second appearance keeps the edits.
    d.profile().framePct = 5;
    // Loading again here would bring back the stored 3 and lose the edit.
    d.loadOnAppear();
    EXPECT_EQ(d.profile().framePct, 5);
}

TEST_F(DeviceSettingsTest, ApplyClampsAndWritesTheSettings) {
    struct Case {
        const char* name;
        double width;
        double framePct;
        std::int64_t sMax;
        bool perSec;
        double savedWidth;
        double savedFrame;
        std::int64_t grblMaxS;
        const char* unit;
    };
    // In the first row width 5 is raised to 10 and framePct 12 is cut to 10. sMax 0 goes into the
    // profile as it is, while grblMaxS is raised to 1; the last row shows that 2 passes unchanged,
    // so the floor is 1. Each saved width differs from the opening 300, so each row must resize
    // the bed.
    const std::vector<Case> cases = {
        {"narrow", 5, 12, 0, true, 10, 10, 1, "s"},
        {"negative power", 400, -1, 1, false, 400, 0, 1, "min"},
        {"two", 400, 4, 2, false, 400, 4, 2, "min"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reopened for each row, so that the undo count below covers one OK only.
        DeviceSettings& d = openDialog(300, 200);
        d.profile().width = c.width;
        d.profile().framePct = c.framePct;
        d.profile().sMax = c.sMax;
        d.profile().ctrlPerSec = c.perSec;
        d.profile().baud = 57600;
        EXPECT_TRUE(d.ok());
        const DeviceProfile saved = stored();
        EXPECT_EQ(saved.width, c.savedWidth);
        EXPECT_EQ(saved.framePct, c.savedFrame);
        EXPECT_EQ(saved.sMax, c.sMax) << "the profile keeps sMax as edited";
        EXPECT_EQ(settings().grblMaxS, c.grblMaxS);
        EXPECT_EQ(settings().baudRate, 57600);
        EXPECT_EQ(settings().speedUnit, c.unit);
        // The bed takes the clamped width, not the typed one: 5 gives 10 in both the profile and
        // the project.
        EXPECT_EQ(active().bedW, c.savedWidth);
        EXPECT_EQ(ws->undoStack().size(), 1u) << "one undo for the bed";
    }
}

TEST_F(DeviceSettingsTest, TheBedIsResizedOnlyWhenItDiffers) {
    DeviceSettings& d = openDialog(300, 200);
    // A double near 200 can hold a step of 1e-10, so an exact comparison would see a change and
    // push a pointless undo entry. The bed is compared with a tolerance and keeps exactly 200.
    d.profile().height = 200 + 1e-10;
    EXPECT_TRUE(d.ok());
    EXPECT_TRUE(ws->undoStack().empty());
    EXPECT_EQ(active().bedH, 200);

    // The dialog behind `d` is gone after this call; only `again` may be used from here.
    DeviceSettings& again = openDialog(300, 200);
    again.profile().height = 250;
    EXPECT_TRUE(again.ok());
    EXPECT_EQ(active().bedH, 250);
    ASSERT_EQ(ws->undoStack().size(), 1u);
    ws->undo();
    EXPECT_EQ(active().bedH, 200);
}

TEST_F(DeviceSettingsTest, AFailedProfileEncodeKeepsTheStoredProfileAndSaysSo) {
    DeviceSettings& d = openDialog();
    // A successful OK first, so that `before` is a profile the dialog really wrote.
    EXPECT_TRUE(d.ok());
    const DeviceProfile before = stored();
    // Clears the message so that the one checked below can only come from the failing OK.
    store->setFlash(std::nullopt);
    DeviceSettings fresh(*store, *ws);
    fresh.loadOnAppear();
    // Infinity cannot be encoded, which makes the profile save fail while the other edits stay
    // valid.
    fresh.profile().rapid = std::numeric_limits<double>::infinity();
    fresh.profile().sMax = 600;
    EXPECT_FALSE(fresh.ok());
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(store->flash(), "The device profile could not be saved; the stored one is kept");
    // A false result does not mean that nothing was applied: the profile keeps its old content,
    // but the new sMax of 600 has still reached the settings.
    EXPECT_EQ(settings().grblMaxS, 600);
}

TEST(DeviceSettingsPages, TabsAndEditorHeight) {
    EXPECT_EQ(DeviceSettings::pageOf("dims"), "dims");
    EXPECT_EQ(DeviceSettings::pageOf("basic"), "basic");
    EXPECT_EQ(DeviceSettings::pageOf("gcode"), "gcode");
    EXPECT_EQ(DeviceSettings::pageOf("more"), "more");
    // An id that names none of the four pages falls back to "dims", so there is still a page to
    // show.
    EXPECT_EQ(DeviceSettings::pageOf("camera"), "dims");
    EXPECT_EQ(DeviceSettings::gcodeEditorHeight(400), 95);
    EXPECT_EQ(DeviceSettings::gcodeEditorHeight(300), 80);
    EXPECT_EQ(DeviceSettings::gcodeEditorHeight(700), 220);
}

TEST_F(DeviceSettingsTest, ScanTableRows) {
    DeviceSettings& d = openDialog();
    // Drops the rows that came with the profile, so that counts and speeds below start from an
    // empty table.
    d.profile().scan.clear();
    EXPECT_EQ(d.exportCsv(), "speed,lineShift,initialOffset\n");
    d.addScanRow();
    d.addScanRow();
    d.addScanRow();
    ASSERT_EQ(d.profile().scan.size(), 3u);
    // Rows start at 100 and each new one is 100 faster than the last, giving 100, 200, 300. Adding
    // a row also selects it.
    EXPECT_EQ(d.profile().scan[2].speed, 300);
    EXPECT_EQ(d.scanSel(), d.profile().scan[2].id);
    for (const ScanOffsetRow& row : d.profile().scan) {
        // Ids have the 36 characters of a UUID's text form and must use upper-case hex digits.
        EXPECT_EQ(row.id.size(), 36u);
        EXPECT_EQ(row.id.find_first_of("abcdef"), std::string::npos) << row.id;
    }

    // Add follows the last row, not the fastest.
    d.profile().scan[0].speed = 900;
    // The last row is now 250 and the first 900. Following the last gives 350; following the
    // fastest would give 1000. The shift of 0.4 is copied from the last row too.
    d.profile().scan[2].speed = 250;
    d.profile().scan[2].shift = 0.4;
    d.addScanRow();
    EXPECT_EQ(d.profile().scan.back().speed, 350);
    EXPECT_EQ(d.profile().scan.back().shift, 0.4);
    EXPECT_EQ(d.profile().scan.back().initial, 0);

    // Copied as strings, because deleting a row moves the later ones and would leave a reference
    // pointing at another row.
    const std::string first = d.profile().scan[0].id;
    const std::string third = d.profile().scan[2].id;
    d.selectScanRow(d.profile().scan[1].id);
    d.deleteScanRow();
    ASSERT_EQ(d.profile().scan.size(), 3u);
    EXPECT_EQ(d.profile().scan[0].id, first);
    EXPECT_EQ(d.profile().scan[1].id, third);
    // Deleting clears the selection and does not move it to a neighbour, so a second delete would
    // need a new choice.
    EXPECT_EQ(d.scanSel(), std::nullopt);
}

TEST_F(DeviceSettingsTest, ImportReplacesTheTableAndLeavesAStaleSelection) {
    DeviceSettings& d = openDialog();
    d.addScanRow();
    const std::string old = *d.scanSel();
    // The header is skipped, a missing third field reads as 0 and blanks around a number are
    // ignored. "5" has too few fields and "x,y" holds no numbers; both lines are dropped without
    // an error, leaving two rows.
    EXPECT_EQ(d.importCsv("speed,lineShift,initialOffset\n100,0.2\n200, 0.25 ,1\n5\nx,y\n"),
              std::nullopt);
    ASSERT_EQ(d.profile().scan.size(), 2u);
    EXPECT_EQ(d.profile().scan[0].initial, 0);
    EXPECT_EQ(d.profile().scan[1].shift, 0.25);
    EXPECT_EQ(d.profile().scan[1].initial, 1);
    EXPECT_EQ(d.scanSel(), old) << "the selection names no row now";
    // With a selection that matches no row, delete removes nothing but still clears the selection.
    d.deleteScanRow();
    EXPECT_EQ(d.profile().scan.size(), 2u);
    EXPECT_EQ(d.scanSel(), std::nullopt);

    // A file with only the header is a valid import that empties the table.
    EXPECT_EQ(d.importCsv("speed,lineShift,initialOffset\n"), std::nullopt);
    EXPECT_TRUE(d.profile().scan.empty());

    // Cancel: a fresh dialog shows the stored table again.
    DeviceSettings reopened(*store, *ws);
    // ok() was never called, so the imports stayed in the first dialog's working copy.
    reopened.loadOnAppear();
    EXPECT_EQ(reopened.profile().scan, stored().scan);
}

TEST_F(DeviceSettingsTest, ImportRefusesNonFiniteNumbersAndLargeFiles) {
    DeviceSettings& d = openDialog();
    d.addScanRow();
    const std::vector<ScanOffsetRow> kept = d.profile().scan;
    // Unlike "x,y", which only loses its line, a non-finite number refuses the whole import. 1e400
    // belongs here because it is beyond the range of a double.
    for (const char* bad : {"100,inf\n", "1e400,0.2\n", "100,0.2,nan\n", "-INF,1\n", "+inf,2\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(d.importCsv(std::string("speed,lineShift,initialOffset\n") + bad),
                  "The CSV file holds a number that is not finite; the table is unchanged");
        EXPECT_EQ(d.profile().scan, kept);
    }

    const std::filesystem::path big = temp.path() / "big.csv";
    {
        // The inner block closes the stream, so the file is complete on disk before the dialog
        // reads it.
        std::ofstream out(big);
        out << "speed,lineShift,initialOffset\n";
        // Writing goes on at exactly the limit, so the finished file is over it by at most one
        // line.
        while (out.tellp() <= static_cast<std::streamoff>(kScanCsvMaxBytes)) {
            out << "100,0.2,0\n";
        }
    }
    EXPECT_EQ(d.importCsvFile(big), "The CSV file is larger than 1 MiB; the table is unchanged");
    EXPECT_EQ(d.profile().scan, kept);
    // A file that cannot be found gives no message, the same result as a successful import; only
    // the unchanged table tells them apart.
    EXPECT_EQ(d.importCsvFile(temp.path() / "missing.csv"), std::nullopt);
    EXPECT_EQ(d.profile().scan, kept);

    const std::filesystem::path small = temp.path() / "scan-offsets.csv";
    // The temporary stream is closed at the end of this statement, before the import below opens
    // the file.
    std::ofstream(small) << "speed,lineShift,initialOffset\n100,0.2\n";
    EXPECT_EQ(d.importCsvFile(small), std::nullopt);
    EXPECT_EQ(d.profile().scan.size(), 1u);
}

TEST_F(DeviceSettingsTest, ANonFiniteCellKeepsItsValue) {
    DeviceSettings& d = openDialog();
    d.profile().scan.clear();
    d.addScanRow();
    EXPECT_TRUE(d.setScanCell(0, ScanColumn::kShift, 0.4));
    EXPECT_FALSE(d.setScanCell(0, ScanColumn::kSpeed, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(d.setScanCell(0, ScanColumn::kInitial, std::nan("")));
    // An index past the last row is refused with false, just like a non-finite value.
    EXPECT_FALSE(d.setScanCell(3, ScanColumn::kSpeed, 1));
    EXPECT_EQ(d.profile().scan[0].speed, 100);
    EXPECT_EQ(d.profile().scan[0].shift, 0.4);
    EXPECT_EQ(d.profile().scan[0].initial, 0);
}

TEST_F(DeviceSettingsTest, OtherOptions) {
    DeviceSettings& d = openDialog();
    // A reference into the working copy, so each setter's effect shows in `p` at once.
    DeviceProfile& p = d.profile();
    // The framing switch.
    p.fireBtn = true;
    // Framing counts as on only when fireBtn is set and framePct is above 0. Switching off writes
    // 0 and so loses the old power, which is why switching on starts at 1.
    p.framePct = 0;
    EXPECT_FALSE(d.framingOn());
    d.setFramingOn(true);
    EXPECT_EQ(p.framePct, 1);
    p.framePct = 4.5;
    d.setFramingOn(false);
    EXPECT_EQ(p.framePct, 0);
    d.setFramingOn(true);
    EXPECT_EQ(p.framePct, 1) << "the earlier power is not restored";
    p.framePct = 3;
    // Clearing fireBtn turns framing off without touching framePct, so setting it again brings the
    // power of 3 back.
    p.fireBtn = false;
    EXPECT_FALSE(d.framingOn());
    EXPECT_EQ(p.framePct, 3);
    p.fireBtn = true;
    EXPECT_TRUE(d.framingOn());

    // S-value Max through the integer field.
    for (auto [typed, expected] : std::vector<std::pair<double, std::int64_t>>{
             {0, 1}, {1234.5, 1235}, {-7, 1}, {1e9, 100000}, {499.4, 499}}) {
        // The value is rounded to a whole number and held between 1 and 100000: 1234.5 gives 1235,
        // 499.4 gives 499, and -7 gives 1.
        d.setSMax(typed);
        EXPECT_EQ(p.sMax, expected) << typed;
    }
    // NaN has no nearest integer, so the previous value, 499 from the last pair, stays.
    d.setSMax(std::nan(""));
    EXPECT_EQ(p.sMax, 499);

    // Baud ids.
    d.pickBaud("230400");
    EXPECT_EQ(p.baud, 230400);
    // The whole text must be an integer, so "9600x" and "1.5" fail too. The fallback is 115200 and
    // not the earlier choice, as the first bad id shows by replacing 230400.
    for (const char* bad : {"fast", "", "9600x", "1.5"}) {
        d.pickBaud(bad);
        EXPECT_EQ(p.baud, 115200) << bad;
    }
    EXPECT_EQ(DeviceSettings::baudId(74880), "74880");

    // Air assist.
    p.air = "M7";
    EXPECT_EQ(d.airChoice(), "M7");
    p.air = "M9";
    EXPECT_EQ(d.airChoice(), std::nullopt);
}

}  // namespace
}  // namespace pelkor::test
