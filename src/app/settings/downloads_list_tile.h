#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QString>

#include "app/kit/content_model.h"
#include "core/downloads/download_item.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppLocalizations;

// The downloads row's subtitle: "Downloading..." while an item transfers,
// else, with n completed items, n, a blank and "Available offline" lowered
// by the catalogue's own case rules ("2 available offline"), else "No
// downloads yet".
QString downloadsRowSubtitle(const AppLocalizations& l10n, const std::vector<DownloadItem>& items);

struct DownloadsListTileServices {
  state::ProviderContainer* container = nullptr;  // reads the download list
  std::function<void(const std::string&)> push;
};

// The data page's downloads section: shown while downloads are offered (an
// active source, a stream add-on or a non-empty download list); its row
// summarises the list and opens "/downloads". Follows the list and the
// application's language.
//
// Thread affinity: the UI thread. Must not outlive its container.
class DownloadsListTileModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)

 public:
  explicit DownloadsListTileModel(QObject* parent = nullptr);
  DownloadsListTileModel(DownloadsListTileServices services, QObject* parent = nullptr);
  ~DownloadsListTileModel() override;

  bool shown() const { return shown_; }
  QString subtitle() const;

  Q_INVOKABLE void open();

  // Starts following the cells (a model QML makes starts by itself).
  void start();
  void componentComplete() override;

 signals:
  void changed();

 private:
  void read();

  DownloadsListTileServices services_;
  bool shown_ = false;
  std::vector<DownloadItem> items_;
  std::vector<state::ProviderSubscription> subscriptions_;
};

}  // namespace ombrix
