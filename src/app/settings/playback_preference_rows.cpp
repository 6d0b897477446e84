/*
 * Backs the playback settings rows, each of which shows one stored preference picked by its
 * Setting. Both row types follow the same path: load() starts one asynchronous read, readStored()
 * fills value_ and sets loaded_, and edits are refused until then. Later edits are written back by
 * a detached store(). The choice row keeps its value as a string whatever the stored type is, so
 * the list, labels, selection and saving share one form, with conversion only at the storage
 * calls. Set the Setting before load(), since it decides which preference is read.
 */
#include "app/settings/playback_preference_rows.h"

#include <array>
#include <utility>

#include "base/async/async.h"
#include "core/player/player_enums.h"
#include "core/preferences/token_storage.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// The default-language choices after "auto" (and "off"): ISO 639-1 codes
// with their native names.
constexpr std::array<std::pair<const char*, const char*>, 47> kTrackLanguages = {{
    {"ar", "العربية"},      {"bg", "Български"},  {"bn", "বাংলা"},         {"ca", "Català"},
    {"cs", "Čeština"},      {"cy", "Cymraeg"},    {"da", "Dansk"},         {"de", "Deutsch"},
    {"el", "Ελληνικά"},     {"en", "English"},    {"es", "Español"},       {"et", "Eesti"},
    {"eu", "Euskara"},      {"fa", "فارسی"},      {"fi", "Suomi"},         {"fr", "Français"},
    {"he", "עברית"},        {"hi", "हिन्दी"},      {"hr", "Hrvatski"},      {"hu", "Magyar"},
    {"id", "Indonesia"},    {"is", "Íslenska"},   {"it", "Italiano"},      {"ja", "日本語"},
    {"ko", "한국어"},       {"lt", "Lietuvių"},   {"lv", "Latviešu"},      {"ms", "Melayu"},
    {"nb", "Norsk bokmål"}, {"nl", "Nederlands"}, {"nn", "Norsk nynorsk"}, {"pl", "Polski"},
    {"pt", "Português"},    {"ro", "Română"},     {"ru", "Русский"},       {"sk", "Slovenčina"},
    {"sl", "Slovenščina"},  {"sr", "Српски"},     {"sv", "Svenska"},       {"ta", "தமிழ்"},
    {"te", "తెలుగు"},        {"th", "ไทย"},        {"tr", "Türkçe"},        {"uk", "Українська"},
    {"ur", "اردو"},         {"vi", "Tiếng Việt"}, {"zh", "中文"},
}};

// The empty entry stands for automatic quality; it is labelled separately and saved as no value at
// all. The other entries serve as both stored value and label.
constexpr std::array<const char*, 6> kQualityLabels = {"", "4K", "HEVC", "1080p", "720p", "SD"};
// Zero means the popup is off and gets a worded label; the rest are shown with a percent sign.
constexpr std::array<int, 7> kTriggerPercents = {0, 90, 95, 96, 97, 98, 99};

// Maps the four engine rows to their content type and gives nullopt for the others. The default
// branches in readStored() and store() dereference the result unchecked, so a new Setting that is
// not an engine needs its own case there.
std::optional<PlaybackContentType> engineContent(PlaybackChoiceRow::Setting setting) {
  using S = PlaybackChoiceRow::Setting;
  switch (setting) {
    case S::EngineLive:
      return PlaybackContentType::live;
    case S::EngineMovie:
      return PlaybackContentType::movie;
    case S::EngineSeries:
      return PlaybackContentType::series;
    case S::EngineReplay:
      return PlaybackContentType::replay;
    default:
      return std::nullopt;
  }
}

}  // namespace

// ---- switches

PlaybackSwitchRow::PlaybackSwitchRow(QObject* parent) : QObject(parent) {
  // Titles and subtitles are looked up on each read, so a language switch needs only this signal
  // to make bindings fetch them again.
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &PlaybackSwitchRow::changed);
}

PlaybackSwitchRow::~PlaybackSwitchRow() { *alive_ = false; }

void PlaybackSwitchRow::setSetting(Setting setting) {
  if (setting == setting_) return;
  setting_ = setting;
  emit changed();
}

