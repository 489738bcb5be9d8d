// mac_commands.cpp - The desktop menu bar as data.
#include "desktop/model/menus/mac_commands.h"

#include <algorithm>
#include <cmath>

#include "app/store/app_store.h"
#include "desktop/model/bars/mac_arrange.h"
#include "desktop/model/bars/mac_toolbar.h"
#include "desktop/model/files/mac_file.h"
#include "desktop/model/files/menu_exports.h"
#include "desktop/model/job/job_panel.h"
#include "desktop/model/menus/escape_key.h"
#include "desktop/model/menus/key_label.h"
#include "desktop/model/menus/mac_menu.h"
#include "desktop/model/menus/menu_edit_steps.h"
#include "desktop/model/nodes/node_bar.h"
#include "desktop/model/prefs/mac_prefs_data.h"
#include "desktop/model/tools/mac_measure.h"
#include "desktop/model/tools/mac_tools.h"
#include "desktop/model/tools/shape_ops.h"
#include "desktop/model/workspace/clipboard_commands.h"
#include "desktop/model/workspace/mac_ws.h"
#include "desktop/model/workspace/workspace_export.h"
#include "desktop/model/workspace/workspace_helpers.h"
#include "geometry/shapes/element_geometry.h"
#include "i18n/mac_i18n.h"

namespace pelkor {

namespace {

using Kind = MenuEntry::Kind;
using Rule = std::function<bool()>;
using Title = std::function<std::string()>;

// Builds the desktop menu bar as a tree of rows whose titles, actions and enabled and checked
// rules are closures. The constructor runs build(), index() then flattens the tree into entries_,
// and refresh() fills states_, which matches entries_ index for index. Later calls to refresh()
// tell which indexes changed, and trigger() runs a row by id after asking its rule again. The
// closures refer to the parts handed in, so those must outlive this object. entries_ points into
// menus_, so the tree must not be altered once it is indexed.
Title pair(const char* zh, const char* en) {
    return [zh, en] { return macText(zh, en); };
}

// A title that opens a sheet: the text and an ellipsis.
Title opens(const char* zh, const char* en) {
    return [zh, en] { return macText(zh, en) + "…"; };
}

// For names that read the same in both languages, such as "SVG…"; the pointer is kept, so pass a
// literal.
Title same(const char* text) {
    return [text] { return std::string(text); };
}

// Makes a command row. The key is given in Mac signs and stored in its Linux form, so "⇧⌘S"
// becomes "Ctrl+Shift+S" and "" stays without a key. A rule left out has a meaning in refresh():
// no enabled rule is enabled, no checked rule is unchecked.
MenuEntry item(std::string id, Title title, std::string_view macKey, std::function<void()> run,
               Rule enabled = {}, Rule checked = {}) {
    MenuEntry e;
    e.id = std::move(id);
    e.title = std::move(title);
    e.key = linuxKeyText(macKey);
    e.run = std::move(run);
    e.enabled = std::move(enabled);
    e.checked = std::move(checked);
    return e;
}

// Carries neither id nor closures; index() passes it by, so it has no state either.
MenuEntry separator() {
    MenuEntry e;
    e.kind = Kind::Separator;
    return e;
}

// The enabled rule belongs to the parent row alone: refresh() and trigger() ask each child for its
// own rule and do not look up to the submenu. There is no run action, so trigger() on a submenu's
// id returns false.
MenuEntry submenu(std::string id, Title title, std::vector<MenuEntry> rows, Rule enabled = {}) {
    MenuEntry e;
    e.kind = Kind::Submenu;
    e.id = std::move(id);
    e.title = std::move(title);
    e.children = std::move(rows);
    e.enabled = std::move(enabled);
    return e;
}

// A node command's title in the language of the moment, from the node bar's table.
Title nodeTitle(std::string id) {
    // Owns its copy of the id and searches the table on each call, so a language change shows at
    // the next title refresh.
    return [id = std::move(id)] {
        for (const NodeBarItem& item : nodeBarItems()) {
            if (item.id == id) {
                return item.title;
            }
        }
        // An id that is not in the table gives an empty title.
        return std::string();
    };
}

// Break at Node, then the Nodes submenu with the node bar's other lettered commands. The
// letters act only in the node tool and never while a text field has the keys.
void appendNodeRows(std::vector<MenuEntry>& rows, MacWS& ws, MacTools& tools) {
    // Captured by copy in the rows below, so it may go out of scope here; the workspace it refers
    // to must stay.
    const Rule nodesTool = [&ws] { return ws.tool() == "nodes" && !ws.fieldFocused(); };
    // Makes one action per command id. The tools are held by reference, which is why the caller
    // adds these rows only when it has a MacTools.
    auto run = [&tools](std::string id) {
        return [&tools, id = std::move(id)] { runNodeCommand(id, tools); };
    };
    rows.push_back(item("tools.breakNode", nodeTitle("break"), "B", run("break"), nodesTool));
    std::vector<MenuEntry> commands;
    for (const NodeBarItem& n : nodeBarItems()) {
        // Commands without a letter are left out of the submenu, and "break" already has its own
        // row above it.
        if (n.key.empty() || n.id == "break") {
            continue;
        }
        // These rows ask for more than Break at Node does: a node element must be set as well as
        // the node tool being active. The id gets a prefix, so the command "x" would be found as
        // "tools.node.x".
        commands.push_back(
            item("tools.node." + n.id, nodeTitle(n.id), n.key, run(n.id),
                 [nodesTool, &tools] { return nodesTool() && tools.nodeElId().has_value(); }));
    }
    MenuEntry nodes = submenu("tools.nodeCommands", pair("节点", "Nodes"), std::move(commands));
    nodes.key = linuxKeyText("⌥⌘`");  // opens the submenu; its rows keep their own letters
    rows.push_back(std::move(nodes));
}

constexpr const char* kHelpAddress = "https://www.pelkor.com/pages/support";

}  // namespace

// escape_ is made before build(), because the Exit Tool row takes its raw pointer. The rows also
// capture this, so the object has to stay at one address for as long as they are used.
MacCommands::MacCommands(MenuParts parts)
    : parts_(parts),
      escape_(std::make_unique<EscapeKey>(parts.ws, &parts.menu, parts.jog, parts.macros,
                                          parts.tools)) {
    build();
    // Indexing waits until every top menu is in place: a later push to menus_ or to a row list
    // could move rows that entries_ already points to.
    for (MenuTop& top : menus_) {
        index(top.items);
    }
    // Titles are asked for too, since no row has any text before this.
    refresh(true);
}

// Defined here, where EscapeKey is a complete type, as the unique_ptr needs in order to delete it.
MacCommands::~MacCommands() = default;

// Walks depth first with the parent ahead of its children: "file.export" comes directly before
// "file.export.svg". The resulting positions are the indexes that refresh() returns. Rows from
// recentEntries() are not part of the tree, so find() and trigger() do not know them.
void MacCommands::index(std::vector<MenuEntry>& rows) {
    for (MenuEntry& row : rows) {
        if (row.kind == Kind::Separator) {
            continue;
        }
        entries_.push_back(&row);
        index(row.children);
    }
}

// Returns the first row in menu order with this id, or null; a second row with the same id could
// not be reached, so ids have to be unique.
const MenuEntry* MacCommands::find(std::string_view id) const {
    for (const MenuEntry* e : entries_) {
        if (e->id == id) {
            return e;
        }
    }
    return nullptr;
}

// Relies on states_ having the same length and order as entries_, which refresh() sets up. The
// result shows the values of the last refresh, not those of this moment.
const MenuItemState* MacCommands::state(std::string_view id) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i]->id == id) {
            return &states_[i];
        }
    }
    return nullptr;
}

