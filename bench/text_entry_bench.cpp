// text_entry_bench.cpp - One keystroke in the canvas's text editor: the change filtered and
// written into the element, the caret layout rebuilt and the caret placed.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_workspace.h"
#include "desktop/model/canvas/text_entry.h"
#include "geometry/text/text_measure.h"

namespace {

using namespace pelkor;

constexpr std::size_t kTextLength = 200;

Project textProject() {
    DesignElement e;
    e.id = "t";
    e.type = "text";
    e.fontFamily = "sans";
    e.fontSize = 10;
    e.x = 20;
    e.y = 20;
    e.rotation = 15;
    const std::string words = "Laser engraved coaster no. 42, ";
    std::string text;
    while (text.size() < kTextLength) {
        text += words;
    }
    text.resize(kTextLength);
    e.text = text;
    Gcode::refitTextBox(e);
    Project p;
    p.id = "p";
    p.elements.push_back(e);
    return p;
}

// Typing a letter and taking it back in turns, so that the text stays 200 characters long.
void BM_TextEntryKeystroke(benchmark::State& state) {
    bench::BenchWorkspace w(textProject());
    w.ws->beginTextEdit("t");
    TextEntry entry(*w.ws, w.executor, "t", *w.ws->editingElement()->text);
    entry.placeCaret(kTextLength / 2, false);
    bool typed = false;
    for (auto _ : state) {
        if (typed) {
            entry.key(TextEntryKey::Backspace, false);
        } else {
            entry.type("x");
        }
        typed = !typed;
        const TextCaretLayout* layout = entry.layout();
        benchmark::DoNotOptimize(layout->caret(entry.caret()));
        state.PauseTiming();
        w.executor.runReady();  // the save requests, as on the event loop
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TextEntryKeystroke)->Unit(benchmark::kMicrosecond);

}  // namespace