QString PlaybackSwitchRow::title() const {
  const AppLocalizations& l = AppLocalizations::instance();
  return setting_ == Setting::MiniPlayer ? l.miniPlayer() : l.externalUseDetection();
}

QString PlaybackSwitchRow::subtitle() const {
  const AppLocalizations& l = AppLocalizations::instance();
  return setting_ == Setting::MiniPlayer ? l.miniPlayerSubtitle()
                                         : l.externalUseDetectionSubtitle();
}

void PlaybackSwitchRow::load() {
  if (loaded_ || loading_) return;
  // Set before the read starts, so repeated calls while it is running do not launch another.
  loading_ = true;
  detach(readStored(), "settings");
}

QCoro::Task<void> PlaybackSwitchRow::readStored() {
  // The flag is shared with the destructor: if the row is destroyed during the read, the coroutine
  // resumes with its own copy and leaves without touching members.
  std::shared_ptr<bool> alive = alive_;
  bool stored = false;
  if (setting_ == Setting::MiniPlayer) {
    auto reading = TokenStorage::getMiniPlayerEnabled();
    stored = co_await std::move(reading);
  } else {
    auto reading = TokenStorage::getExternalUseDetection();
    stored = co_await std::move(reading);
  }
  if (!*alive) co_return;
  loading_ = false;
  if (!loaded_) value_ = stored;
  loaded_ = true;
  emit changed();
}

void PlaybackSwitchRow::toggle(bool value) {
  // Before loading, value_ is only a default, so a toggle is ignored rather than stored on top of
  // a value that has not been seen.
  if (!loaded_) return;
  // This setting shows its new value at once, ahead of the write. The mini-player takes the other
  // route and changes in store().
  if (setting_ == Setting::ExternalUseDetection) {
    value_ = value;
    emit changed();
  }
  detach(store(value), "settings");
}

QCoro::Task<void> PlaybackSwitchRow::store(bool value) {
  std::shared_ptr<bool> alive = alive_;
  if (setting_ == Setting::MiniPlayer) {
    // The mini-player's value shows once it is stored.
    auto saving = TokenStorage::saveMiniPlayerEnabled(value);
    co_await std::move(saving);
    // Needed in this branch alone: the other one touches no member after its await, so it can
    // finish after the row is gone.
    if (!*alive) co_return;
    value_ = value;
    emit changed();
  } else {
    auto saving = TokenStorage::saveExternalUseDetection(value);
    co_await std::move(saving);
  }
}

// ---- dropdowns

PlaybackChoiceRow::PlaybackChoiceRow(QObject* parent) : QObject(parent) {
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &PlaybackChoiceRow::changed);
}

PlaybackChoiceRow::PlaybackChoiceRow(Setting setting, QObject* parent) : PlaybackChoiceRow(parent) {
  setting_ = setting;
}

PlaybackChoiceRow::~PlaybackChoiceRow() { *alive_ = false; }

// Builds the value list in display order: "auto" is at index 0, and for subtitles "off" takes
// index 1 and moves the languages down by one. That gives 48 entries for audio and 49 for
// subtitles.
std::vector<std::string> PlaybackChoiceRow::languageCodes(bool subtitles) {
  std::vector<std::string> codes{"auto"};
  if (subtitles) codes.emplace_back("off");
  for (const auto& [code, name] : kTrackLanguages) codes.emplace_back(code);
  return codes;
}

void PlaybackChoiceRow::setSetting(Setting setting) {
  if (setting == setting_) return;
  setting_ = setting;
  emit changed();
}

QString PlaybackChoiceRow::title() const {
  const AppLocalizations& l = AppLocalizations::instance();
  switch (setting_) {
    case Setting::DefaultQuality:
      return l.defaultQuality();
    case Setting::NextEpisodeTrigger:
      return l.nextEpisodePopupTiming();
    case Setting::AudioLanguage:
      return l.defaultAudioLanguage();
    case Setting::SubtitleLanguage:
      return l.defaultSubtitleLanguage();
    case Setting::EngineLive:
      return l.liveTV();
    case Setting::EngineMovie:
      return l.movies();
    case Setting::EngineSeries:
      return l.series();
    case Setting::EngineReplay:
      return l.replay();
    case Setting::EngineBackup:
      return l.automaticBackupPlayer();
  }
  return {};
}

