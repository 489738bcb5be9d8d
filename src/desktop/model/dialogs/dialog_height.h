// dialog_height.h - The height the settings dialogs last showed, for the dialog-fit self-test.
#pragma once

namespace pelkor {

// Process-wide, main thread only; 0 until a dialog has shown.
double lastDialogHeight();
void recordDialogHeight(double height);

}  // namespace pelkor
