// resume_preamble.cpp - The machine state a program had reached at a line, and the lines that
// restore it before a resumed job goes on.
#include "job/resume_preamble.h"

#include <algorithm>
#include <cmath>

#include "gcode/check/job_sim.h"
#include "gcode/check/line_words.h"
#include "model/text/number_text.h"

namespace pelkor {

namespace {

constexpr double kMmPerInch = 25.4;

// A G or M word's code when it is a whole number that fits; G and M words with a fraction
// (G38.2, G59.1) name codes the resume leaves alone.
std::optional<int> wholeCode(double value) {
    if (!std::isfinite(value) || value < 0 || value > 1000 || value != std::floor(value)) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// S and F as the programs write them: up to three decimals, trailing zeros dropped.
std::string compactNumber(double value) {
    std::string text = formatFixed(value, 3);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') {
            text.pop_back();
        }
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    return text == "-0" ? "0" : text;
}

struct LineFacts {
    std::optional<double> axis[3];  // X, Y, Z as written
    bool setsPosition = false;      // G92: the axes name the current position
    bool leavesPosition = false;    // G28, G30, G53: a move the program cannot follow
    bool noMotion = false;          // G4, G10: the axes belong to the command
};

void applyLine(std::string_view text, ResumeModalState& s) {
    LineFacts facts;
    std::size_t pos = 0;
    while (std::optional<Gcode::LineWord> word = Gcode::nextLineWord(text, pos)) {
        const double v = word->value;
        switch (word->letter) {
            case 'G':
                if (const std::optional<int> g = wholeCode(v)) {
                    switch (*g) {
                        case 0:
                        case 1:
                        case 2:
                        case 3:
                            s.motion = *g;
                            break;
                        case 20:
                            s.inches = true;
                            break;
                        case 21:
                            s.inches = false;
                            break;
                        case 90:
                            s.relative = false;
                            break;
                        case 91:
                            s.relative = true;
                            break;
                        case 92:
                            facts.setsPosition = true;
                            break;
                        case 28:
                        case 30:
                        case 53:
                            facts.leavesPosition = true;
                            break;
                        case 4:
                        case 10:
                            facts.noMotion = true;
                            break;
                        default:
                            break;
                    }
                }
                break;
            case 'M':
                if (const std::optional<int> m = wholeCode(v)) {
                    if (*m == 3 || *m == 4 || *m == 5) {
                        s.laser = *m;
                    } else if (*m == 2 || *m == 30) {
                        s.laser = 5;
                    }
                }
                break;
            case 'S':
                if (std::isfinite(v)) {
                    s.power = v;
                }
                break;
            case 'X':
            case 'Y':
            case 'Z':
                if (std::isfinite(v)) {
                    facts.axis[word->letter - 'X'] = v;
                }
                break;
            default:
                break;
        }
    }
    // F is read after the units of its own line are known.
    pos = 0;
    while (std::optional<Gcode::LineWord> word = Gcode::nextLineWord(text, pos)) {
        if (word->letter == 'F' && std::isfinite(word->value) && word->value > 0) {
            s.feedMm = word->value * (s.inches ? kMmPerInch : 1.0);
        }
    }

    std::optional<double>* position[3] = {&s.xMm, &s.yMm, &s.zMm};
    const double scale = s.inches ? kMmPerInch : 1.0;
    for (int i = 0; i < 3; ++i) {
        if (!facts.axis[i]) {
            continue;
        }
        const double value = *facts.axis[i] * scale;
        if (facts.leavesPosition) {
            position[i]->reset();
        } else if (facts.setsPosition) {
            *position[i] = value;
        } else if (facts.noMotion) {
            continue;
        } else if (!s.relative) {
            *position[i] = value;
        } else if (*position[i]) {
            **position[i] += value;
        }
    }
    if (facts.leavesPosition && !facts.axis[0] && !facts.axis[1] && !facts.axis[2]) {
        s.xMm.reset();
        s.yMm.reset();
        s.zMm.reset();
    }
}

}  // namespace

ResumeModalState modalStateAt(std::span<const std::string> lines, std::int64_t line) {
    ResumeModalState state;
    const auto end = static_cast<std::size_t>(
        std::clamp<std::int64_t>(line, 0, static_cast<std::int64_t>(lines.size())));
    for (std::size_t i = 0; i < end; ++i) {
        const std::string_view text = JobSim::cleanLine(lines[i]);
        if (text.empty() || text.front() == '$') {
            continue;
        }
        applyLine(text, state);
    }
    return state;
}

std::vector<std::string> resumePreamble(const ResumeModalState& state) {
    const double scale = state.inches ? 1.0 / kMmPerInch : 1.0;
    std::vector<std::string> out;
    out.emplace_back("M5");
    out.emplace_back(state.inches ? "G20" : "G21");
    out.emplace_back("G90");
    std::string move = "G0";
    const std::pair<char, const std::optional<double>*> axes[] = {
        {'X', &state.xMm}, {'Y', &state.yMm}, {'Z', &state.zMm}};
    for (const auto& [letter, value] : axes) {
        if (*value) {
            move += ' ';
            move += letter;
            move += formatCoordinate(**value * scale);
        }
    }
    if (move.size() > 2) {
        out.push_back(std::move(move));
    }
    if (state.relative) {
        out.emplace_back("G91");
    }
    if (state.laser != 5) {
        out.push_back("M" + std::to_string(state.laser) + " S" +
                      compactNumber(state.power.value_or(0)));
    } else if (state.power) {
        out.push_back("M5 S" + compactNumber(*state.power));
    }
    if (state.feedMm) {
        // G1 with a feed and no axis sets the mode without moving; arcs cannot be set without
        // one, so their lines carry their own G word anyway.
        out.push_back(std::string(state.motion == 1 ? "G1" : "G0") + " F" +
                      compactNumber(*state.feedMm * scale));
    }
    return out;
}

}  // namespace pelkor