QString PlaybackChoiceRow::subtitle() const {
  const AppLocalizations& l = AppLocalizations::instance();
  switch (setting_) {
    case Setting::DefaultQuality:
      return l.defaultQualitySubtitle();
    case Setting::NextEpisodeTrigger:
      return l.nextEpisodePopupTimingSubtitle();
    case Setting::AudioLanguage:
      return l.defaultAudioLanguageDescription();
    case Setting::SubtitleLanguage:
      return l.defaultSubtitleLanguageDescription();
    default:
      return {};
  }
}

// True for the four per-content engine rows; the backup row is not among them, as it has no
// content type.
bool PlaybackChoiceRow::revealOnFocus() const { return engineContent(setting_).has_value(); }

// Rebuilt on every call, and its order is the contract between labels(), currentIndex() and
// choose(): an index means the same entry in all three as long as value_ has not changed in
// between.
std::vector<std::string> PlaybackChoiceRow::values() const {
  std::vector<std::string> out;
  switch (setting_) {
    case Setting::DefaultQuality:
      for (const char* label : kQualityLabels) out.emplace_back(label);
      break;
    case Setting::NextEpisodeTrigger:
      for (int percent : kTriggerPercents) out.push_back(std::to_string(percent));
      break;
    case Setting::AudioLanguage:
    case Setting::SubtitleLanguage: {
      out = languageCodes(setting_ == Setting::SubtitleLanguage);
      // A stored language missing from the table is appended so that it can still be shown as
      // selected. With audio set to "xx", for example, the list grows from 48 to 49 entries and
      // "xx" sits at index 48. An empty value is not added.
      bool known = false;
      for (const std::string& code : out) known = known || code == value_;
      if (!known && !value_.empty()) out.push_back(value_);
      break;
    }
    case Setting::EngineBackup:
      out = {"false", "true"};
      break;
    // Reached by the four engine rows, which share the same two players.
    default:
      out = {"exoPlayer", "mpv"};
      break;
  }
  return out;
}

QString PlaybackChoiceRow::labelFor(const std::string& value) const {
  const AppLocalizations& l = AppLocalizations::instance();
  switch (setting_) {
    case Setting::DefaultQuality:
      return value.empty() ? l.qualityAuto() : QString::fromStdString(value);
    case Setting::NextEpisodeTrigger:
      return value == "0" ? l.nextEpisodePopupDisabled()
                          : QString::fromStdString(value) + QLatin1Char('%');
    case Setting::AudioLanguage:
    case Setting::SubtitleLanguage:
      if (value == "auto") return l.qualityAuto();
      if (value == "off") return l.subtitlesOff();
      // Languages carry their native names, so they are not translated. A code outside the table
      // falls through and is shown as it is.
      for (const auto& [code, name] : kTrackLanguages) {
        if (value == code) return QString::fromUtf8(name);
      }
      return QString::fromStdString(value);
    case Setting::EngineBackup:
      return value == "true" ? QStringLiteral("ExoPlayer → MPV") : l.playbackModeDisabled();
    default:
      return value == "mpv" ? QStringLiteral("MPV") : QStringLiteral("ExoPlayer");
  }
}

QStringList PlaybackChoiceRow::labels() const {
  QStringList out;
  for (const std::string& value : values()) out << labelFor(value);
  return out;
}

// Gives -1 when the value is not in the list. A stored trigger of 92, for instance, matches none
// of the offered percentages.
int PlaybackChoiceRow::currentIndex() const {
  const std::vector<std::string> all = values();
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == value_) return static_cast<int>(i);
  }
  return -1;
}

QString PlaybackChoiceRow::displayText() const {
  // The closed backup row says enabled or disabled, while its open list names the player order
  // through labelFor().
  if (setting_ == Setting::EngineBackup) {
    const AppLocalizations& l = AppLocalizations::instance();
    return value_ == "true" ? l.playbackModeEnabled() : l.playbackModeDisabled();
  }
  // A stored quality outside the list selects nothing.
  if (currentIndex() < 0) return {};
  return labelFor(value_);
}

