// mac_tip.cpp - Hover tips: the table, the timing and the card's place.
#include "desktop/model/menus/mac_tip.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "desktop/model/bars/mac_tool_strip.h"
#include "desktop/model/menus/key_label.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

// Finds the text and shortcut of a control's tip by key, decides when the single card shows,
// changes or hides, and computes where it goes. Lookups read one table, built on first use from
// the commands here and the tool strip's entries. Each hover event replaces the pending timer, and
// when the timer fires, settle() makes the scheduled card current and signals changed(). Placement
// is a pure calculation on the sizes passed in and shares no state with the timing.
struct CommandRow {
    std::string_view key;
    MacTipRow row;
};

// The toolbar's commands; the tools' rows come from the tool strip's own table. Mirroring
// takes Ctrl+Shift+H/V: Meta, which the Mac keys name, usually belongs to the desktop.
constexpr CommandRow kCommandRows[] = {
    {"new", {"新建空白项目", "Start a blank project", "⌘N"}},
    {"open", {"打开已保存的项目", "Open a saved project", "⌘O"}},
    {"save", {"保存当前项目", "Save the current project", "⌘S"}},
    {"import", {"导入图片或矢量文件", "Import an image or vector file", "⌘I"}},
    {"undo", {"撤销上一步操作", "Undo the last change", "⌘Z"}},
    {"redo", {"重做被撤销的操作", "Redo the undone change", "⇧⌘Z"}},
    {"cutSel", {"剪切所选图形到剪贴板", "Cut the selection to the clipboard", "⌘X"}},
    {"copy", {"复制所选图形", "Copy the selection", "⌘C"}},
    {"paste", {"粘贴剪贴板中的图形", "Paste shapes from the clipboard", "⌘V"}},
    {"delete", {"删除所选图形", "Delete the selection", "⌫"}},
    {"pan", {"拖动画布移动视图", "Drag the canvas to pan the view", ""}},
    {"zoomIn", {"放大画布", "Zoom in on the canvas", "⌘="}},
    {"fit", {"缩放以显示整个工作区", "Zoom to show the whole bed", "⌘0"}},
    {"zoomOut", {"缩小画布", "Zoom out of the canvas", "⌘-"}},
    {"selectBox", {"拖出矩形框选图形", "Drag a box to select shapes", ""}},
    {"preview", {"预览刀路和作业时间", "Preview the toolpath and job time", ""}},
    {"camera", {"摄像头定位", "Camera positioning", ""}},
    {"settings", {"打开应用设置", "Open the app settings", "⌘,"}},
    {"tools",
     {"当前设备的尺寸、原点、G 代码和连接选项",
      "Dimensions, origin, G-code and connection options for the current device", ""}},
    {"group", {"将所选图形编为一组", "Combine the selection into a group", "⌘G"}},
    {"ungroup", {"拆分所选的组", "Split the selected group", "⌘U"}},
    {"weld", {"将重叠的图形焊接成一个轮廓", "Merge overlapping shapes into one outline", ""}},
    {"union", {"合并所选闭合图形", "Combine the selected closed shapes", ""}},
    {"subtract", {"从最大的图形中减去其余图形", "Cut the other shapes out of the largest one", ""}},
    {"intersect", {"只保留图形重叠的部分", "Keep only the area where shapes overlap", ""}},
    {"align", {"对齐所选图形", "Align the selected shapes", ""}},
    {"mirrorH", {"左右翻转所选图形", "Flip the selection left to right", "⇧⌘H"}},
    {"mirrorV", {"上下翻转所选图形", "Flip the selection top to bottom", "⇧⌘V"}},
    {"distH", {"使 3 个及以上图形水平间距相等", "Space 3 or more shapes evenly across", ""}},
    {"distV", {"使 3 个及以上图形垂直间距相等", "Space 3 or more shapes evenly up and down", ""}},
    {"rotate90", {"将所选图形顺时针旋转 90°", "Rotate the selection 90° clockwise", "⌘R"}},
};

