#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include "app/kit/content_model.h"
#include "runtime/state/container.h"
#include "runtime/state/value_stream.h"

namespace ombrix {

class LocalAppMetaRepository;

struct LiveSettingsServices {
  state::ProviderContainer* container = nullptr;
  std::function<void(const std::string&)> push;
};

// The live settings page ("/settings/live"): the layout choice, the
// category, name-cleaning and channel rows, the guide set-up link, the
// merge and separate switches, the server-side automatic quality switch,
// the live stream format (only with an active Xtream source; formats the
// sources are found to offer join the dropdown as they are detected) and
// the live buffer (its own row model).
//
// Thread affinity: the UI thread. Must not outlive its container.
class LiveSettingsModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool tv READ tv WRITE setTv NOTIFY changed)
  Q_PROPERTY(QStringList displayModeLabels READ displayModeLabels NOTIFY changed)
  Q_PROPERTY(int displayModeIndex READ displayModeIndex NOTIFY changed)
  Q_PROPERTY(bool mergeValue READ mergeValue NOTIFY changed)
  Q_PROPERTY(bool mergeEnabled READ mergeEnabled NOTIFY changed)
  Q_PROPERTY(bool separateValue READ separateValue NOTIFY changed)
  Q_PROPERTY(bool separateEnabled READ separateEnabled NOTIFY changed)
  Q_PROPERTY(bool autoQualityLoaded READ autoQualityLoaded NOTIFY changed)
  Q_PROPERTY(bool autoQualityValue READ autoQualityValue NOTIFY changed)
  Q_PROPERTY(bool streamFormatVisible READ streamFormatVisible NOTIFY changed)
  Q_PROPERTY(bool streamFormatEnabled READ streamFormatEnabled NOTIFY changed)
  Q_PROPERTY(QStringList streamFormatLabels READ streamFormatLabels NOTIFY changed)
  Q_PROPERTY(int streamFormatIndex READ streamFormatIndex NOTIFY changed)

 public:
  static constexpr const char* kChannelsLocation = "/settings/live/channels";
  static constexpr const char* kGuideSetupLocation =
      "/settings/sources?setting=source-epg&sourceAction=edit-epg";

  explicit LiveSettingsModel(QObject* parent = nullptr);
  LiveSettingsModel(LiveSettingsServices services, bool tv, QObject* parent = nullptr);
  ~LiveSettingsModel() override;

  // The pieces of a name-cleaning field: split on ",", trimmed, empty
  // pieces dropped.
  static std::vector<std::string> parseNameCleaningField(const QString& text);

  bool tv() const { return tv_; }
  void setTv(bool tv);
  QStringList displayModeLabels() const;
  int displayModeIndex() const;
  bool mergeValue() const;
  bool mergeEnabled() const;
  bool separateValue() const;
  bool separateEnabled() const;
  bool autoQualityLoaded() const { return autoQualityLoaded_; }
  bool autoQualityValue() const { return autoQualityValue_; }
  bool streamFormatVisible() const;
  bool streamFormatEnabled() const { return storedFormat_.has_value(); }
  // "auto", then "m3u8" and "ts" when offered.
  std::vector<std::string> streamFormatKeys() const;
  QStringList streamFormatLabels() const;
  int streamFormatIndex() const;

  Q_INVOKABLE void chooseDisplayMode(int index);
  Q_INVOKABLE void setMerge(bool value);
  Q_INVOKABLE void setSeparate(bool value);
  Q_INVOKABLE void setAutoQuality(bool value);
  Q_INVOKABLE void chooseStreamFormat(int index);
  Q_INVOKABLE void openChannels();
  Q_INVOKABLE void openGuideSetup();
  Q_INVOKABLE void openCategoryManagement();
  // Reads the rules, then asks for the dialog (`nameCleaningReady`).
  Q_INVOKABLE void openNameCleaning();
  Q_INVOKABLE void saveNameCleaning(const QString& prefixes, const QString& suffixes);

  void start();
  void componentComplete() override;

 signals:
  void changed();
  // The manage-categories sheet for "live" is asked for.
  void categoryManagementRequested();
  // The name-cleaning dialog, filled with the current rules.
  void nameCleaningReady(const QString& prefixes, const QString& suffixes);
  // A background step finished (tests wait on it).
  void settled();

 private:
  QCoro::Task<void> loadAutoQuality();
  QCoro::Task<void> toggleAutoQuality(bool value);
  QCoro::Task<void> readStoredFormat();
  QCoro::Task<void> refreshMissingFormats(std::vector<std::string> ids, int generation);
  QCoro::Task<void> readNameCleaning();
  QCoro::Task<void> storeNameCleaning(std::vector<std::string> prefixes,
                                      std::vector<std::string> suffixes);
  void onSources();
  std::vector<std::string> activeXtreamIds() const;

  LiveSettingsServices services_;
  bool tv_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::vector<state::ProviderSubscription> subscriptions_;

  bool autoQualityLoaded_ = false;
  bool autoQualityValue_ = false;
  std::optional<std::string> profileId_;
  std::optional<std::string> storedFormat_;
  std::vector<std::string> offeredFormats_;
  std::vector<std::string> watchedSources_;
  int formatGeneration_ = 0;
  // Outlives the subscription to its rows.
  std::shared_ptr<LocalAppMetaRepository> appMeta_;
  state::StreamSubscription formatSubscription_;
};

}  // namespace ombrix
