// csv_rows.h - The rows of a variable text's CSV, shared between copies and never changed in place.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "model/text/json_path.h"

namespace pelkor {

// A design element is copied on every edit, every undo snapshot and every refresh of a panel;
// its CSV may hold megabytes. Copies share one list, which only a new assignment replaces.
class CsvRows {
  public:
    using Row = std::vector<std::string>;
    using List = std::vector<Row>;

    CsvRows() = default;
    CsvRows(List rows);  // implicit: assigned like the list it holds
    CsvRows(std::initializer_list<Row> rows);

    const List& list() const { return rows_ ? *rows_ : kEmpty; }
    std::size_t size() const { return list().size(); }
    bool empty() const { return list().empty(); }
    const Row& operator[](std::size_t i) const { return list()[i]; }
    const Row& front() const { return list().front(); }
    List::const_iterator begin() const { return list().begin(); }
    List::const_iterator end() const { return list().end(); }

    // Whether both hold the very same list: true for copies of one another.
    bool sharesWith(const CsvRows& other) const { return rows_ == other.rows_; }

    bool operator==(const CsvRows& other) const {
        return sharesWith(other) || list() == other.list();
    }

  private:
    static const List kEmpty;
    std::shared_ptr<const List> rows_;
};

bool writeJson(JsonWriter& out, const CsvRows& value, const JsonPath& path);
bool readJson(const JsonValue& in, CsvRows& value, const JsonPath& path);
template <JsonViewInput In>
bool readJson(const In& in, CsvRows& value, const JsonPath& path);

}  // namespace pelkor
