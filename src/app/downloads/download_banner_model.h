#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "app/kit/content_model.h"
#include "core/downloads/download_item.h"
#include "runtime/state/container.h"

namespace ombrix {

// The floating banner over every page but the player: the first active
// download (pending or downloading, in list order) with its ring, title and
// status line, "+N" for the further active ones, and the buttons to shrink
// it to a disc and to cancel the download. A new first download expands a
// shrunk banner again.
//
// Thread affinity: the UI thread.
class DownloadBannerModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(bool minimized READ minimized NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
  // The ring: a value above 0 shows it and its percentage, else it spins
  // around a download icon.
  Q_PROPERTY(double fraction READ fraction NOTIFY changed)
  Q_PROPERTY(QString percent READ percent NOTIFY changed)
  // "+2" with two further active downloads; empty without.
  Q_PROPERTY(QString more READ more NOTIFY changed)

 public:
  explicit DownloadBannerModel(QObject* parent = nullptr);
  DownloadBannerModel(state::ProviderContainer* container, std::function<void()> openDownloads,
                      QObject* parent = nullptr);
  ~DownloadBannerModel() override;

  void componentComplete() override;
  void start();

  bool shown() const { return first_.has_value(); }
  bool minimized() const { return minimized_; }
  QString title() const;
  QString statusLine() const;
  double fraction() const { return first_ ? downloadFraction(*first_) : 0; }
  QString percent() const;
  QString more() const;

  // Minimized: expands; expanded: opens the downloads screen.
  Q_INVOKABLE void tap();
  Q_INVOKABLE void minimize();
  Q_INVOKABLE void cancel();

 signals:
  void changed();

 private:
  void refresh();

  state::ProviderContainer* container_ = nullptr;
  std::function<void()> openDownloads_;
  state::ProviderSubscription subscription_;
  std::optional<DownloadItem> first_;
  int further_ = 0;
  bool minimized_ = false;
  std::optional<std::string> seenId_;
};

}  // namespace ombrix
