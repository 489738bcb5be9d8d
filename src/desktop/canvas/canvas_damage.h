// canvas_damage.h - Where the canvas's overlays changed between two frames.
#pragma once

#include <QRect>
#include <QRegion>

#include "desktop/canvas/canvas_painter.h"
#include "desktop/model/canvas/canvas_scene.h"

namespace pelkor {

// The old and new boxes of one overlay step's figures when the step draws something else (a
// missing step draws nothing); empty when it draws the same.
QRegion canvasLayerDamage(const SceneLayer* was, const SceneLayer* is);

// The region to repaint when the overlays of `was` (drawn with `before`) become those of `is`:
// the old and new boxes of every part that differs (selection, marquee, markers, line cursor,
// the rulers' pointer mark, the tools', frame's and measure's drawings); `everything` when the
// rulers' scale or colours changed. The scenes' elements are not looked at.
QRegion canvasOverlayDamage(const CanvasScene& was, const CanvasScene& is,
                            const CanvasDrawings& before, const CanvasDrawings& after,
                            const QRect& everything);

}  // namespace pelkor
