#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "models/category_with_channels.h"
#include "models/channel.h"
#include "runtime/state/container.h"

namespace ombrix {

// What the catch-up browser needs.
struct CatchupChannelsServices {
  state::ProviderContainer* container = nullptr;
  // Opens the programme sheet of a channel from the browser; empty:
  // `showCatchupProgramsSheet`.
  std::function<void(QObject* view, Channel)> openChannel;
  bool tv = false;
};

// The image of a channel row: the first of the logo, the cover and the TMDB
// poster that is set (an empty one too, which then shows no image).
std::optional<std::string> catchupChannelImageUrl(const Channel& channel);

// The catch-up browser: the categories that carry a live channel with an
// archive as pills, the selected one's name and its capable channels, paged
// from the category page. The selection is the user's (pill, previous and
// next keys in TV mode, a fling); data changes never reset it, the first
// category shows while it matches none. Channel rows are maps {title,
// imageUrl, accessibleLabel}.
//
// Thread affinity: the UI thread.
class CatchupChannelsModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the view that shows the browser")
  Q_PROPERTY(Status status READ status NOTIFY changed)
  Q_PROPERTY(QStringList categoryNames READ categoryNames NOTIFY changed)
  Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
  Q_PROPERTY(QString selectedName READ selectedName NOTIFY changed)
  Q_PROPERTY(Status feedStatus READ feedStatus NOTIFY feedChanged)
  Q_PROPERTY(QVariantList channels READ channels NOTIFY feedChanged)
  Q_PROPERTY(bool hasMore READ hasMore NOTIFY feedChanged)
  Q_PROPERTY(bool tv READ tv CONSTANT)

 public:
  enum class Status { loading, failed, empty, ready };
  Q_ENUM(Status)

  explicit CatchupChannelsModel(CatchupChannelsServices services, QObject* parent = nullptr);
  ~CatchupChannelsModel() override;

  Status status() const { return status_; }
  QStringList categoryNames() const;
  int selectedIndex() const;
  QString selectedName() const;
  Status feedStatus() const { return feedStatus_; }
  QVariantList channels() const;
  bool hasMore() const { return hasMore_; }
  bool tv() const { return services_.tv; }
  const std::vector<Channel>& shownChannels() const { return shown_; }

  Q_INVOKABLE void selectCategory(int index);
  // The previous or next category key (TV mode): moves when there is a
  // neighbour; true when the key is taken (always in TV mode).
  Q_INVOKABLE bool navigateKey(bool forward);
  // A key-down reaching the page: the previous or next key of the text
  // direction in TV mode (`navigateKey`); false for other keys.
  Q_INVOKABLE bool categoryKey(int qtKey, bool rightToLeft);
  // A horizontal release at `velocity` px/s: from 300 px/s on, a fling to
  // the left shows the next category, to the right the previous one.
  Q_INVOKABLE void fling(double velocity);
  Q_INVOKABLE void retry();
  Q_INVOKABLE void retryFeed();
  Q_INVOKABLE void refresh();
  // A scroll end: loads the next page when fewer than 300 px remain.
  Q_INVOKABLE void scrollEnded(double maxExtent, double position);
  Q_INVOKABLE void openChannel(int index);

 signals:
  void changed();
  void feedChanged();

 private:
  void readCategories();
  void followFeed();
  std::optional<std::string> effectiveId() const;
  void moveTo(int index);

  CatchupChannelsServices services_;
  Status status_ = Status::loading;
  std::vector<CategoryWithChannels> offered_;
  std::optional<std::string> selectedId_;
  std::optional<std::string> feedId_;
  Status feedStatus_ = Status::loading;
  std::vector<Channel> shown_;
  bool hasMore_ = false;
  state::ProviderSubscription categories_;
  state::ProviderSubscription feed_;
};

}  // namespace ombrix
