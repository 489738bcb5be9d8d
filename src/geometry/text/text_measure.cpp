// text_measure.cpp - Measuring text blocks and fitting text boxes.
#include "geometry/text/text_measure.h"

#include <algorithm>
#include <cmath>

#include "geometry/text/make_font.h"
#include "geometry/text/text_layout.h"

namespace pelkor::Gcode {

namespace {

constexpr double kMinTextScaleX = 0.02;
constexpr double kMaxTextScaleX = 50;
constexpr double kMinBoxMm = 4;

}  // namespace

// The views point into the caller's text, which must outlive them. An empty text gives one empty
// line, so the result is never empty.
std::vector<std::string_view> splitTextLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

double effectiveFontSize(const DesignElement& element) {
    return std::isfinite(element.fontSize) ? std::max(element.fontSize, 1.0) : 1.0;
}

double textScale(const DesignElement& element) {
    return effectiveFontSize(element) / kReferenceFontSize;
}

double horizontalTextScale(const DesignElement& element) {
    if (!element.textScaleX || !std::isfinite(*element.textScaleX) || !(*element.textScaleX > 0)) {
        return 1;
    }
    return std::clamp(*element.textScaleX, kMinTextScaleX, kMaxTextScaleX);
}

double letterSpacingUnits(const DesignElement& element) {
    if (!element.hSpace || *element.hSpace == 0) {
        return 0;
    }
    // With font size 10 the scale is 0.1; at a horizontal scale of 2, an `hSpace` of 1 mm becomes
    // 1 / 0.2 = 5 units, which measureText turns back into 1 mm.
    return *element.hSpace / (textScale(element) * horizontalTextScale(element));
}

// Lines are laid out at the reference size and only the totals are scaled, so the vertical figures
// below are in reference units until the final multiplication. textOutlinePath uses the same line
// pitch and must stay in step with it.
TextSize measureText(const DesignElement& element) {
    std::string_view text = element.text ? std::string_view(*element.text) : std::string_view();
    std::vector<std::string_view> lines = splitTextLines(text);
    double n = static_cast<double>(std::max<std::size_t>(lines.size(), 1));
    Font font = makeFont(element, kReferenceFontSize);
    double a = font.ascent();
    double d = font.descent();
    double l = std::max(font.leading(), 0.0);
    double fs = effectiveFontSize(element);
    double scale = fs / kReferenceFontSize;
    double v = element.vSpace.value_or(0);
    double spacing = letterSpacingUnits(element);

    double widest = 0;
    for (std::string_view line : lines) {
        widest = std::max(widest, textLineWidth(line, font, spacing));
    }
    double width = widest * scale * horizontalTextScale(element);
    // Reached when no line has a positive advance, also when negative letter spacing cancels the
    // advances.
    if (!(width > 0)) {
        width = 0.55 * fs;
    }
    double gap = l + v / scale;
    // n lines have n - 1 gaps, hence the one taken off. With ascent 80, descent 20, no leading,
    // `vSpace` 1 and font size 10, the gap is 10 units and two lines measure (2 × 110 - 10) × 0.1
    // = 21 mm.
    double height = (n * (a + d + gap) - gap) * scale;
    return {width, std::max(height, 1.25 * fs)};
}

DesignElement textBoxOrigin(const DesignElement& element) {
    TextSize size = measureText(element);
    double w = std::max(size.width, kMinBoxMm);
    double h = std::max(size.height, kMinBoxMm);
    DesignElement out = element;
    // The aligned edge or centre of the old box stays put. With x 10, width 40 and a text 20 wide,
    // x becomes 30 for right, 20 for centre and stays 10 for left.
    if (element.w > 0) {
        const std::string align = element.alignX.value_or("");
        if (align == "right") {
            out.x = element.x + element.w - w;
        } else if (align != "left") {
            out.x = element.x + element.w / 2 - w / 2;
        }
    }
    if (element.h > 0) {
        const std::string align = element.alignY.value_or("");
        // y grows upward, so the top edge held in place is y + h.
        if (align == "top") {
            out.y = element.y + element.h - h;
        } else if (align != "bottom") {
            out.y = element.y + element.h / 2 - h / 2;
        }
    }
    out.w = w;
    out.h = h;
    return out;
}

void refitTextBox(DesignElement& element) {
    // Refitting again keeps the box in place apart from rounding, since the measurement does not
    // depend on the box.
    const DesignElement fitted = textBoxOrigin(element);
    element.x = fitted.x;
    element.y = fitted.y;
    element.w = fitted.w;
    element.h = fitted.h;
}

}  // namespace pelkor::Gcode
