// keys_pressed_while_shown.h - A dialog answers only keys pressed while it shows.
#pragma once

class QWidget;

namespace pelkor {

// From now on `dialog` (and what it holds) takes a key only when it saw that key go down: the
// repeats and the release of a key held since before it appeared, typed at the window while
// long work ran, reach nothing, so that such a key never answers it. Call it as it opens.
void takeOnlyKeysPressedWhileShown(QWidget& dialog);

}  // namespace pelkor
