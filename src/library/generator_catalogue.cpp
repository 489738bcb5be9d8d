// generator_catalogue.cpp - The children's templates the application offers, with their settings.
#include "library/generator_catalogue.h"

namespace pelkor {

namespace {

// Holds the list of children's templates, with titles and descriptions in two languages and laser
// settings, and hands it out whole, by id or by category. The list is built on the first request
// and then kept; generatorCatalogue() returns a reference to that shared list, while the two
// lookups read it and return copies that the caller may change. The entries only describe the
// templates: the drawing itself comes from passing the id to generateDesign.
DesignGenerator row(std::string id, std::string titleEn, std::string titleZh, std::string descEn,
                    std::string descZh, std::string icon, std::int64_t power, std::int64_t speed,
                    std::int64_t passes, std::string mode) {
    // Values meet members by position, so swapping two neighbours of the same type, such as power
    // and speed, would still compile. The category is the same for every row.
    return {std::move(id),
            std::move(titleEn),
            std::move(titleZh),
            std::move(descEn),
            std::move(descZh),
            "kids",
            std::move(icon),
            power,
            speed,
            passes,
            std::move(mode)};
}

// The three numbers in a row are power, speed and passes: 70, 450, 2 means power 70, speed 450 and
// two passes. Each id must also stand in the template table of generateTemplateFrame, which gives
// a nameplate for an id it does not know.
std::vector<DesignGenerator> makeCatalogue() {
    // A braced list is copied into the vector, strings included; that happens once, as the result
    // is kept.
    return {
        row("kid-name-puzzle", "Name block puzzle", "名字拼块", "Cut-out letters in a tray",
            "托盘里的镂空字母拼块", "textformat.abc", 70, 450, 2, "cut"),
        row("kid-shape-sorter", "Shape match board", "形状配对板",
            "Six shape slots plus matching pieces", "六个形状槽与配套形状块", "square.on.circle",
            75, 400, 2, "cut"),
        row("kid-sea-friends", "Sea friends set", "海洋小伙伴", "Fish, turtle, and ladybug cutouts",
            "小鱼、乌龟和瓢虫剪板", "fish", 75, 400, 2, "cut"),
        row("kid-wave-puzzle", "Under-the-waves puzzle", "海浪拼图",
            "Six-piece scene puzzle in a frame", "带边框的六块场景拼图", "puzzlepiece", 72, 420, 2,
            "cut"),
        row("kid-memory-match", "Memory match cards", "记忆配对卡",
            "Four picture cards and four PAIR cards", "四张图案卡与四张 PAIR 卡",
            "rectangle.grid.2x2", 70, 450, 2, "cut"),
        row("kid-build-blocks", "Peg building blocks", "积木拼搭板",
            "Peg board plus stackable shapes", "钉孔底板与可堆叠积木", "square.stack.3d.up", 78,
            380, 2, "cut"),
        row("kid-fruit-fractions", "Orange slice fractions", "橙子分数切片",
            "Eight wedges to learn sharing", "八等分切片，学分数", "chart.pie", 72, 420, 2, "cut"),
        row("kid-counting-dice", "Counting dot tiles", "点数计数块", "Tiles with 1 to 6 pips",
            "1 到 6 点的计数块", "die.face.5", 70, 450, 2, "cut"),
        row("kid-pocket-checkers", "Pocket checkers", "口袋跳棋", "8×8 board and 12 counters",
            "8×8 棋盘与 12 枚棋子", "checkerboard.rectangle", 55, 1800, 1, "engrave"),
        row("kid-glider-kit", "Slot-together glider", "插接滑翔机",
            "Body, wings, and tail that slot in", "机身、机翼与尾翼插接组装", "airplane", 40, 1200,
            1, "cut"),
        row("kid-block-drop", "Block drop puzzle", "方块拼图",
            "Frame and five falling-block pieces", "边框和五块方块拼件",
            "square.grid.3x3.topleft.filled", 75, 400, 2, "cut"),
        row("kid-gear-spinner", "Gear spinner", "齿轮转转乐", "Two gears on a stand",
            "底座上的两个齿轮", "gearshape", 75, 400, 2, "cut"),
        row("kid-pine-ornament", "Snowy pine ornament", "雪松挂饰",
            "Round ornament with pine cutouts", "带松树镂空的圆形挂饰", "snowflake", 72, 420, 2,
            "cut"),
        row("kid-little-bus", "Little school bus", "小校车", "Bus body, windows, and wheels",
            "车身、车窗和车轮", "bus", 72, 420, 2, "cut"),
        row("kid-rocket-keychain", "Rocket name tag", "火箭名字吊牌", "Rocket tag with a ring hole",
            "带挂孔的火箭吊牌", "paperplane", 75, 400, 2, "cut"),
        row("kid-number-tiles", "Number tiles 0–9", "数字块 0–9", "Ten square tiles, 0 to 9",
            "0 到 9 十块数字方块", "number", 70, 450, 2, "cut"),
    };
}

}  // namespace

const std::vector<DesignGenerator>& generatorCatalogue() {
    // Built by the first call, and only once even if several threads arrive together. The list is
    // const and never rebuilt, so references to its entries stay valid while the program runs.
    static const std::vector<DesignGenerator> catalogue = makeCatalogue();
    return catalogue;
}

// Finds an entry by its exact id, case included. Unlike the template lookup it has no fallback:
// "gen-coaster" is a template but not in this list, so it gives nullopt.
std::optional<DesignGenerator> findGenerator(std::string_view id) {
    for (const DesignGenerator& generator : generatorCatalogue()) {
        if (generator.id == id) {
            return generator;
        }
    }
    return std::nullopt;
}

std::vector<DesignGenerator> generatorsInCategory(std::string_view category) {
    // No category and "all" both mean no filter, and the caller gets a copy of the whole list.
    if (category.empty() || category == "all") {
        return generatorCatalogue();
    }
    std::vector<DesignGenerator> found;
    for (const DesignGenerator& generator : generatorCatalogue()) {
        // With the present rows "kids" matches every entry, and any other name that gets here
        // leaves the result empty. Matches keep the catalogue's order.
        if (generator.category == category) {
            found.push_back(generator);
        }
    }
    return found;
}

}  // namespace pelkor
