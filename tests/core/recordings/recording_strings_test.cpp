/*
 * Checks the recording texts in English and French and the time range built from them. A locale
 * picks the language once, and status, reason and failure codes are then looked up in that
 * language. Codes without a text of their own fall back to a general one, so several expectations
 * pin the fallback and not a special wording.
 */
#include <gtest/gtest.h>

#include "base/errors/argument_error.h"
#include "base/errors/errors.h"
#include "core/recordings/recorder_channel.h"
#include "core/recordings/recording_strings.h"
#include "runtime/l10n/app_locale.h"
#include "runtime/l10n/message_catalogue.h"

namespace ombrix {
namespace {

TEST(RecordingTexts, PickFrenchForEveryFrenchLocaleOnly) {
  for (const char* locale : {"fr", "fr_CA", "fr-CA"})
    EXPECT_TRUE(RecordingStrings::of(locale).french());
  // Every locale here that is not French gets the English texts, the empty one included.
  for (const char* locale : {"en", "de", "pt_BR", ""}) {
    EXPECT_FALSE(RecordingStrings::of(locale).french()) << locale;
  }
  EXPECT_EQ(RecordingStrings::of("fr_CA").record(), "Enregistrer");
  EXPECT_EQ(RecordingStrings(false).interruptions(), RecordingStrings(true).interruptions());
}

TEST(RecordingTexts, StatusReasonOffsetAndFailureTexts) {
  const RecordingStrings en(false);
  const RecordingStrings fr(true);
  EXPECT_EQ(en.status("stopped"), "Stopped manually");
  EXPECT_EQ(fr.status("stopped"), "Arrêté manuellement");
  EXPECT_EQ(en.status("waitingEpg"), "Waiting for the TV guide");
  // "active" shares the text of "waitingEpg".
  EXPECT_EQ(en.status("active"), "Waiting for the TV guide");

  // Several codes share one text, and two reuse the hints shown elsewhere, so those are compared
  // with the getters and not with copied wording. An empty code gives no text at all.
  const std::vector<std::pair<std::string, std::string>> reasons = {
      {"network_not_allowed", "Waiting for an allowed network"},
      {"stream_ended", "Connection interrupted"},
      {"stopped_by_user", "Stopped manually"},
      {"cancelled_by_user", "Cancelled"},
      {"overlap", en.conflictHint()},
      {"exact_alarm_permission", en.setupHint()},
      {"", ""},
      {"LATE_START", "Recording interrupted"},
  };
  for (const auto& [code, text] : reasons) EXPECT_EQ(en.reason(code), text) << code;

  // The sign of the offset chooses the wording and the number is shown without it: -15 reads "15
  // min before". Zero has a sentence of its own.
  EXPECT_EQ(en.offset(3), "3 min after");
  EXPECT_EQ(en.offset(-15), "15 min before");
  EXPECT_EQ(en.offset(0), "At the scheduled time");
  EXPECT_EQ(fr.offset(-2), "2 min avant");

  // The code picks the text across three error types; "busy", the recorder's second argument, does
  // not appear in it. "profile_mismatch" gets the general sentence.
  EXPECT_EQ(en.failure(ArgumentError("end", "invalid_recording_interval")),
            "The end must be after the start and in the future.");
  EXPECT_EQ(en.failure(StateError("profile_mismatch")), "Could not finish this action. Try again.");
  EXPECT_EQ(en.failure(RecorderError("recording_active", "busy")),
            "Stop the current recording before replacing it.");
  EXPECT_EQ(en.failure(RecorderError("exact_alarm_denied")), en.setupHint());
  EXPECT_EQ(fr.failure(StateError("source_share_restricted")),
            "Cette source partagée ne peut pas être enregistrée.");
}

// Dates and times in the texts' own language: the English form with English
// texts, the French one with French texts.
TEST(RecordingTexts, TimeRangeShowsDatesOnlyWhereNeeded) {
  const RecordingStrings english(false);
  const DateTime evening = DateTime::local(2026, 3, 2, 20, 0);
  const DateTime later = DateTime::local(2026, 3, 2, 21, 0);
  EXPECT_EQ(recordingTimeRange(english, evening, later, DateTime::local(2026, 3, 2, 9, 0)),
            "20:00 → 21:00");
  // Without a reference time the date is shown, but once, as both ends fall on the same day.
  const std::string once = recordingTimeRange(english, evening, later);
  EXPECT_EQ(once, "3/2/2026 · 20:00 → 21:00");
  // Crossing midnight shows both dates, although the reference time is on the day the range
  // starts.
  const std::string across = recordingTimeRange(english, DateTime::local(2026, 3, 2, 23, 30),
                                                DateTime::local(2026, 3, 3, 0, 30), evening);
  EXPECT_EQ(across, "3/2/2026 · 23:30 → 3/3/2026 · 00:30");
  EXPECT_EQ(recordingTimeRange(RecordingStrings(true), evening, later),
            "02/03/2026 · 20:00 → 21:00");
}

}  // namespace
}  // namespace ombrix
