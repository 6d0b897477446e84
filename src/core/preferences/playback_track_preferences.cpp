#include "core/preferences/playback_track_preferences.h"

#include <QLocale>

#include "core/preferences/token_storage.h"

namespace ombrix {

std::string replaceWithdrawnLanguageCode(std::string code) {
  if (code == "iw") return "he";
  if (code == "in") return "id";
  if (code == "ji") return "yi";
  if (code == "jw") return "jv";
  if (code == "mo") return "ro";
  return code;
}

std::string deviceLanguageCode() {
  std::string name = QLocale::system().name().toStdString();  // "fr_FR", "C"
  if (auto cut = name.find_first_of("_-"); cut != std::string::npos) name.resize(cut);
  return replaceWithdrawnLanguageCode(std::move(name));
}

PlaybackTrackPreferences::PlaybackTrackPreferences(DeviceLanguage deviceLanguage)
    : deviceLanguage_(std::move(deviceLanguage)) {}

std::string PlaybackTrackPreferences::language() const {
  return deviceLanguage_ ? deviceLanguage_() : deviceLanguageCode();
}

QCoro::Task<TrackPreference> PlaybackTrackPreferences::audio(
    std::optional<std::string> scope) const {
  if (scope && !scope->empty()) {
    auto reading = TokenStorage::getAudioPreference(*scope);
    if (auto saved = co_await std::move(reading)) co_return *saved;
  }
  auto readingSetting = TokenStorage::getDefaultAudioLanguage();
  const std::string setting = co_await std::move(readingSetting);
  co_return audioDefault(setting, language());
}

QCoro::Task<TrackPreference> PlaybackTrackPreferences::subtitles(
    std::optional<std::string> scope) const {
  if (scope && !scope->empty()) {
    auto reading = TokenStorage::getSubtitlePreference(*scope);
    if (auto saved = co_await std::move(reading)) co_return *saved;
  }
  auto readingSetting = TokenStorage::getDefaultSubtitleLanguage();
  const std::string setting = co_await std::move(readingSetting);
  co_return subtitleDefault(setting, language());
}

TrackPreference PlaybackTrackPreferences::audioDefault(std::string_view setting,
                                                       std::string_view deviceLanguage) {
  TrackPreference p;
  p.language = normalizeLanguage(setting == "auto" ? deviceLanguage : setting);
  return p;
}

TrackPreference PlaybackTrackPreferences::subtitleDefault(std::string_view setting,
                                                          std::string_view deviceLanguage) {
  if (setting == "off") return TrackPreference::disabledPreference();
  TrackPreference p;
  const bool automatic = setting == "auto";
  p.language = normalizeLanguage(automatic ? deviceLanguage : setting);
  p.forced = automatic;
  return p;
}

}  // namespace ombrix
