// self_test_utilities.cpp - Pure helpers the scripted self-tests share.
#include "selftest/model/self_test_utilities.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "model/text/number_text.h"
#include "model/text/unicode_text.h"
#include "selftest/model/cut_checks.h"

namespace pelkor {

namespace {

template <typename Match>
std::optional<DesignElement> firstWhere(std::span<const DesignElement> elements, Match match) {
    auto found = std::find_if(elements.begin(), elements.end(), match);
    return found == elements.end() ? std::nullopt : std::optional<DesignElement>(*found);
}

std::optional<DesignElement> firstOfType(std::span<const DesignElement> elements,
                                         std::string_view type) {
    return firstWhere(elements, [type](const DesignElement& e) { return e.type == type; });
}

template <typename In, typename Map>
auto mapped(std::span<const In> items, Map map) {
    std::vector<decltype(map(items.front()))> out;
    out.reserve(items.size());
    for (const In& item : items) {
        out.push_back(map(item));
    }
    return out;
}

}  // namespace

std::optional<DesignElement> firstElementWithBezier(std::span<const DesignElement> elements) {
    return firstWhere(elements, [](const DesignElement& e) { return e.bez.has_value(); });
}

std::optional<DesignElement> firstTextElement(std::span<const DesignElement> elements) {
    return firstOfType(elements, "text");
}

std::optional<DesignElement> firstPathElement(std::span<const DesignElement> elements) {
    return firstOfType(elements, "path");
}

std::optional<DesignElement> firstPolylineElement(std::span<const DesignElement> elements) {
    return firstOfType(elements, "polyline");
}

std::vector<DesignElement> elementsWithoutImageSource(std::vector<DesignElement> elements) {
    for (DesignElement& e : elements) {
        e.src.reset();
    }
    return elements;
}

std::vector<double> nodeAbsY(std::span<const PointF> nodes) {
    return mapped(nodes, [](const PointF& p) { return std::abs(p.y); });
}

std::vector<double> circleErrors(std::span<const PointF> nodes) {
    return mapped(nodes, [](const PointF& p) { return std::abs(std::hypot(p.x - 15, p.y) - 5); });
}

std::vector<double> ellipseErrors(std::span<const Point> points) {
    return mapped(points, [](const Point& p) {
        return std::abs(std::hypot((p.x - 70) / 30, (p.y - 40) / 20) - 1) * 20;
    });
}

std::vector<std::size_t> savedNodeIndices(std::span<const SavedNode> saved) {
    return mapped(saved, [](const SavedNode& s) { return s.first; });
}

std::vector<std::optional<std::vector<double>>> elementTabs(
    std::span<const DesignElement> elements) {
    return mapped(elements, [](const DesignElement& e) { return e.tabs; });
}

std::vector<std::optional<double>> elementTabWidths(std::span<const DesignElement> elements) {
    return mapped(elements, [](const DesignElement& e) { return e.tabWidth; });
}

bool allOnRectOutline(std::span<const Point> points) {
    auto near = [](double a, double b) { return std::abs(a - b) < 1e-6; };
    return std::all_of(points.begin(), points.end(), [&](const Point& p) {
        return near(p.x, 20) || near(p.x, 170) || near(p.y, 20) || near(p.y, 80);
    });
}

bool nodesShiftedByOneX(std::span<const std::size_t> indices, std::span<const PointF> a,
                        std::span<const PointF> b) {
    return std::all_of(indices.begin(), indices.end(),
                       [&](std::size_t i) { return std::abs(a[i].x - b[i].x - 1) < 1e-9; });
}

bool savedNodesKeepX(std::span<const SavedNode> saved, std::span<const PointF> nodes) {
    return std::all_of(saved.begin(), saved.end(), [&](const SavedNode& s) {
        return std::abs(s.second.x - nodes[s.first].x) < 1e-9;
    });
}

bool allImageFilesEqual(std::span<const DesignElement> elements, const FileReader& read,
                        const std::optional<std::string>& data) {
    return std::all_of(elements.begin(), elements.end(), [&](const DesignElement& e) {
        return e.src.has_value() && read(*e.src) == data;
    });
}

std::vector<Point> gcodeXYPoints(std::span<const std::string> lines) {
    std::vector<Point> points;
    for (const std::string& line : lines) {
        std::optional<double> x = gcodeNumberAfter(line, 'X');
        std::optional<double> y = gcodeNumberAfter(line, 'Y');
        if (x && y) {
            points.push_back({*x, *y});
        }
    }
    return points;
}

namespace {

// The rest of the line's first word that begins with `letter`; none without such a word.
std::optional<std::string> restOfFirstWord(const std::string& line, char letter) {
    for (const std::string& word : splitAtWhitespace(line)) {
        if (word.front() == letter) {
            return word.substr(1);
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<double> g1YValues(std::span<const std::string> lines) {
    std::vector<double> values;
    for (const std::string& line : lines) {
        if (!line.starts_with("G1")) {
            continue;
        }
        const std::optional<std::string> rest = restOfFirstWord(line, 'Y');
        if (const std::optional<double> y = rest ? parseDecimal(*rest) : std::nullopt) {
            values.push_back(*y);
        }
    }
    return values;
}

std::vector<std::int64_t> sValues(std::span<const std::string> lines, bool g1Only) {
    std::vector<std::int64_t> values;
    for (const std::string& line : lines) {
        if (g1Only && !line.starts_with("G1")) {
            continue;
        }
        const std::optional<std::string> rest = restOfFirstWord(line, 'S');
        if (!rest || rest->empty()) {
            continue;
        }
        std::int64_t s = 0;
        const char* end = rest->data() + rest->size();
        const auto [at, error] = std::from_chars(rest->data(), end, s);
        if (error == std::errc() && at == end) {
            values.push_back(s);
        }
    }
    return values;
}

}  // namespace pelkor
