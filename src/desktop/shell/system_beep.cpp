// system_beep.cpp - The start gate's countdown sound: the desktop's own beep.
#include "desktop/shell/system_beep.h"

#include <QApplication>

namespace pelkor {

void SystemBeep::play() {
    QApplication::beep();
}

}  // namespace pelkor
