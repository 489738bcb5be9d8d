// message_box_title.h - Message boxes as wide as their window titles.
#pragma once

class QMessageBox;

namespace pelkor {

// The width the box's window title needs in a title bar: the title in bold and room for the
// frame's buttons.
int titleRoom(const QMessageBox& box);

// A message box is as narrow as its texts, and the window manager then cuts its title short: a
// spacer of titleRoom keeps the title whole. The title is "PELKOR Studio" when the box has none.
// Call it once the box's texts are set: setting the informative text lays the box out anew.
void keepTitleWhole(QMessageBox& box);

}  // namespace pelkor
