// icon_style.cpp - The style table, tried in order, and the colours of enabled and dimmed icons.
#include "desktop/model/bars/icon_style.h"

#include <initializer_list>
#include <span>

#include "i18n/contrast.h"

namespace pelkor {

namespace {

using namespace IconPalette;

// Picks a symbol and two colours for an icon name, then works out the inks to draw it with.
// paletteStyle() tries the whole names of kBefore, then the prefix and contained-part rules, then
// kAfter, and the first hit wins. A rule keeps the asked-for name, appends ".fill" or replaces it
// outright. iconInks() takes that result, possibly empty, and settles the colours for the enabled
// state and the theme. The tables are constant, so the lookup depends on nothing but the name.
enum class Symbol { Same, Fill, Named };

// The list and the views don't own their characters. That works because the rules are
// namespace-scope tables built from literals; a rule made from temporary strings would dangle.
struct Rule {
    std::initializer_list<std::string_view> names;
    Symbol symbol;
    std::string_view named;  // with Symbol::Named
    Rgba primary;
    Rgba secondary;
};

// Whole names, in table order; the prefix and contained-part rules sit at their place below.
const Rule kBefore[] = {
    {{"doc"}, Symbol::Named, "doc.fill", blue, lightBlue},
    {{"folder"}, Symbol::Named, "folder.fill", yellow, orange},
    {{"arrow.uturn.backward", "arrow.uturn.forward"}, Symbol::Same, {}, green, lightGreen},
    {{"scissors"}, Symbol::Same, {}, red, lightRed},
    {{"doc.on.doc", "doc.on.clipboard"}, Symbol::Fill, {}, blue, lightBlue},
    {{"trash"}, Symbol::Named, "trash.fill", red, lightRed},
    {{"hand.raised"}, Symbol::Named, "hand.raised.fill", yellow, orange},
    {{"plus.magnifyingglass", "minus.magnifyingglass",
      "arrow.up.left.and.down.right.magnifyingglass"},
     Symbol::Same,
     {},
     darkGray,
     teal},
    {{"rectangle.dashed", "square.dashed", "square.on.square.dashed"},
     Symbol::Same,
     {},
     purple,
     lavender},
    {{"eye"}, Symbol::Named, "eye.fill", teal, lightTeal},
    {{"camera"}, Symbol::Named, "camera.fill", darkGray, gray},
    {{"gearshape"}, Symbol::Named, "gearshape.fill", gray, darkGray},
    {{"wrench.and.screwdriver"}, Symbol::Named, "wrench.and.screwdriver.fill", orange, yellow},
    {{"link"}, Symbol::Same, {}, blue, lightBlue},
    {{"plus.circle"}, Symbol::Named, "plus.circle.fill", green, lightGreen},
    {{"minus.circle"}, Symbol::Named, "minus.circle.fill", red, lightRed},
    {{"circle.lefthalf.filled"}, Symbol::Same, {}, purple, lavender},
};

// Reached only when neither kBefore nor the pattern rules matched. Names are compared whole, so
// "rectangle" here doesn't catch "rectangle.dashed", which has its own entry in kBefore.
const Rule kAfter[] = {
    {{"rotate.right"}, Symbol::Same, {}, green, lightGreen},
    {{"cursorarrow"}, Symbol::Same, {}, darkGray, gray},
    {{"point.topleft.down.to.point.bottomright.curvepath"}, Symbol::Same, {}, purple, orange},
    {{"pencil.tip"}, Symbol::Same, {}, orange, darkGray},
    {{"line.diagonal"}, Symbol::Same, {}, blue, lightBlue},
    {{"rectangle", "hexagon", "circle"}, Symbol::Fill, {}, lightBlue, blue},
    {{"textformat", "textformat.123"}, Symbol::Same, {}, darkGray, blue},
    {{"ruler"}, Symbol::Named, "ruler.fill", yellow, orange},
    {{"square.on.square.squareshape.controlhandles"}, Symbol::Same, {}, purple, lavender},
    {{"square.grid.3x3", "circle.hexagongrid"}, Symbol::Fill, {}, teal, lightTeal},
    {{"wand.and.stars"}, Symbol::Same, {}, purple, yellow},
    {{"slider.horizontal.3"}, Symbol::Same, {}, darkGray, orange},
    {{"eraser"}, Symbol::Named, "eraser.fill", lightRed, red},
};

// Returns the first rule that lists the exact name, so a name repeated further down would have no
// effect. The result owns its symbol string and doesn't depend on the caller's view.
std::optional<IconStyle> match(std::span<const Rule> rules, std::string_view name) {
    for (const Rule& rule : rules) {
        for (std::string_view n : rule.names) {
            if (n != name) {
                continue;
            }
            std::string symbol(name);
            // For example, "doc.on.doc" becomes "doc.on.doc.fill".
            if (rule.symbol == Symbol::Fill) {
                symbol += ".fill";
            } else if (rule.symbol == Symbol::Named) {
                // Replaces the whole name, so the table entry must spell out the full symbol:
                // "doc" becomes "doc.fill".
                symbol = rule.named;
            }
            return IconStyle{std::move(symbol), rule.primary, rule.secondary};
        }
    }
    return std::nullopt;
}

}  // namespace

// A name that passes through all the stages unmatched, such as "pk.floppy", gives no style, and
// iconInks() then falls back to plain ink.
std::optional<IconStyle> paletteStyle(std::string_view name) {
    if (std::optional<IconStyle> style = match(kBefore, name)) {
        return style;
    }
    // The dot belongs to the prefix, so a bare "align" doesn't match. "align.horizontal.left"
    // keeps its name and gets blue with orange.
    if (name.starts_with("align.") || name.starts_with("distribute.")) {
        return IconStyle{std::string(name), blue, orange};
    }
    // Searched anywhere in the name, because the mirror icons carry this part in the middle:
    // "arrow.left.and.right.righttriangle.left.righttriangle.right".
    if (name.find("righttriangle") != std::string_view::npos) {
        return IconStyle{std::string(name), purple, lavender};
    }
    return match(kAfter, name);
}

IconInks iconInks(const std::optional<IconStyle>& style, bool enabled, bool dark) {
    const Rgba faint = Palette::inkFaint(dark);
    // Disabled is settled first, so a dimmed icon never shows its palette colours and skips the
    // contrast adjustment below.
    if (!enabled) {
        if (!style) {
            return {faint, faint};
        }
        Rgba second = faint;
        // Scales the alpha the faint ink already has instead of setting it: an alpha of 0.5 would
        // become 0.3.
        second.a *= 0.6;
        return {faint, second};
    }
    if (!style) {
        return {Palette::ink(dark), Palette::ink(dark)};
    }
    // The outline layer must read on the bars the icons sit on, in either theme: a dark grey
    // on the dark bars, or a yellow on the light ones, is made darker or lighter until it does.
    const AppearanceColors& bars = appearanceColors(dark);
    Rgba primary = style->primary;
    // The adjustments chain: each one starts from the colour the previous one returned, so the
    // order of the backgrounds can affect the result.
    for (const Rgba& background : {bars.window, bars.alternateBase, bars.button}) {
        primary = readableOn(primary, background);
    }
    // Only the primary layer is adjusted; the secondary keeps its table colour in both themes.
    return {primary, style->secondary};
}

}  // namespace pelkor
