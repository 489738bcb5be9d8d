// var_text_csv.cpp - Fuzzes the CSV of variable text and the text a row gives.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "model/design/var_text.h"
#include "model/text/json_record.h"

using namespace pelkor;

// Builds variable text from parsed CSV rows, steps through its values and checks that it can still
// be encoded.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::vector<std::string>> rows = VarText::parseCsv(fuzz::asText(data, size));
    VarText var;
    var.mode = "csv";
    if (!rows.empty()) {
        // The first row becomes the header, so a header cell "name" gives the template "{name} %0
        // %1 %12".
        var.csvHeader = rows.front();
        var.csvRows = CsvRows::List(rows.begin() + 1, rows.end());
        var.templateText = "{" + var.csvHeader.front() + "} %0 %1 %12";
    }
    (void)var.resolvedText();
    (void)var.valueCount();
    // Ends only when advance refuses, so stepping must run out.
    while (var.advance(1)) {
        (void)var.resolvedText();
    }
    (void)var.advance(-1);
    if (!encodeJsonText(var)) {
        fuzz::fail("variable text from a CSV file cannot be saved");
    }
    return 0;
}
