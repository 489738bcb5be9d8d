// message_box_paths.h - Message boxes as wide as the paths they show on lines of their own.
#pragma once

class QMessageBox;

namespace pelkor {

// A path set on a line of its own (leftToRight) reads whole only while it fits the box, in a
// right-to-left language most of all: its label is made as wide as its longest such line.
// Past the screen's width the box still wraps it. Call it once the box's texts are set.
void keepPathsWhole(QMessageBox& box);

}  // namespace pelkor
