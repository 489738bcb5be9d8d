// status_report_test.cpp - The status-report parser, field by field and place by place.
#include "device/status_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelkor {
namespace {

// Runs a table of report lines through applyStatusReport and compares the whole outcome: the
// return value, the device fields, the work offset and the time stamp. Every row starts from a
// fresh device with known, non-zero values, so a field that the report should leave alone shows up
// if it is overwritten or reset. The offset goes in and comes out by reference, as it would
// between successive reports.
struct Case {
    std::string name;
    std::string report;
    WorkOffset offsetBefore;
    bool applies;
    std::string state;
    double x, y, z;  // the position afterwards; the device starts at (7, 7, 7)
    WorkOffset offsetAfter;
    double feed = 1, spindle = 2;  // the device starts at feed 1, spindle 2
    // These match what a new DeviceState holds, since the loop below does not set the overrides;
    // rows without an Ov field rely on that.
    std::int64_t ovFeed = 100, ovSpindle = 100;
};

TEST(StatusReport, ReadsEachFieldByItsPlace) {
    // A machine position is shown less the work offset: in the first row 10,5,0 minus 2,1,0 gives
    // 8,4,0. The offset stands after the position there, so it has to be read before the
    // subtraction is done. Overrides go by place, with feed first and spindle third, so "Ov:90,50"
    // sets feed to 90 and leaves spindle at 100.
    const std::vector<Case> cases = {
        {"offset later in the same report",
         "<Idle|MPos:10.000,5.000,0.000|FS:0,0|WCO:2.000,1.000,0.000>",
         {},
         true,
         "Idle",
         8,
         4,
         0,
         {2, 1, 0},
         0,
         0},
        {"work position, sub-state dropped",
         "<Hold:0|WPos:1.5,2.5>",
         {},
         true,
         "Hold",
         1.5,
         2.5,
         0,
         {}},
        {"short WPos hides MPos", "<Run|WPos:1|MPos:5,5,5>", {}, true, "Run", 7, 7, 7, {}},
        {"stored offset", "<Idle|MPos:5,5,5>", {1, 1, 1}, true, "Idle", 4, 4, 4, {1, 1, 1}},
        {"three overrides", "<Idle|Ov:100,50,80>", {}, true, "Idle", 7, 7, 7, {}, 1, 2, 100, 80},
        {"two overrides", "<Idle|Ov:90,50>", {}, true, "Idle", 7, 7, 7, {}, 1, 2, 90, 100},
        {"spaced overrides",
         "<Idle|Ov: 90 ,100, 110>",
         {},
         true,
         "Idle",
         7,
         7,
         7,
         {},
         1,
         2,
         90,
         110},
        {"feed only", "<Idle|FS:500>", {}, true, "Idle", 7, 7, 7, {}, 500, 2},
        // An unreadable value keeps its member; the next value keeps its own meaning.
        {"unreadable feed keeps its place",
         "<Idle|FS:abc,300>",
         {},
         true,
         "Idle",
         7,
         7,
         7,
         {},
         1,
         300},
        {"unreadable x keeps the old x", "<Idle|MPos:abc,5,6>", {}, true, "Idle", 7, 5, 6, {}},
        {"empty y keeps the old y", "<Idle|WPos:1,,3>", {}, true, "Idle", 1, 7, 3, {}},
        {"unreadable override keeps its place",
         "<Idle|Ov:x,50,70>",
         {},
         true,
         "Idle",
         7,
         7,
         7,
         {},
         1,
         2,
         100,
         70},
        {"one offset value changes nothing",
         "<Idle|WCO:3|MPos:5,5,5>",
         {1, 1, 1},
         true,
         "Idle",
         4,
         4,
         4,
         {1, 1, 1}},
        {"nothing readable in the offset changes nothing",
         "<Idle|WCO:a,b|MPos:5,5,5>",
         {1, 1, 1},
         true,
         "Idle",
         4,
         4,
         4,
         {1, 1, 1}},
        {"empty brackets stamp only", "<>", {}, true, "Idle", 7, 7, 7, {}},
        {"acknowledgement", "ok", {}, false, "Idle", 7, 7, 7, {}},
        {"rejection", "error:9", {}, false, "Idle", 7, 7, 7, {}},
        {"bare word", "Idle", {}, false, "Idle", 7, 7, 7, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceState device;
        // No row's report carries a 7 as a coordinate, so a 7 afterwards means that the axis kept
        // its old value.
        device.mposX = device.mposY = device.mposZ = 7;
        device.feedRate = 1;
        device.spindle = 2;
        // The parser may change the offset, so it works on a copy and the row stays as written.
        WorkOffset offset = c.offsetBefore;
        EXPECT_EQ(applyStatusReport(c.report, 1234.5, device, offset), c.applies);
        EXPECT_EQ(device.state, c.state);
        EXPECT_DOUBLE_EQ(device.mposX, c.x);
        EXPECT_DOUBLE_EQ(device.mposY, c.y);
        EXPECT_DOUBLE_EQ(device.mposZ, c.z);
        EXPECT_EQ(offset, c.offsetAfter);
        EXPECT_DOUBLE_EQ(device.feedRate, c.feed);
        EXPECT_DOUBLE_EQ(device.spindle, c.spindle);
        EXPECT_EQ(device.ovFeed, c.ovFeed);
        EXPECT_EQ(device.ovSpindle, c.ovSpindle);
        // A line that is not a report must not count as a sign of life, so the stamp stays 0; "<>"
        // has no fields but still sets it.
        EXPECT_EQ(device.lastStatusAt, c.applies ? 1234.5 : 0);
    }
}

}  // namespace
}  // namespace pelkor
