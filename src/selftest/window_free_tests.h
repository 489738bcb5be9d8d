// window_free_tests.h - The self-tests that check the engine and the workspace state without
// looking at a window: geometry, start point, text tables, laser tools and the pointer's
// transform drags.
#pragma once

namespace pelkor {

class SelfTestContext;

// "geo-selftest.txt"; with "-exitAfterTest" the state is saved and the process ends at once.
void geometrySelfTest(const SelfTestContext& context);
// "i18n-selftest.txt"; the exit rule, without a save when the process goes on.
void i18nSelfTest(const SelfTestContext& context);
// The report on standard output only; "-exitAfterTest" ends the process without a save.
void laserToolsSelfTest(const SelfTestContext& context);
// "startfrom-test.txt" (the 16 lines, no summary), the lines in the system log, and the end of
// the process 0.3 s later, always. Nothing at all without an active project.
void startFromSelfTest(const SelfTestContext& context);
// The skew handles: shown only when allowed, never for images; a horizontal drag shears a
// rectangle into a path in one undo step and the program follows it; Shift snaps to 15°; a
// sheared text becomes a path. "shear-selftest.txt".
void shearSelfTest(const SelfTestContext& context);
// The text tool: typing, committing and its undo steps, emoji, installed families and faces,
// fallback, the program and the project's JSON. "text-selftest.txt".
void textSelfTest(const SelfTestContext& context);
// The transform handles: corners, edges, switches, rotated frames, selections, groups, paths
// and texts, the hover hint, rotate arrows, skews, the squares' hit areas and cursors, the
// modifier flags and cursor shapes. "resize-selftest.txt".
void resizeSelfTest(const SelfTestContext& context);

}  // namespace pelkor
