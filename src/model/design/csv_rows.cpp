// csv_rows.cpp - The rows of a variable text's CSV, shared between copies.
#include "model/design/csv_rows.h"

#include <utility>

#include "model/text/json_record.h"
#include "model/text/json_view.h"

namespace pelkor {

// Keeps the rows behind a shared pointer to a constant list, with no pointer at all for an empty
// one; `kEmpty` then stands in, so readers never meet a null.
const CsvRows::List CsvRows::kEmpty;

CsvRows::CsvRows(List rows)
    : rows_(rows.empty() ? nullptr : std::make_shared<const List>(std::move(rows))) {}

CsvRows::CsvRows(std::initializer_list<Row> rows) : CsvRows(List(rows)) {}

bool writeJson(JsonWriter& out, const CsvRows& value, const JsonPath& path) {
    return writeJson(out, value.list(), path);
}

namespace {
// Decodes into a local list first, so a failure leaves `value` with the rows it had.
template <class In>
bool readRows(const In& in, CsvRows& value, const JsonPath& path) {
    CsvRows::List rows;
    if (!readJson(in, rows, path)) {
        return false;
    }
    value = CsvRows(std::move(rows));
    return true;
}
}  // namespace

bool readJson(const JsonValue& in, CsvRows& value, const JsonPath& path) {
    return readRows(in, value, path);
}

template <>
bool readJson(const JsonView& in, CsvRows& value, const JsonPath& path) {
    return readRows(in, value, path);
}

}  // namespace pelkor