// Asks every indexed row for its rules and returns the positions whose state differs from the one
// kept. Without titles the texts are left alone, which saves building them but also keeps an
// outdated text after a language change.
std::vector<std::size_t> MacCommands::refresh(bool titles) {
    std::vector<std::size_t> changed;
    // Grows the list on the first call; the entry count is fixed after that, so later calls keep
    // the old values to compare with.
    states_.resize(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const MenuEntry& e = *entries_[i];
        MenuItemState& s = states_[i];
        const bool enabled = !e.enabled || e.enabled();
        const bool checked = e.checked && e.checked();
        // Compared before the new values are written over the old ones.
        bool differs = enabled != s.enabled || checked != s.checked;
        s.enabled = enabled;
        s.checked = checked;
        if (titles && e.title) {
            std::string title = e.title();
            // The title is stored whether or not it differs; the flag adds to the two rule checks
            // above and does not replace them.
            differs = differs || title != s.title;
            s.title = std::move(title);
        }
        if (differs) {
            changed.push_back(i);
        }
    }
    return changed;
}

// Asks the rule itself instead of the state kept by refresh(), which may be out of date by the
// time a key is pressed. False means nothing ran: an unknown id, a row without an action or a
// disabled one.
bool MacCommands::trigger(std::string_view id) {
    const MenuEntry* e = find(id);
    if (e == nullptr || !e->run || (e->enabled && !e->enabled())) {
        return false;
    }
    e->run();
    return true;
}

bool MacCommands::machineReady() const {
    return jobPanelButtons(parts_.store).linked;
}

// The id count is a cheap first test, made before the elements are gathered. The second count
// guards front() in case the selected id yields no element.
bool MacCommands::singleImageSelected() const {
    if (parts_.ws.sel().size() != 1) {
        return false;
    }
    const std::vector<DesignElement> chosen = parts_.ws.selectedElements();
    return chosen.size() == 1 && chosen.front().type == "image";
}

// Scales a unit direction by the step in mm: up with a step of 5 gives (0, 5). The jog factor is
// passed on beside it and does not change those two numbers.
void MacCommands::nudge(double dirX, double dirY, double jogFactor, double step) {
    parts_.ws.arrowKey(dirX * step, dirY * step, jogFactor);
}

// Opens the side panels first, so a tab chosen while they are hidden comes into view. The flag
// picks between the upper and the lower group of tabs.
void MacCommands::showPanelTab(bool upper, std::string id) {
    parts_.menu.setShowRight(true);
    if (upper) {
        parts_.ws.setTopTab(std::move(id));
    } else {
        parts_.ws.setLaserTab(std::move(id));
    }
}

// Changes the setting and then persists it; the menu texts follow at the next refresh that
// includes titles.
void MacCommands::setLanguage(std::string code) {
    parts_.store.edit([&](AppState& s) { s.settings.language = std::move(code); });
    parts_.store.persist(false);
}

// Builds a row text such as "Deutsch (German)" for a native name "Deutsch" and an English name
// "German". The current language gets a bullet and an en space in front, the others the caller's
// blank, so that the names can line up.
std::string MacCommands::languageLabel(const I18n::Lang& lang, std::string_view blank) const {
    std::string name;
    if (lang.code == "system") {
        name = macText("跟随系统", "System");
    } else if (lang.native == lang.english) {
        // One name is enough when both are the same, which avoids a text like "English (English)".
        name = lang.native;
    } else {
        // U+2066 and U+2069 isolate the native name as left-to-right, so a right-to-left script
        // cannot reorder the brackets and the English name after it.
        name = "\u2066" + std::string(lang.native) + "\u2069 (" + std::string(lang.english) + ")";
    }
    const bool chosen = parts_.store.state().settings.language == lang.code;
    // The left-to-right mark at the start keeps the bullet on the left even when the name begins
    // with a right-to-left letter.
    return "\u200E" + (chosen ? std::string("•\u2002") : std::string(blank)) + name;
}

