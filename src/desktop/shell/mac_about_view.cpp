// mac_about_view.cpp - The About sheet.
#include "desktop/shell/mac_about_view.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "desktop/bars/styled_icon.h"
#include "desktop/style/theme_palette.h"
#include "desktop/style/ui_text.h"
#include "i18n/mac_i18n.h"
#include "model/app/app_links.h"
#include "phone/model/me/help_texts.h"

namespace pelkor {

// Builds the About page as one centred column: icon, title, version, notice and link. Everything
// is made once in the constructor, so the icon's light or dark look and the version text are fixed
// at that moment. The page does not open the link itself but hands the address to the callback it
// was given.
std::string macVersionText() {
    const std::string version = appShortVersion();
    const std::string build = appBuildNumber();
    return macText("版本 " + version + " (" + build + ")",
                   "Version " + version + " (" + build + ")");
}

MacAboutView::MacAboutView(std::function<void(const std::string&)> openAddress, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("aboutView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(12);
    // This stretch and the equal one at the end share the spare height, which keeps the column
    // vertically centred.
    column->addStretch(1);

    auto* icon = new QLabel(this);
    icon->setPixmap(
        QPixmap::fromImage(styledIconImage("wand.and.stars", 48, true, isDarkPalette(palette()))));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);

    auto* title = new QLabel(QStringLiteral("PELKOR Studio"), this);
    title->setObjectName(QStringLiteral("aboutTitle"));
    QFont big = title->font();
    // Scales the default size rather than fixing one, so a 10 point font gives a 16 point title.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);

    auto* version = new QLabel(qs(macVersionText()), this);
    version->setObjectName(QStringLiteral("aboutVersion"));
    version->setAlignment(Qt::AlignCenter);
    column->addWidget(version);

    auto* notice = new QLabel(QStringLiteral("© PELKOR"), this);
    // A palette role instead of a fixed colour lets the dimmed text follow the theme.
    notice->setForegroundRole(QPalette::PlaceholderText);
    notice->setAlignment(Qt::AlignCenter);
    column->addWidget(notice);

    // Passes the length explicitly, so the conversion does not depend on a terminating null.
    const QString site =
        QString::fromUtf8(kCompanySiteUrl.data(), static_cast<qsizetype>(kCompanySiteUrl.size()));
    auto* link = new QLabel(QStringLiteral("<a href=\"%1\">www.pelkor.com</a>").arg(site), this);
    link->setObjectName(QStringLiteral("aboutLink"));
    link->setAlignment(Qt::AlignCenter);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // QLabel emits this signal because opening external links is off by default; turning that on
    // would bypass the callback. An empty callback makes a click do nothing.
    connect(link, &QLabel::linkActivated, this, [open = std::move(openAddress)](const QString&) {
        if (open) {
            open(std::string(kCompanySiteUrl));
        }
    });
    column->addWidget(link);
    column->addStretch(1);
}

}  // namespace pelkor
