// retrace_removal.cpp - A program rewritten so that every stretch is burned only once.
#include "gcode/order/retrace_removal.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

#include "gcode/check/program_text.h"
#include "gcode/check/word_value.h"
#include "gcode/emit/move_lines.h"
#include "gcode/order/burned_moves.h"
#include "platform/checked_cast.h"

namespace pelkor::Gcode {

namespace {

// Positions up to this distance apart count as the same place, so no travel is written between
// them.
constexpr double kSamePlace = 0.001;  // mm
// The feed for rewritten pieces when the burning line has no F word of its own.
constexpr double kNoFeedWord = 1000;  // mm/min

struct Position {
    double x = 0;
    double y = 0;
};

bool farApart(const Position& a, double x, double y) {
    // Not "<=": a position that is not finite counts as elsewhere.
    return !(std::hypot(a.x - x, a.y - y) <= kSamePlace);
}

bool isMotionLine(std::string_view line) {
    // The space after the number keeps other codes such as G10 from passing as G1.
    return line.starts_with("G0 ") || line.starts_with("G1 ") || line.starts_with("G2 ") ||
           line.starts_with("G3 ");
}

bool isBurningMove(std::string_view line) {
    if (!line.starts_with("G1 ")) {
        return false;
    }
    std::optional<double> s = wordValue('S', line);
    // A G1 without an S word, or with S0, counts as a move that does not burn.
    return s && *s > 0;
}

// The writer's "; layer C01 …" and "; pass 2/3" comments.
bool startsSection(std::string_view line) {
    return line.starts_with("; pass ") || line.starts_with("; layer ");
}

class RetracePass {
  public:
    explicit RetracePass(double tolerance) : tolerance_(tolerance), burned_(tolerance) {}

    void apply(const std::string& raw) {
        std::string_view line = trimWhiteSpace(raw);
        if (startsSection(line)) {
            // Another pass or layer repeats its lines on purpose (deeper cuts, other power):
            // only repeats within one pass of one layer are retraces.
            burned_ = BurnedMoves(tolerance_);
        }
        std::optional<double> x;
        std::optional<double> y;
        if (isMotionLine(line)) {
            x = wordValue('X', line);
            y = wordValue('Y', line);
        }
        if (!x || !y) {
            out_.push_back(raw);
            return;
        }
        if (!isBurningMove(line)) {
            // Travels, unlit moves and arcs are kept as they are. Arcs are not recorded as burned,
            // so a later line over one is not shortened because of it.
            keepUnchanged(raw, line, *x, *y);
            return;
        }
        Seg move{current_.x, current_.y, *x, *y};
        // The question must come before the add, or the move would be covered by itself and
        // nothing would be left to burn.
        std::vector<Seg> pieces = burned_.uncovered(move);
        burned_.add(move);
        // One piece with the same ends means nothing was burned before, so the line is kept with
        // its own text and words.
        if (pieces.size() == 1 && !farApart({pieces[0].ax, pieces[0].ay}, move.ax, move.ay) &&
            !farApart({pieces[0].bx, pieces[0].by}, move.bx, move.by)) {
            keepUnchanged(raw, line, *x, *y);
            return;
        }
        writePieces(line, pieces);
        // The program's position moves on even if no piece was written. If a burn back from (10,
        // 0) to (0, 0) is dropped, written_ stays at (10, 0), and a next burn starting at (0, 0)
        // first gets a travel there.
        current_ = {*x, *y};
    }

    std::vector<std::string> take() { return std::move(out_); }

  private:
    void keepUnchanged(const std::string& raw, std::string_view line, double x, double y) {
        // A G0 reaches its target from anywhere, but other moves depend on their start, so the
        // head is first brought to where the original program had it.
        if (!line.starts_with("G0 ") && farApart(written_, current_.x, current_.y)) {
            out_.push_back(travelLine(current_.x, current_.y));
        }
        out_.push_back(raw);
        current_ = {x, y};
        written_ = current_;
    }

    void writePieces(std::string_view line, const std::vector<Seg>& pieces) {
        std::int64_t s = std::max<std::int64_t>(
            clampedTruncate<std::int64_t>(wordValue('S', line).value_or(0)), 0);
        std::int64_t f = feedFromDouble(wordValue('F', line).value_or(kNoFeedWord));
        for (const Seg& piece : pieces) {
            // If 4 to 6 of a move from 0 to 10 is already burned and the pieces are 0–4 and 6–10,
            // this writes a burn to 4, a travel to 6 and a burn to 10.
            if (farApart(written_, piece.ax, piece.ay)) {
                out_.push_back(travelLine(piece.ax, piece.ay));
            }
            out_.push_back(feedLine(s, f, piece.bx, piece.by));
            written_ = {piece.bx, piece.by};
        }
    }

    double tolerance_;
    BurnedMoves burned_;
    // Where the original program would be after the lines read so far.
    Position current_;
    // Where the lines written so far leave the head; it differs from current_ after a dropped
    // stretch.
    Position written_;
    std::vector<std::string> out_;
};

bool isTravel(std::string_view line) {
    return trimWhiteSpace(line).starts_with("G0 ");
}

bool burnsOrArcs(std::string_view line) {
    line = trimWhiteSpace(line);
    return isBurningMove(line) || line.starts_with("G2 ") || line.starts_with("G3 ");
}

// Drops every travel line that is followed by another travel before anything burns.
std::vector<std::string> dropPointlessTravels(std::vector<std::string> lines) {
    std::vector<bool> drop(lines.size(), false);
    bool travelAhead = false;
    // Going backwards, each travel already knows whether another follows before a burn. For two
    // travels and then a burn, the second is kept and the first dropped. Lines that neither travel
    // nor burn do not reset the flag, and the last travel of the program stays.
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (isTravel(lines[i])) {
            drop[i] = travelAhead;
            travelAhead = true;
        } else if (burnsOrArcs(lines[i])) {
            travelAhead = false;
        }
    }
    std::vector<std::string> kept;
    kept.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!drop[i]) {
            kept.push_back(std::move(lines[i]));
        }
    }
    return kept;
}

}  // namespace

std::vector<std::string> removeRetraces(std::span<const std::string> lines, double tolerance) {
    RetracePass pass(tolerance);
    for (const std::string& line : lines) {
        pass.apply(line);
    }
    // Dropped burns leave travels behind that lead nowhere, so the clean-up needs the finished
    // output of the first pass.
    return dropPointlessTravels(pass.take());
}

}  // namespace pelkor::Gcode
