// mac_tools_host.h - Presents the tool dialog that MacTools names as a sheet over the workspace
// window, and advances variable text when a job is done.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <string>

#include "platform/signal.h"

class QDialog;
class QWidget;

namespace pelkor {

class AppStore;
class JobDoneWatch;
class MacDialogs;
class MacTools;
class MacWS;

// One window-modal sheet while `dialog` holds an id, with that id's dialog built afresh inside
// (an unknown id shows an empty sheet). Dismissing the sheet closes the tool dialog.
class MacToolsHost : public QObject {
  public:
    MacToolsHost(AppStore& store, MacWS& ws, MacTools& tools, double fontScale, MacDialogs& dialogs,
                 QWidget& host);
    ~MacToolsHost() override;

    QDialog* sheet() const { return sheet_.data(); }
    QWidget* content() const { return content_.data(); }

  private:
    void sync();
    QWidget* makeContent(const std::string& id);

    AppStore& store_;
    MacWS& ws_;
    MacTools& tools_;
    double fontScale_;
    MacDialogs& dialogs_;
    QWidget& host_;
    QPointer<QDialog> sheet_;
    QPointer<QWidget> content_;
    std::optional<std::string> shown_;
    std::unique_ptr<JobDoneWatch> jobWatch_;
    Connection toolsConnection_;
};

}  // namespace pelkor
