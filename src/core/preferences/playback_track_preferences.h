#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <QCoro/QCoroTask>

#include "core/preferences/track_preference.h"

namespace ombrix {

// The device language: the language part of the system locale, with
// withdrawn codes replaced ("iw" → "he", "in" → "id", "ji" → "yi").
std::string deviceLanguageCode();
// The same replacement on a code given.
std::string replaceWithdrawnLanguageCode(std::string code);

// The audio and subtitle choice that applies to a title: the choice saved for
// its scope, else the default built from the profile's setting and the device
// language. Reads the preference store; its failures reach the caller.
// UI thread.
class PlaybackTrackPreferences {
 public:
  using DeviceLanguage = std::function<std::string()>;

  // `deviceLanguage` defaults to `deviceLanguageCode`.
  explicit PlaybackTrackPreferences(DeviceLanguage deviceLanguage = {});

  QCoro::Task<TrackPreference> audio(std::optional<std::string> scope) const;
  QCoro::Task<TrackPreference> subtitles(std::optional<std::string> scope) const;

  // "auto" follows the device language; any other setting is a language
  // ("off" included, which matches no track).
  static TrackPreference audioDefault(std::string_view setting, std::string_view deviceLanguage);
  // "off" gives the disabled preference; "auto" asks for forced subtitles in
  // the device language; a language asks for its non-forced subtitles.
  static TrackPreference subtitleDefault(std::string_view setting, std::string_view deviceLanguage);

 private:
  std::string language() const;

  DeviceLanguage deviceLanguage_;
};

}  // namespace ombrix
