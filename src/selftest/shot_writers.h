// shot_writers.h - The screenshots of the self-tests: the window or the dialog over it, a view
// alone, the language screenshot, and a snapshot on standard output.
#pragma once

#include <functional>
#include <string>

#include "geometry/shapes/point.h"

class QImage;
class QWidget;

namespace pelkor {

class SelfTestContext;

// The window a screenshot shows: the active window (the one under it when the active one is a
// dialog over it), else the first visible top-level window.
QWidget* shotTargetWindow();

// Draws the target window, or the topmost visible modal dialog when one more than 10 points
// wide is shown, at scale 2 into "<name>.png" of the output folder, with the "SHOTINFO" lines
// and "SHOT <path>" (and "SHOTB64 …" with "-PELKORShotStdout"); then runs `next`, also when no
// window was there to draw.
void writeNamedShot(const SelfTestContext& context, const std::string& name,
                    std::function<void()> next);
// The view alone on the window colour, into "<name>.png", with "SHOT <path>".
void writeViewShot(const SelfTestContext& context, QWidget& view, const std::string& name);
// The shot "i18n-<code>.png" with "I18NSHOT <path> <W>x<H>"; then the language goes back to
// `previous`, the state is saved at once and the exit rule applies.
void writeI18nShot(const SelfTestContext& context, const std::string& code,
                   const std::string& previous);
// The picture drawn off screen into `fileName`, then "<tag> <path>" and "<tag>-B64 <base64>" on
// standard output, flushed; nothing when it cannot be encoded.
void writeDrawnShot(const SelfTestContext& context, const QImage& image,
                    const std::string& fileName, const std::string& tag);
// The window or its sheet into "ruler-shot.png" with "RULERSHOT <path>"; then the cursor goes
// away, the scale and offset go back and the exit rule applies.
void writeRulerShot(const SelfTestContext& context, double scale, Point offset);
// The target window at scale 1 as JPEG (quality 85) between "SNAPSHOT-BEGIN <W>x<H>" and
// "SNAPSHOT-END" on standard output; no file.
void takeWindowSnapshot(const SelfTestContext& context);

}  // namespace pelkor
