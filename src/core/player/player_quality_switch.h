#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include "base/async/clock.h"
#include "base/time/date_time.h"
#include "core/player/player_choice_rows.h"
#include "core/player/player_session.h"
#include "models/quality_variant.h"

namespace ombrix {

struct Channel;
class StreamConcurrencyService;

// Manual quality and version switching: the "Change quality" entry of the
// options panel, the picker panel (ordered by quality, source priority and
// name), and the in-place switch to a chosen version: the stream slot moves
// to it, the engine reopens (films at their position, 800 ms after the open)
// and the choice is remembered. A declined or refused slot leaves the copy
// that plays with its slot registered again.
//
// The channel row of a live list hands its channel's versions to
// `showChannelVersionsPicker` and `switchLiveQualityVariant`.
//
// Thread affinity: the UI thread; owned by its PlayerScreenState (a child).
class PlayerQualitySwitch : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Part of a player screen")
  // The picker's rows while it is open (icon "current" marks the version
  // playing, "other" the rest).
  Q_PROPERTY(ombrix::PlayerChoiceRowsModel* rows READ rows CONSTANT)
  Q_PROPERTY(int initialFocusRow READ initialFocusRow NOTIFY pickerChanged)

 public:
  static constexpr Millis kSeekAfterOpen{800};
  static constexpr double kPickerWidth = 360;

  explicit PlayerQualitySwitch(PlayerSession& state);
  ~PlayerQualitySwitch() override;

  // Keeps the versions of the channel shown known (not awaited).
  void loadVariants();
  // The versions of a channel id as known now (none before their read).
  const std::vector<QualityVariant>* knownVariants(const std::string& channelId) const;
  // Whether the options panel offers "Change quality".
  bool hasQualityVariants() const;
  bool hasLiveQualityVariants() const;

  QCoro::Task<void> showQualityPicker();
  QCoro::Task<void> showLiveQualityPicker();
  // The picker panel over `variants`; answers the version chosen, none when
  // closed otherwise (at once with fewer than two versions).
  QCoro::Task<std::optional<QualityVariant>> showPlayerQualityPicker(
      std::string currentChannelId, std::vector<QualityVariant> variants,
      std::map<std::string, int64_t> sourcePriorityOrder = {}, std::function<void()> onBack = {});
  // The same picker for the channel row's versions of a channel, its
  // sources in `priorityOrder` (the most preferred first).
  QCoro::Task<std::optional<QualityVariant>> showChannelVersionsPicker(
      std::vector<QualityVariant> variants, const std::vector<std::string>& priorityOrder);
  // Closes the picker with the version of a row.
  Q_INVOKABLE void choose(int row);

  QCoro::Task<void> switchQualityVariant(QualityVariant variant);
  QCoro::Task<void> switchToStremioVariant(QualityVariant variant);
  QCoro::Task<void> switchLiveQualityVariant(QualityVariant variant);
  QCoro::Task<void> switchStremioLiveVariant(QualityVariant variant);
  QCoro::Task<void> persistInPlayerQualitySwitch(QualityVariant variant);

  // Quality rank (`pickerQualityRank`), then source priority (missing last), then
  // name.
  static std::vector<QualityVariant> sortForPicker(
      std::vector<QualityVariant> variants, const std::map<std::string, int64_t>& priorityOrder);

  PlayerChoiceRowsModel* rows() const { return rows_; }
  int initialFocusRow() const { return initialFocusRow_; }
  const std::vector<QualityVariant>& pickerVariants() const { return pickerVariants_; }

 signals:
  void pickerChanged();

 private:
  QCoro::Task<void> loadVariantsOf(std::string channelId);
  QCoro::Task<void> showQualityPickerInner();
  QCoro::Task<void> switchQualityVariantNow(QualityVariant variant);
  // The stream slot moves to `variant`, its other copies as alternatives;
  // false when the switch stops there (declined, refused, or the content
  // changed meanwhile), the playing copy then registered again.
  QCoro::Task<bool> moveSlotToVariant(const QualityVariant& variant,
                                      const std::vector<QualityVariant>& variants,
                                      const std::string& playing, const std::string& playingSource,
                                      uint64_t generation);
  // A subscription in use outside the application asks first; false when
  // the user declines.
  QCoro::Task<bool> confirmExternalUse(const QualityVariant& variant,
                                       StreamConcurrencyService& slotService,
                                       const std::string& playing, const std::string& playingSource,
                                       const std::optional<std::string>& profileId,
                                       const std::string& deviceName);
  QCoro::Task<bool> moveLiveSlotToVariant(const QualityVariant& variant, const Channel& reference,
                                          const std::string& playing);
  QCoro::Task<std::map<std::string, int64_t>> readPriorityOrder();
  // Registers the copy that plays again, past the external-use check.
  void reRegisterPlaying(std::string channelId, std::string sourceId,
                         std::optional<std::string> profileId, std::string deviceName);
  QCoro::Task<void> seekAfterOpen(uint64_t contentGeneration, Duration position);

  PlayerSession& s_;
  PlayerChoiceRowsModel* rows_;  // child
  std::vector<QualityVariant> pickerVariants_;
  int initialFocusRow_ = 0;
  std::optional<QualityVariant> chosen_;
  std::map<std::string, std::vector<QualityVariant>> known_;
  std::map<std::string, bool> loading_;
};

}  // namespace ombrix
