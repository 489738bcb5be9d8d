// mac_tool_strip.cpp - The eighteen desktop tools of the strip beside the canvas, and its sizes.
#include "desktop/model/bars/mac_tool_strip.h"

#include <algorithm>

#include "desktop/model/workspace/mac_ws.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

// Describes the tool strip: a fixed table of tools, the strip's measurements, and the buttons as
// they stand at the moment. toolStripTools() walks the table in order and joins each entry with
// texts in the current language and the workspace's active tool. An entry's id serves as the tool
// name compared with the workspace and as the key of the caption, so it must fit both. The button
// list is a snapshot, to be built again when the tool, the language or the measure panel changes.
const std::vector<ToolStripEntry>& toolStripEntries() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The entries point at string literals and copy no text.
    static const std::vector<ToolStripEntry> entries = {
        {"select", "cursorarrow", "选择、移动、缩放和旋转图形",
         "Select, move, resize and rotate shapes", "⌥⌘1"},
        {"nodes", "point.topleft.down.to.point.bottomright.curvepath", "编辑路径上的节点",
         "Edit the nodes of a path", "⌥⌘`"},
        {"draw", "pencil.tip", "徒手绘制线条", "Draw freehand lines", "⌥⌘2"},
        {"line", "line.diagonal", "绘制直线", "Draw straight lines", "⌥⌘3"},
        {"rect", "rectangle", "绘制矩形", "Draw a rectangle", "⌥⌘4"},
        {"polygon", "hexagon", "绘制多边形", "Draw a polygon", "⌥⌘6"},
        {"ellipse", "circle", "绘制椭圆或圆", "Draw an ellipse or circle", "⌥⌘5"},
        {"text", "textformat", "在画布上点击后输入文字", "Click the canvas and type text", "⌥⌘7"},
        {"trim", "scissors", "点击线段，剪掉到最近交点的部分",
         "Click a segment to cut it back to the nearest intersections", ""},
        {"tabs", "rectangle.dashed", "点击轮廓添加桥接，拖动移动，点击桥接删除；激光在桥接处关闭",
         "Click an outline to add a tab, drag to move it, click a tab to remove it; the laser is "
         "off across tabs",
         ""},
        {"measure", "ruler", "测量所选图形的尺寸", "Measure the size of the selected shapes",
         "⌥⌘8"},
        {"offset", "square.on.square.squareshape.controlhandles", "生成所选图形的偏移轮廓",
         "Create an outline offset from the selection", "⌥⌘O"},
        {"gridArray", "square.grid.3x3", "将所选图形复制成网格", "Copy the selection into a grid",
         "⇧⌘A"},
        {"circArray", "circle.hexagongrid", "将所选图形绕中心点环形复制",
         "Copy the selection around a center point", ""},
        {"trace", "wand.and.stars", "将图片描摹为矢量路径", "Turn an image into vector paths", ""},
        {"adjustImg", "slider.horizontal.3", "调整图片亮度、对比度和雕刻模式",
         "Adjust image brightness, contrast and engraving mode", ""},
        {"varText", "textformat.123", "序列号和 CSV 批量文字", "Serial numbers and CSV-merged text",
         ""},
        {"eraser", "eraser", "擦除手绘线条", "Erase freehand strokes", "⌥⌘9"},
    };
    return entries;
}

// At scale 1 with captions: width 119, button 109, icon box 63 by 49, icon 33. Without captions:
// width 64, button 54, icon box 54 by 55, icon 33.
ToolStripSizes toolStripSizes(double s, bool captions) {
    ToolStripSizes z;
    // With captions the strip doesn't get narrower than 119, which keeps room for the text: scale
    // 0.5 gives 119, against 32 without captions.
    z.width = captions ? std::max(s, 1.0) * 119 : s * 64;
    z.buttonWidth = z.width - 10;
    // Capped by the button width, which takes effect without captions: at scale 1 the box is 54
    // wide, not 63.
    z.iconBoxW = std::min(z.width - 10, 63 * s);
    // The deduction doesn't scale, so with captions the height is positive only for scales above
    // about 0.23.
    z.iconBoxH = 63 * s - (captions ? 14 : 8);
    z.iconSize = 33 * s;
    z.spacing = captions ? 3 : 2;
    z.verticalPadding = captions ? 4 : 2;
    return z;
}

std::vector<ToolStripTool> toolStripTools(const MacWS& ws, bool measureOpen) {
    std::vector<ToolStripTool> out;
    for (const ToolStripEntry& e : toolStripEntries()) {
        const std::string id = e.id;
        std::string tip = macText(e.tipZh, e.tipEn);
        // Dereferenced without a null check, so a tool without a shortcut must hold "" in the
        // table.
        if (*e.shortcut != '\0') {
            tip += '\n';
            tip += e.shortcut;
        }
        // The id is copied, not moved, because the current test in the same expression still reads
        // it. Two buttons can be marked at once when the measure panel is open over another tool;
        // with a tool outside the table, such as "pan", the tool test marks none.
        out.push_back({id, e.icon, macWorkspaceText(id), std::move(tip),
                       ws.tool() == id || (id == "measure" && measureOpen)});
    }
    return out;
}

std::string toolLabelsMenuText() {
    return macText("显示工具文字", "Show Tool Labels");
}

}  // namespace pelkor
