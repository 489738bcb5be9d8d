// history_rows_test.cpp - The job history's rows.
#include "phone/model/home/history_rows.h"

#include <gtest/gtest.h>

namespace pelkor {
namespace {

// Inputs and expected rows sit side by side in one table; the history is converted in a single
// call and compared by index, so row i must come from item i.
TEST(HistoryRows, OutcomeAndLinkOfEachEntry) {
    struct Case {
        std::string status;
        std::int64_t progress;
        std::string transport;
        bool isVirtual;
        HistoryRow row;
    };
    // isVirtual appends “ (sim)” to whatever transport text is shown, so even the dash of the
    // second case becomes “— (sim)”.
    const Case cases[] = {
        {"done", 100, "simulator", true, {"h", "Tag", "done · 100% · Oak", "Simulator (sim)"}},
        {"error", 37, "", true, {"h", "Tag", "error · 37% · Oak", "— (sim)"}},
        {"done", 100, "wifi", false, {"h", "Tag", "done · 100% · Oak", "Wi-Fi"}},
        {"stopped", 5, "ble", false, {"h", "Tag", "stopped · 5% · Oak", "BLE"}},
    };
    std::vector<JobHistoryItem> history;
    for (const Case& c : cases) {
        JobHistoryItem item;
        item.id = "h";
        item.projectName = "Tag";
        item.material = "Oak";
        item.status = c.status;
        item.progress = c.progress;
        item.transport = c.transport;
        item.isVirtual = c.isVirtual;
        history.push_back(item);
    }
    const std::vector<HistoryRow> rows = historyRows(history);
    // Stops on a size mismatch, because the loop below indexes cases by row number and extra rows
    // would read past the table.
    ASSERT_EQ(rows.size(), std::size(cases));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i], cases[i].row) << i;
    }
    EXPECT_TRUE(historyRows({}).empty());
}

}  // namespace
}  // namespace pelkor
