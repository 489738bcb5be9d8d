// path_cursor.cpp - Where the cursor of the job path preview stands.
#include "phone/model/device/path_cursor.h"

#include <algorithm>
#include <cmath>

#include "phone/model/device/job_texts.h"

namespace pelkor {

namespace {

// Decides how far along the tool path the preview's cursor stands, and which fraction and feed go
// with it. estimatedCursorLength derives a raw length from paced time or line progress;
// pathCursorLength then keeps a raw length or replaces it with execution data. badgeFraction and
// previewReport work from the raw length too. Where the finished state is tested it comes first
// and overrides the other sources.
double clampLength(double length, const JobSim::Packed& p) {
    // std::clamp would hand a NaN straight through, since its comparisons are false for it, hence
    // the separate test.
    return std::isnan(length) ? 0 : std::clamp(length, 0.0, p.totalLen);
}

double progressLength(const PreviewJob& job, const JobSim::Packed& p) {
    const double progress = std::isnan(job.progress) ? 0 : std::clamp(job.progress, 0.0, 1.0);
    return progress * p.totalLen;
}

}  // namespace

PreviewPath PreviewPath::of(JobSim::Packed packed, bool exact) {
    PreviewPath path;
    // The scan has to come before the move below, which gives the segments away.
    path.lineIndices = std::any_of(packed.segs.begin(), packed.segs.end(),
                                   [](const JobSim::Seg& s) { return s.lineIndex > 0; });
    path.packed = std::move(packed);
    path.exact = exact;
    return path;
}

bool previewFinished(const PreviewJob& job) {
    return !job.running && job.progress >= 0.999;
}

double pacedPathLength(const PreviewJob& job, const PreviewPath& path) {
    const JobSim::Packed& p = path.packed;
    if (p.totalDt > 1 && job.times.startedAtMs > 0 && job.estimateMs > 0) {
        // A resumed run's estimate covers the path from its first line on.
        double before = 0;
        if (job.startLine > 0 && path.lineIndices) {
            before = p.timeFractionAtLength(p.lengthBeforeLine(job.startLine)) * p.totalDt;
        }
        // Active time is stretched over the simulated time left after `before`. With totalDt
        // 60000, before 20000, an estimate of 80000 and factor 1, 40000 ms of activity give 20000
        // + 40000 × 40000 / 80000 = 40000 ms. At 200% override the same activity reaches 60000 ms,
        // the end.
        const double simMs = before + activeElapsedMs(job.times, job.nowMs) *
                                          overrideFactor(job.ovFeed) * (p.totalDt - before) /
                                          static_cast<double>(job.estimateMs);
        return std::min(p.lengthAtTime(simMs), p.totalLen);
    }
    return p.totalLen;
}

double lineProgressLength(const PreviewJob& job, const PreviewPath& path) {
    if (job.total > 0 && path.lineIndices) {
        return clampLength(path.packed.lengthBeforeLine(job.sent), path.packed);
    }
    return progressLength(job, path.packed);
}

double estimatedCursorLength(const PreviewJob& job, const PreviewPath& path) {
    const JobSim::Packed& p = path.packed;
    if (previewFinished(job)) {
        return p.totalLen;
    }
    // These are the conditions pacedPathLength tests itself, so its full-length fallback is not
    // reached from here.
    if (p.totalDt > 1 && job.times.startedAtMs > 0 && job.estimateMs > 0) {
        return pacedPathLength(job, path);
    }
    if (path.lineIndices || job.estimateMs < 1) {
        return lineProgressLength(job, path);
    }
    // A higher override shortens the run: an estimate of 60000 at 200% becomes 30000, so 15000 ms
    // of activity puts the cursor halfway. The floor of 1 keeps the divisor from getting too
    // small.
    const double scaled = static_cast<double>(job.estimateMs) / overrideFactor(job.ovFeed);
    const double fraction =
        std::clamp(activeElapsedMs(job.times, job.nowMs) / std::max(1.0, scaled), 0.0, 1.0);
    return p.totalLen * fraction;
}

double pathCursorLength(const PreviewJob& job, const PreviewPath& path, double rawLength) {
    const JobSim::Packed& p = path.packed;
    if (previewFinished(job)) {
        return p.totalLen;
    }
    // A tracked machine, a running clock with an estimate, or a job without a line total keeps the
    // raw length. The execution data below is used only when none of these holds, from the most
    // direct value to the coarsest.
    if (job.trackMachine || (job.estimateMs > 0 && job.times.startedAtMs > 0) || job.total <= 0) {
        return rawLength;
    }
    if (path.exact && job.execLenMm) {
        return clampLength(*job.execLenMm, p);
    }
    if (path.exact && job.execLineFrac) {
        // The fraction is taken between the lengths at lines n and n + 1: from 100 to 140 mm, 0.25
        // puts the cursor at 110 mm.
        const std::int64_t n = std::min(job.total, job.sent);
        const double from = p.lengthAtLine(n, p.totalLen);
        const double to = p.lengthAtLine(n + 1, p.totalLen);
        const double frac =
            std::isnan(*job.execLineFrac) ? 0 : std::clamp(*job.execLineFrac, 0.0, 1.0);
        return clampLength(from + (to - from) * frac, p);
    }
    if (job.execTimeFrac && p.totalDt > 1) {
        return std::min(p.lengthAtTime(*job.execTimeFrac * p.totalDt), p.totalLen);
    }
    if (path.lineIndices) {
        return clampLength(p.lengthBeforeLine(std::min(job.total, job.sent)), p);
    }
    return progressLength(job, p);
}

double badgeFraction(const PreviewJob& job, const PreviewPath& path, double rawLength) {
    if (previewFinished(job)) {
        return 1;
    }
    const double shown =
        job.trackMachine ? path.packed.timeFractionAtLength(rawLength) : job.progress;
    // Without the NaN test, std::min would return 0.99 for it and the badge would look nearly
    // done.
    return std::min(0.99, std::isnan(shown) ? 0 : shown);
}

PreviewReport previewReport(const PreviewJob& job, const PreviewPath& path, double rawLength) {
    const JobSim::Packed& p = path.packed;
    PreviewReport report;
    const double feed = p.feedAtLength(rawLength, p.totalLen);
    // A feed of 1 or less at the cursor counts as none.
    report.feed = feed > 1 ? feed : static_cast<double>(job.paramsSpeed);
    report.pathFrac = job.trackMachine ? std::min(0.995, p.timeFractionAtLength(rawLength)) : -1;
    report.totalDtMs = p.totalDt;
    return report;
}

}  // namespace pelkor
