// dialog_height.cpp - The height the settings dialogs last showed.
#include "desktop/model/dialogs/dialog_height.h"

namespace pelkor {

namespace {
double lastHeight = 0;
}  // namespace

double lastDialogHeight() {
    return lastHeight;
}

void recordDialogHeight(double height) {
    lastHeight = height;
}

}  // namespace pelkor
