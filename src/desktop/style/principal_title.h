// principal_title.h - A centred title for a toolbar: headline font, one line, elided in the middle.
#pragma once

#include <QString>
#include <QWidget>

namespace pelkor {

class PrincipalTitle : public QWidget {
  public:
    explicit PrincipalTitle(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    const QString& title() const { return title_; }
    // What fits in the current width: the title, or its beginning and end around an ellipsis.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString title_;
};

// The title item of a sheet's or screen's toolbar.
PrincipalTitle* principalTitleToolbarItem(const QString& title, QWidget* parent = nullptr);

}  // namespace pelkor