void PlaybackChoiceRow::load() {
  if (loaded_ || loading_) return;
  loading_ = true;
  detach(readStored(), "settings");
}

QCoro::Task<void> PlaybackChoiceRow::readStored() {
  // Same lifetime rule as in the switch row: the result is gathered in a local and reaches the
  // members only after the flag has been checked.
  std::shared_ptr<bool> alive = alive_;
  std::string stored;
  switch (setting_) {
    case Setting::DefaultQuality: {
      auto reading = TokenStorage::getPreferredQuality();
      // No stored quality becomes the empty string, which matches the first entry of the list, so
      // automatic is selected.
      stored = (co_await std::move(reading)).value_or("");
      break;
    }
    case Setting::NextEpisodeTrigger: {
      auto reading = TokenStorage::getNextEpisodeTriggerPercent();
      stored = std::to_string(co_await std::move(reading));
      break;
    }
    case Setting::AudioLanguage: {
      auto reading = TokenStorage::getDefaultAudioLanguage();
      stored = co_await std::move(reading);
      break;
    }
    case Setting::SubtitleLanguage: {
      auto reading = TokenStorage::getDefaultSubtitleLanguage();
      stored = co_await std::move(reading);
      break;
    }
    case Setting::EngineBackup: {
      auto reading = TokenStorage::getPlaybackFallback();
      stored = (co_await std::move(reading)) ? "true" : "false";
      break;
    }
    default: {
      auto reading = TokenStorage::getPlaybackEngine(*engineContent(setting_));
      // Anything other than mpv is read as "exoPlayer".
      stored = (co_await std::move(reading)) == PlaybackEngine::mpv ? "mpv" : "exoPlayer";
      break;
    }
  }
  if (!*alive) co_return;
  loading_ = false;
  if (!loaded_) value_ = std::move(stored);
  loaded_ = true;
  emit changed();
}

void PlaybackChoiceRow::choose(int index) {
  // The list is taken before value_ changes, because an unlisted language is part of it only while
  // selected. With audio at "xx", index 10 gives "en", and the next values() call no longer
  // contains "xx". The new value shows at once, without waiting for the write.
  const std::vector<std::string> all = values();
  if (!loaded_ || index < 0 || index >= static_cast<int>(all.size())) return;
  value_ = all[static_cast<size_t>(index)];
  emit changed();
  detach(store(value_), "settings");
}

// Reads setting_ only before its awaits and owns its copy of the value, so the write can finish
// after the row is destroyed, and no lifetime flag is needed.
QCoro::Task<void> PlaybackChoiceRow::store(std::string value) {
  switch (setting_) {
    case Setting::DefaultQuality: {
      std::optional<std::string> label;
      // Turns the empty entry back into no value, the reverse of what readStored() does.
      if (!value.empty()) label = value;
      auto saving = TokenStorage::savePreferredQuality(std::move(label));
      co_await std::move(saving);
      break;
    }
    case Setting::NextEpisodeTrigger: {
      // The string comes from values(), so it is one of the listed numbers and parses without
      // error: index 2 gives "95" and saves 95.
      auto saving = TokenStorage::saveNextEpisodeTriggerPercent(std::stoi(value));
      co_await std::move(saving);
      break;
    }
    case Setting::AudioLanguage: {
      auto saving = TokenStorage::saveDefaultAudioLanguage(std::move(value));
      co_await std::move(saving);
      break;
    }
    case Setting::SubtitleLanguage: {
      auto saving = TokenStorage::saveDefaultSubtitleLanguage(std::move(value));
      co_await std::move(saving);
      break;
    }
    case Setting::EngineBackup: {
      auto saving = TokenStorage::savePlaybackFallback(value == "true");
      co_await std::move(saving);
      break;
    }
    default: {
      auto saving = TokenStorage::savePlaybackEngine(
          *engineContent(setting_),
          value == "mpv" ? PlaybackEngine::mpv : PlaybackEngine::exoPlayer);
      co_await std::move(saving);
      break;
    }
  }
}

}  // namespace ombrix
