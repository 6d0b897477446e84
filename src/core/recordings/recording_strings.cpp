/*
 * Turns status, reason and error codes, margins and time spans into French or English text. One
 * flag, set at construction, decides the language of both texts and dates. Reasons and failures
 * reuse the status rows and the setup, conflict and time hints, so rewording one of those also
 * changes what they return.
 */
#include "core/recordings/recording_strings.h"

#include <array>
#include <cstdlib>

#include "core/recordings/recorder_channel.h"
#include "runtime/l10n/date_skeleton_format.h"
#include "runtime/l10n/message_catalogue.h"

namespace ombrix {

namespace {

struct Text {
  const char* english;
  const char* french;
};

struct StatusText {
  std::string_view code;
  Text text;
};

// The declared size must equal the number of rows: a larger one would add rows with an empty code
// and null texts, and status("") would then build a string from null.
constexpr std::array<StatusText, 12> kStatuses{{
    {"scheduled", {"Scheduled", "Programmé"}},
    {"blocked", {"Setup required", "Configuration requise"}},
    {"recording", {"Recording", "En cours"}},
    {"waiting", {"Waiting to start", "Démarrage en attente"}},
    {"completed", {"Completed", "Terminé"}},
    {"incomplete", {"Incomplete", "Incomplet"}},
    {"missed", {"Missed", "Manqué"}},
    {"cancelled", {"Cancelled", "Annulé"}},
    {"conflict", {"Conflict", "En conflit"}},
    {"stopped", {"Stopped manually", "Arrêté manuellement"}},
    {"paused", {"Paused", "En pause"}},
    {"review", {"Needs review", "À vérifier"}},
}};

// Compares calendar fields as they stand, so both values must be in the same zone;
// recordingTimeRange converts to local time first.
bool sameDay(const DateTime& a, const DateTime& b) {
  return a.year() == b.year() && a.month() == b.month() && a.day() == b.day();
}

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

RecordingStrings RecordingStrings::of(std::string_view localeName) {
  // Without a separator `cut` is npos and substr keeps the whole name; "fr-CA" is cut at 2. The
  // comparison is case-sensitive, so "FR" gives English, as does an empty name.
  const size_t cut = localeName.find_first_of("_-");
  return RecordingStrings(localeName.substr(0, cut) == "fr");
}

std::string RecordingStrings::status(std::string_view code) const {
  for (const auto& row : kStatuses) {
    if (row.code == code) return pick(row.text.english, row.text.french);
  }
  return waitingEpg();
}

std::string RecordingStrings::reason(std::string_view code) const {
  auto is = [code](std::initializer_list<std::string_view> codes) {
    for (auto c : codes) {
      if (c == code) return true;
    }
    return false;
  };
  if (is({"late_start"})) return pick("Start missed", "Début manqué");
  if (is({"network", "network_unavailable", "network_interrupted", "connection_lost",
          "stream_ended"})) {
    return pick("Connection interrupted", "Connexion interrompue");
  }
  if (is({"network_not_allowed"})) {
    return pick("Waiting for an allowed network", "En attente d’un réseau autorisé");
  }
  if (is({"storage", "storage_full"})) return pick("Not enough storage", "Espace insuffisant");
  if (is({"timeout", "data_sync_timeout", "android_time_limit"})) {
    return pick("Android time limit reached", "Limite Android atteinte");
  }
  if (is({"capacity", "source_busy"})) return pick("Source already in use", "Source déjà utilisée");
  if (is({"permission", "exact_alarm_permission"})) return setupHint();
  // Reads the status table, so a manual stop has the same wording as a status and as a reason.
  if (is({"manual", "stopped_by_user"})) return status("stopped");
  if (is({"cancelled_by_user"})) return status("cancelled");
  if (is({"replaced"})) {
    return pick("Replaced by another recording", "Remplacé par un autre enregistrement");
  }
  if (is({"overlap"})) return conflictHint();
  if (is({"unsupported_stream"})) {
    return pick("This stream format cannot be recorded.",
                "Ce format de flux ne peut pas être enregistré.");
  }
  if (is({"no_data"})) return pick("No video received", "Aucune vidéo reçue");
  // Has to come before the generic text, or an empty reason would read as an interruption.
  if (code.empty()) return {};
  return pick("Recording interrupted", "Enregistrement interrompu");
}

std::string RecordingStrings::failure(const std::exception& failed) const {
  if (const auto* recorder = dynamic_cast<const RecorderError*>(&failed)) {
    return failureText(recorder->code());
  }
  return failureText(failed.what());
}

// Searches for codes inside the text, so one with words around it is still recognised. The first
// hit wins: a text holding both "stream_unavailable" and "permission" gives the source message.
std::string RecordingStrings::failureText(std::string_view text) const {
  if (contains(text, "source_share_restricted")) {
    return pick("This shared source cannot be recorded.",
                "Cette source partagée ne peut pas être enregistrée.");
  }
  if (contains(text, "source_unavailable") || contains(text, "stream_unavailable")) {
    return pick("This source is unavailable. Check its settings.",
                "Cette source est indisponible. Vérifie sa configuration.");
  }
  // Both spellings are needed, since "invalid_recording_interval" does not contain
  // "invalid_interval".
  if (contains(text, "invalid_recording_interval") || contains(text, "invalid_interval")) {
    return invalidTime();
  }
  if (contains(text, "recording_active")) {
    return pick("Stop the current recording before replacing it.",
                "Arrête l’enregistrement en cours avant de le remplacer.");
  }
  if (contains(text, "permission") || contains(text, "alarm")) return setupHint();
  return error();
}

std::string RecordingStrings::offset(int64_t minutes) const {
  if (minutes == 0) return onTime();
  // The sign moves into the word: in English, -5 gives "5 min before" and 5 gives "5 min after".
  const long long magnitude = std::llabs(static_cast<long long>(minutes));
  return std::to_string(magnitude) + " min " + (minutes < 0 ? before() : after());
}

MessageCatalogue RecordingStrings::dateCatalogue() const {
  return MessageCatalogue::lookup(AppLocale{french_ ? "fr" : "en", ""});
}

std::string recordingTimeRange(const RecordingStrings& strings, const DateTime& start,
                               const DateTime& end, const std::optional<DateTime>& dateContext,
                               bool use24HourFormat) {
  const MessageCatalogue catalogue = strings.dateCatalogue();
  const DateTime from = start.toLocal();
  const DateTime to = end.toLocal();
  const char* timeSkeleton = use24HourFormat ? "Hm" : "hm";
  auto date = [&catalogue](const DateTime& at) {
    return formatDateSkeleton(catalogue, at, "yMd").toStdString() + " · ";
  };
  auto time = [&](const DateTime& at) {
    return formatDateSkeleton(catalogue, at, timeSkeleton).toStdString();
  };
  std::string startPart;
  std::string endPart;
  // Days are compared in local time, so a span over midnight UTC can still be one day. From 20:00
  // to 21:00 the date shows unless `dateContext` is that day; from 23:30 to 00:00 the end falls on
  // the next day and both dates show, whatever `dateContext` is.
  if (sameDay(from, to)) {
    if (!dateContext || !sameDay(dateContext->toLocal(), from)) startPart = date(from);
  } else {
    startPart = date(from);
    endPart = date(to);
  }
  return startPart + time(from) + " → " + endPart + time(to);
}

}  // namespace ombrix
