// job_preview_bench.cpp - The job path preview: one frame of a 100,000-segment path after its
// cursor moved, and one update of the machine-position follower.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <vector>

#include "model/device/device_state.h"
#include "phone/device/job_path_preview.h"
#include "phone/model/device/cut_track.h"

namespace {

using namespace pelkor;

constexpr int kSegments = 100000;
constexpr int kWidth = 400;
constexpr int kHeight = 300;

// A raster-like path: rows of 0.5 mm burns on a 250 × 200 mm area, rows joined end to end.
JobSim::Packed rasterPath() {
    std::vector<JobSim::Seg> segs;
    segs.reserve(kSegments);
    constexpr int kPerRow = 500;
    for (int i = 0; i < kSegments; ++i) {
        const int row = i / kPerRow;
        const int col = i % kPerRow;
        const bool back = row % 2 == 1;
        JobSim::Seg s;
        s.ay = s.by = row;
        s.ax = back ? 250 - col * 0.5 : col * 0.5;
        s.bx = back ? s.ax - 0.5 : s.ax + 0.5;
        s.len = 0.5;
        s.lineIndex = i + 1;
        s.feed = 3000;
        s.dtMs = 10;
        segs.push_back(s);
    }
    return JobSim::pack(std::move(segs), 0);
}

void BM_PreviewFrameAfterCursorMoved(benchmark::State& state) {
    const JobSim::Packed path = rasterPath();
    const JobSim::ViewFit fit = JobSim::viewFit(path.segs, kWidth, kHeight, 300, 200);
    const std::vector<QPainterPath> chunks = buildPreviewChunks(path, fit);
    QImage frame(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    PreviewPathLayers layers;
    double cursor = path.totalLen * 0.37;
    for (auto _ : state) {
        cursor += 3.3;  // a new moment of a running job
        if (cursor >= path.totalLen) {
            cursor = 1;
        }
        frame.fill(Qt::black);
        QPainter painter(&frame);
        painter.setRenderHint(QPainter::Antialiasing);
        layers.paint(painter, frame.size(), "raster", path, chunks, fit, cursor, 1);
        painter.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
}
BENCHMARK(BM_PreviewFrameAfterCursorMoved)->Unit(benchmark::kMillisecond);

void BM_CutTrackUpdate(benchmark::State& state) {
    const JobSim::Packed path = rasterPath();
    CutTrack track;
    DeviceState device;
    device.state = "Run";
    device.feedRate = 3000;
    const double start = 1'700'000'000'000;
    double now = start + 100;
    double along = 0;
    for (auto _ : state) {
        // A new report 250 ms after the last one, 12.5 mm further along the path.
        now += 250;
        along += 12.5;
        if (along >= path.totalLen * 0.99) {
            along = 0;
            track = CutTrack();
        }
        const Point at = path.pointAtLength(along);
        device.mposX = at.x;
        device.mposY = at.y + 0.2;
        device.lastStatusAt = now - 5;
        benchmark::DoNotOptimize(track.update(path, true, start, now, device, 0));
    }
}
BENCHMARK(BM_CutTrackUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
