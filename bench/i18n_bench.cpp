// i18n_bench.cpp - Text lookups as the screens make them on every redraw.
#include <benchmark/benchmark.h>

#include "i18n/i18n.h"
#include "i18n/mac_i18n.h"

namespace {

// A phone-style key found in its own table, with the language given by the setting.
void BM_PhoneText(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(pelkor::I18n::text("catProjectCount", "zh"));
    }
}
BENCHMARK(BM_PhoneText);

// The longest phone chain: traditional Chinese through to English for an unknown key.
void BM_PhoneTextMissingKey(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(pelkor::I18n::text("noSuchKey", "zh-Hant"));
    }
}
BENCHMARK(BM_PhoneTextMissingKey);

// A desktop pair that is a whole entry of the phrase map.
void BM_DesktopPairWhole(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(pelkor::MacI18n::text("适应窗口", "Zoom to Fit", "zh-Hant"));
    }
}
BENCHMARK(BM_DesktopPairWhole);

// A desktop pair that goes through the template list (the value is itself translated).
void BM_DesktopPairTemplate(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            pelkor::MacI18n::text("机器忙（运行）", "Machine busy (Run)", "de"));
    }
}
BENCHMARK(BM_DesktopPairTemplate);

// A text that no table holds: every template is tried before English is shown.
void BM_DesktopPairNoMatch(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(pelkor::MacI18n::text("没有", "Nothing like this", "de"));
    }
}
BENCHMARK(BM_DesktopPairNoMatch);

// A "system" setting reads the locale variables at every lookup.
void BM_WorkspaceTextSystemLanguage(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(pelkor::macWorkspaceText("frame"));
    }
}
BENCHMARK(BM_WorkspaceTextSystemLanguage);

}  // namespace
