// sheet_title_bar.cpp - The bar over a phone-style sheet.
#include "phone/device/sheet_title_bar.h"

#include <QGridLayout>
#include <QPushButton>

#include "desktop/style/principal_title.h"

namespace pelkor {

SheetTitleBar sheetTitleBar(QWidget* parent, const QString& name) {
    auto* bar = new QGridLayout;
    auto* cancel = new QPushButton(parent);
    cancel->setObjectName(name + QStringLiteral("Cancel"));
    bar->addWidget(cancel, 0, 0, Qt::AlignLeading);
    PrincipalTitle* title = principalTitleToolbarItem(QString(), parent);
    title->setObjectName(name + QStringLiteral("Title"));
    bar->addWidget(title, 0, 1);
    // Equal sides keep the title in the middle of the whole bar.
    bar->setColumnStretch(1, 1);
    bar->setColumnMinimumWidth(0, 96);
    bar->setColumnMinimumWidth(2, 96);
    return {bar, cancel, title};
}

}  // namespace pelkor