// Builds the rows anew from the list of the moment at each call; they live with the caller and not
// in menus_. The separator and the clear row are added even to an empty list.
std::vector<MenuEntry> MacCommands::recentEntries() {
    MacFile& file = parts_.file;
    std::vector<MenuEntry> rows;
    if (file.recent().empty()) {
        // A disabled line stands in for the files; it has no action either.
        rows.push_back(item("file.recent.none", pair("无", "None"), "", {}, [] { return false; }));
    }
    for (const MacFile::Recent& entry : file.recent()) {
        const std::string name = entry.name;
        // Name and entry are captured by copy, because opening or clearing can change the list
        // while a row still exists.
        rows.push_back(item(
            "file.recent." + entry.path, [name] { return name; }, "",
            [&file, entry] { file.openRecent(entry); }));
    }
    rows.push_back(separator());
    // Disabled while the list is empty, so it goes grey together with the placeholder above.
    rows.push_back(item(
        "file.recent.clear", pair("清除菜单", "Clear Menu"), "", [&file] { file.clearRecent(); },
        [&file] { return !file.recent().empty(); }));
    return rows;
}

// Fills menus_ in the order in which the menus appear. It has to run once only, since each block
// appends. The locals below exist to be captured: the references and pointers lead to parts that
// outlive the call, and the lambdas are copied into the rows.
void MacCommands::build() {
    AppStore& store = parts_.store;
    MacWS& ws = parts_.ws;
    MacMenu& mm = parts_.menu;
    MacFile& file = parts_.file;
    MacArrange& ar = parts_.arrange;
    // These three may be null; the rows that use them test for it when they run and then do
    // nothing.
    MacTools* tools = parts_.tools;
    MacMeasure* measure = parts_.measure;
    JobPanel* job = parts_.jobPanel;
    EscapeKey* escape = escape_.get();

    // Counts selected ids, not elements, each time the rule is asked.
    const Rule any = [&ws] { return !ws.sel().empty(); };
    const Rule two = [&ws] { return ws.sel().size() >= 2; };
    const Rule three = [&ws] { return ws.sel().size() >= 3; };
    const Rule ready = [this] { return machineReady(); };
    const Rule image = [this] { return singleImageSelected(); };
    // For rows that are listed but cannot be used yet.
    const Rule never = [] { return false; };
    // The closure keeps the bare pointer and makes a string from it at the press, so the id must
    // be a literal; dialog and tool do the same.
    auto sheet = [&ws](const char* id) { return [&ws, id] { ws.setSheet(std::string(id)); }; };
    auto dialog = [tools](const char* id) {
        return [tools, id] {
            if (tools != nullptr) {
                tools->openToolDialog(id);
            }
        };
    };
    // Makes a tool row that is checked while its tool is the active one. It has no enabled rule,
    // so a tool can be chosen at any time. The id is "tools." and the tool's name: "rect" gives
    // "tools.rect".
    auto tool = [&ws](const char* id, const char* zh, const char* en, std::string_view key) {
        return item(
            std::string("tools.") + id, pair(zh, en), key,
            [&ws, id] { activateDesktopTool(ws, id); }, {}, [&ws, id] { return ws.tool() == id; });
    };

    // ---- File
    std::vector<MenuEntry> file_rows;
    file_rows.push_back(
        item("file.new", pair("新建", "New"), "⌘N", [&file] { file.newProject(); }));
    file_rows.push_back(
        item("file.open", pair("打开…", "Open…"), "⌘O", [&file] { file.showOpenPanel(); }));
    MenuEntry recent;
    // A marker of its own kind with no children; the files behind it come from recentEntries() and
    // so can change without the tree being rebuilt.
    recent.kind = Kind::RecentFiles;
    recent.id = "file.recent";
    recent.title = pair("打开最近", "Open Recent");
    file_rows.push_back(std::move(recent));
    file_rows.push_back(item("file.library", pair("项目库…", "Project Library…"), "⇧⌘O",
                             [&ws] { ws.setShowOpen(true); }));
    file_rows.push_back(separator());
    file_rows.push_back(
        item("file.import", pair("导入…", "Import…"), "⌘I", [&ws] { ws.setShowImporter(true); }));
    file_rows.push_back(item("file.save", pair("保存", "Save"), "⌘S", [&file] { file.save(); }));
    file_rows.push_back(
        item("file.saveAs", pair("另存为…", "Save As…"), "⇧⌘S", [&file] { file.saveAs(); }));
    // SVG goes straight through the menu model, while the PNG and G-code exports need the job
    // panel and do nothing without one.
    file_rows.push_back(
        submenu("file.export", pair("导出", "Export"),
                {item("file.export.svg", same("SVG…"), "⌥⌘E", [&mm] { mm.exportSVG(); }),
                 item("file.export.png", same("PNG…"), "",
                      [&mm, &ws, job] {
                          if (job != nullptr) {
                              exportPngFromMenu(*job, mm, ws);
                          }
                      }),
                 item("file.export.gcode", same("G-code…"), "", [&mm, job] {
                     if (job != nullptr) {
                         exportGcodeFromMenu(*job, mm);
                     }
                 })}));
    file_rows.push_back(separator());
    // Runs the same export as "file.export.gcode"; it has an id of its own so that each row keeps
    // its state and key.
    file_rows.push_back(
        item("file.saveGcode", pair("保存 GCode…", "Save GCode…"), "⌥⌘G", [&mm, job] {
            if (job != nullptr) {
                exportGcodeFromMenu(*job, mm);
            }
        }));
    // Needs a linked machine, unlike the exports above, which are offered without one.
    file_rows.push_back(item(
        "file.runGcode", pair("运行 GCode…", "Run GCode…"), "", [&mm] { mm.setShowRunGcode(true); },
        ready));
    file_rows.push_back(separator());
    // Calls newProject() just as New does, so any change to that call affects both rows.
    file_rows.push_back(
        item("file.close", pair("关闭项目", "Close Project"), "", [&file] { file.newProject(); }));
    file_rows.push_back(separator());
    file_rows.push_back(item("file.quit", pair("退出 PELKOR Studio", "Quit PELKOR Studio"), "⌘Q",
                             [&file] { file.quitApp(); }));
    menus_.push_back({"file", pair("文件", "File"), std::move(file_rows)});

    // ---- Edit
    std::vector<MenuEntry> edit;
    // Undo and redo have no enabled rule and stay pressable with nothing to step to.
    edit.push_back(item("edit.undo", pair("撤销", "Undo"), "⌘Z", [&ws] { ws.undo(); }));
    edit.push_back(item("edit.redo", pair("重做", "Redo"), "⇧⌘Z", [&ws] { ws.redo(); }));
    edit.push_back(separator());
    edit.push_back(
        item("edit.selectAll", pair("全选", "Select All"), "⌘A", [&ws] { ws.selectAll(); }));
    edit.push_back(item("edit.invert", pair("反选", "Invert Selection"), "⇧⌘I",
                        [&ws] { invertSelection(ws); }));
    edit.push_back(item("edit.selectOpen", pair("选择开放图形", "Select Open Shapes"), "",
                        [&ws] { selectOpenPaths(ws); }));
    edit.push_back(separator());
    edit.push_back(item(
        "edit.cut", pair("剪切", "Cut"), "⌘X", [&ws] { ws.cut(); }, any));
    edit.push_back(item(
        "edit.copy", pair("复制", "Copy"), "⌘C", [&ws] { ws.copy(); }, any));
    edit.push_back(item(
        "edit.duplicate", pair("复制并粘贴", "Duplicate"), "⌘D", [&ws] { ws.duplicate(); }, any));
    // Paste and Paste in Place are the same call with 5 and 0 as its argument.
    edit.push_back(item("edit.paste", pair("粘贴", "Paste"), "⌘V", [&ws] { ws.paste(5); }));
    edit.push_back(item("edit.pasteInPlace", pair("原位粘贴", "Paste in Place"), "⌥⌘V",
                        [&ws] { ws.paste(0); }));
    // "⌦" turns into "Del"; Backspace is set as a second key directly in its Linux form, because
    // altKey does not go through linuxKeyText.
    MenuEntry del = item(
        "edit.delete", pair("删除", "Delete"), "⌦", [&ws] { ws.deleteSelection(); }, any);
    del.altKey = "Backspace";
    edit.push_back(std::move(del));
    edit.push_back(separator());
    // Hands the selected ids and a per-shape function to editSelection; Close Path below differs
    // only in the function.
    edit.push_back(item(
        "edit.toPath", pair("转换为路径", "Convert to Path"), "⇧⌘P",
        [&ws] { ws.editSelection(true, ws.sel(), convertShapeToPath); }, any));
    edit.push_back(item(
        "edit.closePath", pair("闭合路径", "Close Path"), "",
        [&ws] { ws.editSelection(true, ws.sel(), closeOpenPath); }, any));
    // Needs two selected shapes, as a join takes a pair.
    edit.push_back(item(
        "edit.autoJoin", pair("自动连接", "Auto-Join Selected Shapes"), "⌥⌘J",
        [&ws] { joinOpenPaths(ws); }, two));
    // Held back twice: the rule is false and there is no action, so trigger() refuses it as well.
    edit.push_back(
        item("edit.optimize",
             pair("优化选中图形（暂不可用）", "Optimize Selected Shapes (not available yet)"), "",
             {}, never));
    edit.push_back(separator());
    edit.push_back(item("edit.settings", pair("设置…", "Settings…"), "⌘,", sheet("settings")));
    edit.push_back(item("edit.appSettings",
                        pair("应用设置（语言、机型）…", "App Settings (Language, Machine)…"), "",
                        sheet("appsettings")));
    // The same sheet is opened again from the laser menu under the id "laser.connect".
    edit.push_back(
        item("edit.connect", pair("设备连接…", "Device Connection…"), "⌘K", sheet("connect")));
    edit.push_back(item("edit.device", pair("设备设置…", "Device Settings…"), "", sheet("device")));
    menus_.push_back({"edit", pair("编辑", "Edit"), std::move(edit)});

    // ---- Tools
    std::vector<MenuEntry> t;
    // The digits run through the drawing tools in menu order, with "⌥⌘1" becoming "Ctrl+Alt+1"; 8
    // belongs to Measure, which is not made by the tool helper.
    t.push_back(tool("select", "选择", "Select", "⌥⌘1"));
    t.push_back(tool("draw", "画笔", "Draw", "⌥⌘2"));
    t.push_back(tool("line", "直线", "Line", "⌥⌘3"));
    t.push_back(tool("rect", "矩形", "Rectangle", "⌥⌘4"));
    t.push_back(tool("ellipse", "椭圆", "Ellipse", "⌥⌘5"));
    t.push_back(tool("polygon", "多边形", "Polygon", "⌥⌘6"));
    t.push_back(tool("text", "文字", "Text", "⌥⌘7"));
    // Stays enabled while a measurement is open, even if the selection has become empty in the
    // meantime.
    t.push_back(item(
        "tools.measure", pair("测量", "Measure"), "⌥⌘8",
        [measure] {
            if (measure != nullptr) {
                measure->start();
            }
        },
        [&ws, measure] { return !ws.sel().empty() || (measure != nullptr && measure->isOpen()); }));
    t.push_back(tool("eraser", "橡皮擦", "Eraser", "⌥⌘9"));
    t.push_back(separator());
    t.push_back(item(
        "tools.gridArray", pair("网格阵列…", "Grid Array…"), "⇧⌘A", [&mm] { mm.setShowGrid(true); },
        any));
    t.push_back(item("tools.circArray", pair("环形阵列…", "Circular Array…"), "",
                     dialog("circArray"), any));
    t.push_back(
        item("tools.offset", pair("偏移图形…", "Offset Shapes…"), "⌥⌘O", dialog("offset"), any));
    // The rule for two shapes sits on the submenu. The three rows differ in the operation name
    // they pass on.
    t.push_back(submenu(
        "tools.boolean", pair("布尔运算", "Boolean"),
        {item("tools.union", pair("并集", "Union"), "", [&ws] { booleanOp(ws, "union"); }),
         item("tools.subtract", pair("差集（最大图形减去其余）", "Subtract (largest minus others)"),
              "", [&ws] { booleanOp(ws, "subtract"); }),
         item("tools.intersect", pair("交集", "Intersect"), "",
              [&ws] { booleanOp(ws, "intersect"); })},
        two));
    // One selected shape is enough here, whereas the Boolean submenu asks for two.
    t.push_back(item(
        "tools.weld", pair("焊接", "Weld"), "", [&ws] { weldSelection(ws); }, any));
    t.push_back(tool("trim", "修剪", "Trim", ""));
    t.push_back(tool("tabs", "桥接", "Tabs", ""));
    t.push_back(item("tools.autoTabs", pair("自动桥接…", "Auto Tabs…"), "", dialog("tabs"), any));
    t.push_back(item(
        "tools.nodes", pair("编辑节点", "Edit Nodes"), "",
        [&ws] { activateDesktopTool(ws, "nodes"); }, {}, [&ws] { return ws.tool() == "nodes"; }));
    // appendNodeRows takes a reference, so without a MacTools these rows are missing from the menu
    // and find() returns null for their ids.
    if (tools != nullptr) {
        appendNodeRows(t, ws, *tools);
    }
    // Goes through the Escape handler and not straight to the tools, so choosing it also stops a
    // running macro and cancels a jog, under the same rule as the key.
    MenuEntry exitTool = item(
        "tools.exit", pair("退出当前工具", "Exit Tool"), "", [escape] { escape->press(); },
        [escape] { return escape->enabled(); });
    exitTool.shownKey = "Esc";  // the window's one Escape handler takes the key
    t.push_back(std::move(exitTool));
    t.push_back(separator());
    // Trace and Adjust work on one picture: two selected images, or an image with a shape, leave
    // both disabled.
    t.push_back(item("tools.trace", pair("描摹图像…", "Trace Image…"), "", dialog("trace"), image));
    t.push_back(
        item("tools.adjust", pair("调整图像…", "Adjust Image…"), "", dialog("adjustImg"), image));
    // Runs the same function as "laser.toCenter", with an id of its own.
    t.push_back(item(
        "tools.center", pair("中心查找", "Center Finder"), "",
        [&ws] { moveLaserToSelectionCenter(ws); }, any));
    t.push_back(item("tools.varText", pair("变量文本…", "Variable Text…"), "",
                     [this] { showPanelTab(true, "vartext"); }));
    menus_.push_back({"tools", pair("工具", "Tools"), std::move(t)});

    // ---- Arrange
    auto align = [&ws](const char* mode) { return [&ws, mode] { ws.align(mode); }; };
    auto anchor = [&ws](const char* id) { return [&ws, id] { moveSelectionToBedAnchor(ws, id); }; };
    // Passes the chosen direction on to reorderElements, with the selected ids already gathered as
    // a set; front, forward, backward and back differ only in that word.
    auto order = [&ws](const char* id) {
        return [&ws, id] {
            ws.editWithSet(true, ws.sel(),
                           [id](Project& p, const IdSet& ids) { reorderElements(p, ids, id); });
        };
    };
    auto matchSize = [&ws](bool byWidth) {
        return [&ws, byWidth] {
            const std::vector<DesignElement> chosen = ws.selectedElements();
            // Counted again on the elements: the row's rule counted ids, and front() below needs
            // at least one element.
            if (chosen.size() < 2) {
                return;
            }
            // The first of the selected elements gives the size. Its local bounds are measured
            // before the edit begins, so they are not affected by it.
            ws.resizeSelection(true, byWidth, elementLocalBounds(chosen.front()), matchElementSize);
        };
    };
    std::vector<MenuEntry> a;
    a.push_back(item(
        "arrange.group", pair("编组", "Group"), "⌘G", [&ws] { groupSelection(ws); }, two));
    // Enabled as soon as one selected element carries a group id; the others may be ungrouped.
    a.push_back(item(
        "arrange.ungroup", pair("取消编组", "Ungroup"), "⌘U", [&ws] { ungroupSelection(ws); },
        [&ws] {
            // Answers without walking through the project, which matters because rules are asked
            // at every refresh.
            if (ws.sel().empty()) {
                return false;
            }
            const Project* p = ws.project();
            return p != nullptr && std::any_of(p->elements.begin(), p->elements.end(),
                                               [&ws](const DesignElement& e) {
                                                   return e.groupId && ws.sel().contains(e.id);
                                               });
        }));
    a.push_back(separator());
    // The mode word is handed to ws.align, except in the last row, which places the selection on
    // the bed by the anchor "c". "⌥↖" becomes "Alt+Home".
    a.push_back(submenu(
        "arrange.align", pair("对齐", "Align"),
        {item("arrange.align.center",
              pair("水平和垂直居中对齐", "Align Both Vertical and Horizontal Centers"), "⌥↖",
              align("center")),
         item("arrange.align.left", pair("左对齐", "Align Left"), "", align("left")),
         item("arrange.align.right", pair("右对齐", "Align Right"), "", align("right")),
         item("arrange.align.top", pair("顶部对齐", "Align Top"), "", align("top")),
         item("arrange.align.bottom", pair("底部对齐", "Align Bottom"), "", align("bottom")),
         item("arrange.align.hcenter", pair("水平居中", "Align Centers Horizontally"), "",
              align("hcenter")),
         item("arrange.align.vcenter", pair("垂直居中", "Align Centers Vertically"), "",
              align("vcenter")),
         item("arrange.align.page", pair("页面居中", "Center on Page"), "", anchor("c"))},
        any));
    // Two shapes have one gap between them and nothing to even out, hence three.
    a.push_back(submenu("arrange.distribute", pair("分布", "Distribute"),
                        {item("arrange.distribute.h", pair("水平等距", "Distribute Horizontally"),
                              "", [&ws] { ws.distribute(true); }),
                         item("arrange.distribute.v", pair("垂直等距", "Distribute Vertically"), "",
                              [&ws] { ws.distribute(false); })},
                        three));
    // The anchor codes name the corners: t and b for top and bottom, l and r for left and right,
    // with c for the centre.
    a.push_back(submenu("arrange.page", pair("移到页面", "Move to Page"),
                        {item("arrange.page.tl", pair("左上角", "Top Left"), "", anchor("tl")),
                         item("arrange.page.tr", pair("右上角", "Top Right"), "", anchor("tr")),
                         item("arrange.page.bl", pair("左下角", "Bottom Left"), "", anchor("bl")),
                         item("arrange.page.br", pair("右下角", "Bottom Right"), "", anchor("br")),
                         item("arrange.page.c", pair("中心", "Center"), "⌥⌘P", anchor("c"))},
                        any));
    std::vector<MenuEntry> push;
    // The rows come from the arrange model's own table, so an item added there appears here with
    // the id "arrange.push." and its own.
    for (const MacArrange::Item& row : MacArrange::menuItems()) {
        const std::string id = row.id;
        push.push_back(item(
            "arrange.push." + id,
            [id] {
                // Looks the title up at each call so that it follows the language; if the item is
                // gone, its bare id is shown.
                for (const MacArrange::Item& r : MacArrange::menuItems()) {
                    if (r.id == id) {
                        return r.title;
                    }
                }
                return id;
            },
            "",
            [&ar, &ws, id] {
                // "pack" is the one id that is not an edge and has its own call; the others are
                // passed to moveToEdge as they are.
                if (id == "pack") {
                    ar.pack(ws);
                } else {
                    ar.moveToEdge(ws, id);
                }
            },
            any));
    }
    push.push_back(separator());
    // A switch: the action inverts the value that the checked rule reads, so the mark and the
    // effect come from one place. The two rows below work alike.
    push.push_back(item(
        "arrange.push.group", pair("整体移动", "Move as group"), "",
        [&ar] { ar.setMoveAsGroup(!ar.moveAsGroup()); }, {}, [&ar] { return ar.moveAsGroup(); }));
    push.push_back(item(
        "arrange.push.inner", pair("锁定内部对象", "Lock inner objects"), "",
        [&ar] { ar.setLockInner(!ar.lockInner()); }, {}, [&ar] { return ar.lockInner(); }));
    push.push_back(item(
        "arrange.push.rotLock", pair("旋转时锁定对象", "Lock objects for rotation"), "",
        [&ar] { ar.setLockRotation(!ar.lockRotation()); }, {},
        [&ar] { return ar.lockRotation(); }));
    push.push_back(separator());
    push.push_back(item("arrange.push.bar", pair("移到边缘 / 排列…", "Move to Edge / Arrange…"), "",
                        [&ar] { ar.setShowBar(true); }));
    a.push_back(submenu("arrange.push", pair("推到边缘", "Push to Edge"), std::move(push)));
    a.push_back(separator());
    // Mirroring takes Ctrl+Shift+H/V: Meta usually belongs to the desktop.
    a.push_back(item(
        "arrange.mirrorH", pair("水平镜像", "Mirror Horizontal"), "⇧⌘H",
        [&ws] { flipSelection(ws, true); }, any));
    a.push_back(item(
        "arrange.mirrorV", pair("垂直镜像", "Mirror Vertical"), "⇧⌘V",
        [&ws] { flipSelection(ws, false); }, any));
    // A positive angle turns counter-clockwise, so the clockwise row passes -90.
    a.push_back(item(
        "arrange.rotateCW", pair("顺时针旋转 90°", "Rotate 90° Clockwise"), "⌘R",
        [&ws] { ws.rotateSelection(true, -90); }, any));
    a.push_back(item(
        "arrange.rotateCCW", pair("逆时针旋转 90°", "Rotate 90° Counter-Clockwise"), "⇧⌘R",
        [&ws] { ws.rotateSelection(true, 90); }, any));
    a.push_back(separator());
    a.push_back(
        item("arrange.front", pair("置于顶层", "Bring to Front"), "⇧⌘]", order("front"), any));
    a.push_back(
        item("arrange.forward", pair("上移一层", "Bring Forward"), "⌘]", order("forward"), any));
    a.push_back(
        item("arrange.backward", pair("下移一层", "Send Backward"), "⌘[", order("backward"), any));
    a.push_back(item("arrange.back", pair("置于底层", "Send to Back"), "⇧⌘[", order("back"), any));
    a.push_back(separator());
    // Both rows take the first selected element as the model; the flag chooses which of its two
    // sides the others are matched to.
    a.push_back(
        item("arrange.sameWidth", pair("等宽", "Make Same Width"), "", matchSize(true), two));
    a.push_back(
        item("arrange.sameHeight", pair("等高", "Make Same Height"), "", matchSize(false), two));
    a.push_back(separator());
    // Lock and Unlock are one call with true and false. Neither rule looks at whether the shapes
    // are locked already.
    a.push_back(item(
        "arrange.lock", pair("锁定", "Lock"), "⌘L",
        [&ws] { ws.setLockedEdit(true, ws.sel(), true); }, any));
    a.push_back(item(
        "arrange.unlock", pair("解锁", "Unlock"), "⇧⌘L",
        [&ws] { ws.setLockedEdit(true, ws.sel(), false); }, any));
    a.push_back(separator());
    struct Nudge {
        const char* id;
        const char* zh;
        const char* en;
        const char* key;
        // A unit direction with Y pointing up: Nudge Up is +1 and Nudge Down is -1.
        double dx;
        double dy;
    };
    static constexpr Nudge kNudges[] = {
        {"left", "左移", "Nudge Left", "←", -1, 0},
        {"right", "右移", "Nudge Right", "→", 1, 0},
        {"up", "上移", "Nudge Up", "↑", 0, 1},
        {"down", "下移", "Nudge Down", "↓", 0, -1},
    };
    // Plain, Shift (×10 on the jog, the large step on shapes), Alt (×0.1, the fine step).
    struct Step {
        const char* suffixZh;
        const char* suffixEn;
        const char* modifier;
        // The factor for a machine jog; the distance for shapes comes from the preferences.
        double jog;
        // Selects the preference that supplies the distance, and ends the row's id.
        int which;
    };
    static constexpr Step kSteps[] = {
        {"", "", "", 1, 0},
        {"（大步）", " (Large Step)", "⇧", 10, 1},
        {"（微调）", " (Fine Step)", "⌥", 0.1, 2},
    };
    // Three steps by four directions give twelve rows. The second step with "left" gives the id
    // "arrange.nudge.left1", the title "Nudge Left (Large Step)" and the key "⇧←", which is stored
    // as "Shift+Left".
    for (const Step& step : kSteps) {
        for (const Nudge& n : kNudges) {
            // Joined into strings that the title closure owns; pair() keeps bare pointers, which
            // would dangle once this round of the loop ends.
            const std::string zh = std::string(n.zh) + step.suffixZh;
            const std::string en = std::string(n.en) + step.suffixEn;
            a.push_back(item(
                std::string("arrange.nudge.") + n.id + std::to_string(step.which),
                [zh, en] { return macText(zh, en); }, std::string(step.modifier) + n.key,
                [this, n, step] {
                    // Read at the press, so a changed preference counts at once without rebuilding
                    // the menu.
                    const MacPrefsData& prefs = parts_.ws.prefs();
                    // 1 takes the large step, 2 the fine one, and 0 the plain one.
                    const double mm = step.which == 1   ? prefs.nudgeBig
                                      : step.which == 2 ? prefs.nudgeFine
                                                        : prefs.nudge;
                    nudge(n.dx, n.dy, step.jog, mm);
                }));
            // Text fields use the arrow keys to move the caret, so these rows are marked as giving
            // way to them.
            a.back().yieldsToFields = true;
        }
    }
    struct ZJog {
        const char* id;
        const char* zh;
        const char* en;
        const char* key;
        // Signed: positive is up, and the ×10 rows carry the factor in the number itself.
        double count;
    };
    static constexpr ZJog kZJogs[] = {
        {"zUp", "Z 轴上移", "Jog Z Up", "⇞", 1},
        {"zDown", "Z 轴下移", "Jog Z Down", "⇟", -1},
        {"zUp10", "Z 轴上移 ×10", "Jog Z Up ×10", "⇧⇞", 10},
        {"zDown10", "Z 轴下移 ×10", "Jog Z Down ×10", "⇧⇟", -10},
    };
    // Goes to the move controls and leaves X and Y at 0: "⇧⇟" passes -10. It does not touch the
    // selected shapes.
    for (const ZJog& z : kZJogs) {
        a.push_back(item(std::string("arrange.") + z.id, pair(z.zh, z.en), z.key, [&ws, z] {
            // Looked up at the press and not captured, as the peer may be set later or be absent;
            // without one the key does nothing.
            if (MoveControls* move = ws.peers().move) {
                move->arrowJog(0, 0, z.count);
            }
        }));
        a.back().yieldsToFields = true;
    }
    menus_.push_back({"arrange", pair("排列", "Arrange"), std::move(a)});

    // ---- Laser Tools
    auto withJob = [job](void (JobPanel::*call)()) {
        // Binds a JobPanel method to the panel and makes the press do nothing when there is no
        // panel.
        return [job, call] {
            if (job != nullptr) {
                (job->*call)();
            }
        };
    };
    std::vector<MenuEntry> l;
    // Applies the cut-selected setting before it raises the confirmation, so the job being
    // confirmed already reflects it. The job itself is not started from here.
    l.push_back(item(
        "laser.start", pair("开始作业…", "Start Job…"), "⌘↩",
        [&ws, job] {
            if (job != nullptr) {
                job->applyCutSelected();
            }
            ws.setConfirmStart(true);
        },
        [&store] {
            // Both flags are read from one result. While a resume is on offer, Start is disabled
            // and the Resume row takes over.
            const JobPanelButtons buttons = jobPanelButtons(store);
            return buttons.start && !buttons.resume;
        }));
    l.push_back(item("laser.pause", pair("暂停", "Pause"), "", withJob(&JobPanel::pause),
                     [&store] { return jobPanelButtons(store).pause; }));
    // startOrResume serves both cases, and the paused rule keeps this row to the second one.
    l.push_back(item("laser.resume", pair("继续", "Resume"), "", withJob(&JobPanel::startOrResume),
                     [&store] { return jobPanelFlags(store).paused; }));
    // Has no rule on purpose of use: Stop can be pressed whatever the button states say.
    l.push_back(item("laser.stop", pair("停止", "Stop"), "⌘.", withJob(&JobPanel::stop)));
    l.push_back(separator());
    l.push_back(item("laser.frame", pair("走边框", "Frame"), "⇧⌘F", withJob(&JobPanel::frameRect),
                     [&store] { return jobPanelButtons(store).frame; }));
    // Home and Go to Origin need a linked machine and nothing selected.
    l.push_back(
        item("laser.home", pair("复位（$H）", "Home ($H)"), "", withJob(&JobPanel::home), ready));
    l.push_back(item("laser.origin", pair("前往原点", "Go to Origin"), "",
                     withJob(&JobPanel::goToJobOrigin), ready));
    l.push_back(item(
        "laser.toCenter", pair("移到选中图形中心", "Move Laser to Selection Center"), "",
        [&ws] { moveLaserToSelectionCenter(ws); }, any));
    l.push_back(separator());
    // These titles get their ellipsis from opens(); rows made with pair() write it into the text.
    l.push_back(item("laser.mattest", opens("材料测试", "Material Test"), "", sheet("mattest")));
    l.push_back(item("laser.inttest", opens("间隔测试", "Interval Test"), "", sheet("inttest")));
    l.push_back(item("laser.focustest", opens("焦距测试", "Focus Test"), "", sheet("focustest")));
    l.push_back(
        item("laser.printcut", opens("打印并切割", "Print and Cut"), "", sheet("printcut")));
    l.push_back(item("laser.rotary", opens("旋转轴设置", "Rotary Setup"), "", sheet("rotary")));
    l.push_back(separator());
    l.push_back(item("laser.connect", pair("连接设备…", "Connect Device…"), "", sheet("connect")));
    l.push_back(
        item("laser.monitor", pair("作业监控窗口…", "Job Monitor Window…"), "", sheet("monitor")));
    menus_.push_back({"laser", pair("激光工具", "Laser Tools"), std::move(l)});

    // ---- Window (the view items; there is no View menu)
    auto toggle = [](std::string id, const char* zh, const char* en, const char* key,
                     std::function<bool()> value, std::function<void(bool)> set) {
        // The value function is both the source of the check mark and what the action inverts, so
        // the two cannot drift apart.
        return item(
            std::move(id), pair(zh, en), key, [value, set] { set(!value()); }, {}, value);
    };
    auto tab = [this](const char* id, bool upper, Title title) {
        // The id is kept as a bare pointer, so pass a literal; the flag is handed on to
        // showPanelTab.
        return item(std::string("window.tab.") + id, std::move(title), "",
                    [this, id, upper] { showPanelTab(upper, id); });
    };
    std::vector<MenuEntry> w;
    // The factors are reciprocal, 1.25 × 0.8 = 1, so zooming in and then out comes back to the
    // same scale unless a limit steps in.
    w.push_back(item("window.zoomIn", pair("放大", "Zoom In"), "⌘=", [&ws] { ws.zoom(1.25); }));
    w.push_back(item("window.zoomOut", pair("缩小", "Zoom Out"), "⌘-", [&ws] { ws.zoom(0.8); }));
    w.push_back(
        item("window.fit", pair("适合窗口", "Zoom to Page"), "⌘0", [&ws] { ws.fitToBed(); }));
    w.push_back(separator());
    // The grid is a setting in the store and has to be edited and persisted there; the other
    // switches of this menu go through the menu model.
    w.push_back(toggle(
        "window.grid", "显示网格", "Show Grid", "⌘'",
        [&store] { return store.state().settings.showGrid; },
        [&store](bool on) {
            store.edit([on](AppState& s) { s.settings.showGrid = on; });
            store.persist(false);
        }));
    w.push_back(toggle(
        "window.rulers", "显示标尺", "Show Rulers", "⌥⌘R", [&mm] { return mm.showRulers(); },
        [&mm](bool on) { mm.setShowRulers(on); }));
    w.push_back(toggle(
        "window.labels", "显示工具文字", "Show Tool Labels", "⌥⌘L",
        [&mm] { return mm.showToolLabels(); }, [&mm](bool on) { mm.setShowToolLabels(on); }));
    w.push_back(separator());
    // The doubled backslash is C++ escaping for one; the key becomes "Ctrl+\".
    w.push_back(toggle(
        "window.side", "显示右侧面板", "Show Side Panels", "⌘\\", [&mm] { return mm.showRight(); },
        [&mm](bool on) { mm.setShowRight(on); }));
    w.push_back(separator());
    w.push_back(tab("cuts", true, pair("切割 / 层", "Cuts / Layers")));
    w.push_back(tab("move", true, pair("移动", "Move")));
    // This title and the one for macros come from the panels' own text tables, so they are wrapped
    // in a closure by hand.
    w.push_back(tab("sim", true, [] { return macSimPanelText("sim"); }));
    w.push_back(tab("console", true, pair("控制台", "Console")));
    w.push_back(tab("macros", true, [] { return macMovePanelText("macros"); }));
    w.push_back(tab("camera", true, pair("摄像头控制", "Camera Control")));
    w.push_back(tab("vartext", true, pair("变量文本", "Variable Text")));
    w.push_back(separator());
    // False from here on: these two tabs belong to the lower group.
    w.push_back(tab("laser", false, pair("激光", "Laser")));
    w.push_back(tab("library", false, pair("材料库", "Material Library")));
    w.push_back(separator());
    w.push_back(item("window.cases", pair("案例", "Cases"), "", sheet("cases")));
    w.push_back(item("window.presets", pair("材料参数", "Material Presets"), "", sheet("presets")));
    w.push_back(item("window.history", pair("历史记录", "History"), "", sheet("history")));
    w.push_back(item("window.mobile", pair("手机版界面", "Mobile UI"), "",
                     [&ws] { ws.setShowClassic(true); }));
    w.push_back(separator());
    w.push_back(item("window.reset", pair("恢复默认布局", "Reset to Default Layout"), "",
                     [&mm] { mm.resetLayout(); }));
    menus_.push_back({"window", pair("窗口", "Window"), std::move(w)});

    // ---- Languages
    std::vector<MenuEntry> langs;
    // Each row keeps its own copy of the language and of its code. The bullet is part of the title
    // and no checked rule is given, so after a switch the mark moves only with refresh(true).
    for (const I18n::Lang& lang : I18n::languages) {
        langs.push_back(item(
            "lang." + std::string(lang.code), [this, lang] { return languageLabel(lang, blank_); },
            "", [this, code = std::string(lang.code)] { setLanguage(code); }));
    }
    menus_.push_back({"languages", pair("语言", "Languages"), std::move(langs)});

    // ---- Help
    std::vector<MenuEntry> h;
    h.push_back(item("help.help", pair("PELKOR Studio 帮助", "PELKOR Studio Help"), "",
                     [&mm] { mm.openAddress(kHelpAddress); }));
    h.back().key = "F1";
    // Listed without an action and disabled, like the optimize row in the edit menu.
    h.push_back(item("help.updates",
                     pair("检查更新（暂不可用）", "Check for Updates (not available yet)"), "", {},
                     never));
    h.push_back(item("help.logs", pair("导出日志…", "Send Logs…"), "", [&mm] { mm.sendLogs(); }));
    h.push_back(separator());
    h.push_back(
        item("help.about", pair("关于 PELKOR Studio", "About PELKOR Studio"), "", sheet("about")));
    menus_.push_back({"help", pair("帮助", "Help"), std::move(h)});
}

}  // namespace pelkor
