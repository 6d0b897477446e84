#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "app/kit/content_model.h"
#include "base/async/clock.h"
#include "base/time/date_time.h"
#include "core/sources/source.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppContext;
class AppLocalizations;

// Whether the provider account behind a source may get an expiry card: not
// read-only, and an Xtream source or a playlist whose address is an Xtream
// export link.
bool qualifiesForExpirationBanner(const Source& source);

// How long the account has left as the card says it, or none when the
// expiry lies more than 30 days after `now` (exactly 30 days is shown):
// whole days rounded up ("30 days left", "1 day left"), "Less than a day
// left", or "Expired" at or past the expiry.
std::optional<QString> expirationRemainingText(const AppLocalizations& l10n, DateTime expiry,
                                               DateTime now);

// The expiry banner at the top of the home screen: one card per source of
// the current profile whose provider account expires within 30 days or has
// expired, until the user closes it (for good on this device). Asks each
// qualifying source's panel once per run; redraws every 60 seconds on the
// container's clock so that the text follows the time.
//
// QML sets `content`; tests build it on a container. Thread affinity: the
// UI thread.
class SourceExpirationBannerModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  // Cards {sourceId, name, remaining}, in the sources' order.
  Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
  Q_PROPERTY(QString glyph READ glyph CONSTANT)

 public:
  static constexpr Millis kRedrawInterval{60'000};

  explicit SourceExpirationBannerModel(QObject* parent = nullptr);
  explicit SourceExpirationBannerModel(state::ProviderContainer* container,
                                       QObject* parent = nullptr);
  ~SourceExpirationBannerModel() override;

  QVariantList cards() const;
  QString glyph() const;

  // Closes the card of the source.
  Q_INVOKABLE void close(const QString& sourceId);

  // Starts watching (tests; QML starts it when the component is complete).
  void start();
  void componentComplete() override;

 signals:
  void changed();

 private:
  void watchSources();

  state::ProviderContainer* container_ = nullptr;
  bool started_ = false;
  std::vector<state::ProviderSubscription> subscriptions_;
  std::map<std::string, std::vector<state::ProviderSubscription>> perSource_;
  std::unique_ptr<ClockTimer> redraw_;
};

}  // namespace ombrix