// The rows hold string views, so the text behind them must outlive this table, which lasts until
// the program ends. For the command rows these are string literals.
const std::unordered_map<std::string, MacTipRow>& tipTable() {
    static const std::unordered_map<std::string, MacTipRow> table = [] {
        std::unordered_map<std::string, MacTipRow> out;
        for (const CommandRow& r : kCommandRows) {
            out.emplace(std::string(r.key), r.row);
        }
        for (const ToolStripEntry& e : toolStripEntries()) {
            // The prefix keeps the two sources apart: a tool with the id "rect" is found as
            // "t.rect" and cannot clash with a command's key.
            out.emplace("t." + std::string(e.id), MacTipRow{e.tipZh, e.tipEn, e.shortcut});
        }
        return out;
    }();
    return table;
}

}  // namespace

const MacTipRow* macTipRow(std::string_view key) {
    const auto& table = tipTable();
    const auto it = table.find(std::string(key));
    // The pointer stays valid because the table is not changed after it is built.
    return it == table.end() ? nullptr : &it->second;
}

std::string macTipText(std::string_view key) {
    const MacTipRow* row = macTipRow(key);
    return row != nullptr ? macText(row->zh, row->en) : std::string();
}

std::string macTipShortcut(std::string_view key) {
    const MacTipRow* row = macTipRow(key);
    // The table keeps key signs such as ⇧⌘Z. They are converted here on each call, while
    // macTipRow() hands them out unchanged.
    return row != nullptr ? linuxKeyText(row->shortcut) : std::string();
}

void MacTip::hover(bool hovering, MacTipInfo info) {
    pending_.cancel();
    // The new number makes an older callback void even if it still runs after the cancel.
    const int token = ++token_;
    // Moving from one control to another within 120 ms cancels the hide while the card is still
    // up, so the next card comes after 60 ms. Arriving 200 ms after leaving finds no card and
    // waits the full 500 ms.
    const Millis delay = !hovering ? kHideDelay : info_ ? kSwitchDelay : kShowDelay;
    std::optional<MacTipInfo> next;
    // When the pointer leaves, the passed info is ignored and the empty value means hide.
    if (hovering) {
        next = std::move(info);
    }
    pending_ = executor_.after(
        delay, [this, token, next = std::move(next)]() mutable { settle(token, std::move(next)); });
}

void MacTip::settle(int token, std::optional<MacTipInfo> info) {
    // An equal card sends no signal, for example when the pointer leaves a control and returns
    // before the card was hidden.
    if (token != token_ || info_ == info) {
        return;
    }
    info_ = std::move(info);
    changed_.emit();
}

Point macTipPlacement(const MacTipInfo& info, ViewSize card, ViewSize area) {
    const Rect& r = info.rect;
    const double w = card.width;
    const double h = card.height;
    double x = 0;
    double y = 0;
    if (info.side) {
        // x and y are the card's centre. A control at x 10 with width 40 and a card 200 wide give
        // 158, so the card's left edge is at 58, 8 points from the control.
        x = r.x + r.width + 8 + w / 2;
        y = r.y + r.height / 2;
        if (y + h / 2 > area.height - 4) {
            y = area.height - 4 - h / 2;
        }
    } else {
        x = r.x + r.width / 2;
        y = r.y + r.height + 6 + h / 2;
        // In an area 600 high, a control at y 560 with height 30 puts a card 40 high at 616. Its
        // bottom edge of 636 passes 596, so the card moves above the control, to 534.
        if (y + h / 2 > area.height - 4) {
            y = r.y - 6 - h / 2;
        }
    }
    // The right margin is applied last, so a card too wide for the window keeps it and runs over
    // on the left. std::clamp would not allow the crossed limits of that case.
    x = std::min(std::max(x, w / 2 + 4), area.width - w / 2 - 4);
    // The top margin has the last word, so a card that is too tall runs over at the bottom.
    y = std::max(y, h / 2 + 4);
    return {x, y};
}

}  // namespace pelkor
