#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>

namespace ombrix {

// A playback switch kept only on the device: external-use detection (per
// profile) or the mini-player. Nothing is drawn until the stored value has
// been read; a change is shown and stored.
//
// Thread affinity: the UI thread.
class PlaybackSwitchRow : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(
      ombrix::PlaybackSwitchRow::Setting setting READ setting WRITE setSetting NOTIFY changed)
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  Q_PROPERTY(bool value READ value NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)

 public:
  enum class Setting { ExternalUseDetection, MiniPlayer };
  Q_ENUM(Setting)

  explicit PlaybackSwitchRow(QObject* parent = nullptr);
  ~PlaybackSwitchRow() override;

  Setting setting() const { return setting_; }
  void setSetting(Setting setting);
  bool loaded() const { return loaded_; }
  bool value() const { return value_; }
  QString title() const;
  QString subtitle() const;

  // Reads the stored value (once; QML starts it on completion).
  Q_INVOKABLE void load();
  Q_INVOKABLE void toggle(bool value);

  void classBegin() override {}
  void componentComplete() override { load(); }

 signals:
  void changed();

 private:
  QCoro::Task<void> readStored();
  QCoro::Task<void> store(bool value);

  Setting setting_ = Setting::ExternalUseDetection;
  bool loaded_ = false;
  bool loading_ = false;
  bool value_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A playback dropdown kept only on the device: the default quality, the
// next-episode trigger, the default audio or subtitle language, the built-in
// engine of one content type, or the engine backup. Nothing is drawn until
// the stored value has been read; a choice is shown at once and stored
// ("Auto" quality removes "preferred_quality"). A stored language outside
// the list is offered as one more choice under its own code.
//
// Thread affinity: the UI thread.
class PlaybackChoiceRow : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(
      ombrix::PlaybackChoiceRow::Setting setting READ setting WRITE setSetting NOTIFY changed)
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  Q_PROPERTY(QStringList labels READ labels NOTIFY changed)
  Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
  Q_PROPERTY(QString displayText READ displayText NOTIFY changed)
  Q_PROPERTY(bool revealOnFocus READ revealOnFocus NOTIFY changed)
  Q_PROPERTY(bool builtInEnginesShown READ builtInEnginesShown CONSTANT)

 public:
  enum class Setting {
    DefaultQuality,
    NextEpisodeTrigger,
    AudioLanguage,
    SubtitleLanguage,
    EngineLive,
    EngineMovie,
    EngineSeries,
    EngineReplay,
    EngineBackup
  };
  Q_ENUM(Setting)

  explicit PlaybackChoiceRow(QObject* parent = nullptr);
  explicit PlaybackChoiceRow(Setting setting, QObject* parent = nullptr);
  ~PlaybackChoiceRow() override;

  // Whether this platform has the built-in engines, whose rows are shown
  // only then: never on this desktop.
  bool builtInEnginesShown() const { return false; }

  // The default-language codes in menu order ("auto", "off" for subtitles,
  // then the languages) and their labels.
  static std::vector<std::string> languageCodes(bool subtitles);

  Setting setting() const { return setting_; }
  void setSetting(Setting setting);
  bool loaded() const { return loaded_; }
  QString title() const;
  QString subtitle() const;
  QStringList labels() const;
  int currentIndex() const;
  QString displayText() const;
  bool revealOnFocus() const;
  // The stored text of the choice ("" for "Auto" quality, "95", "pt-BR",
  // "mpv", "true").
  const std::string& value() const { return value_; }
  std::vector<std::string> values() const;

  Q_INVOKABLE void load();
  Q_INVOKABLE void choose(int index);

  void classBegin() override {}
  void componentComplete() override { load(); }

 signals:
  void changed();

 private:
  QCoro::Task<void> readStored();
  QCoro::Task<void> store(std::string value);
  QString labelFor(const std::string& value) const;

  Setting setting_ = Setting::DefaultQuality;
  bool loaded_ = false;
  bool loading_ = false;
  std::string value_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
