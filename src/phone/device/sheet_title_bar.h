// sheet_title_bar.h - The bar over a phone-style sheet: Cancel at the leading edge and the
// title in the middle of the whole bar.
#pragma once

#include <QString>

class QGridLayout;
class QPushButton;
class QWidget;

namespace pelkor {

class PrincipalTitle;

struct SheetTitleBar {
    QGridLayout* layout;
    QPushButton* cancel;
    PrincipalTitle* title;
};

// The Cancel button and the title are named `name` + "Cancel" and `name` + "Title".
SheetTitleBar sheetTitleBar(QWidget* parent, const QString& name);

}  // namespace pelkor
