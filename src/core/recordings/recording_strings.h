#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "base/time/date_time.h"

namespace ombrix {

class MessageCatalogue;

// The texts of the recording views in their own two languages: French for
// every "fr" locale, English for any other. Status, reason and error texts
// come from the recorder's codes; unknown codes get a generic text.
class RecordingStrings {
 public:
  explicit RecordingStrings(bool french) : french_(french) {}
  // From a locale name ("fr", "fr_CA", "fr-CA", "en_US"…).
  static RecordingStrings of(std::string_view localeName);
  bool french() const { return french_; }
  // The catalogue whose date and time forms go with these texts.
  MessageCatalogue dateCatalogue() const;

  std::string recordings() const { return pick("Recordings", "Enregistrements"); }
  std::string planned() const { return pick("Scheduled", "Programmés"); }
  std::string videos() const { return pick("Videos", "Vidéos"); }
  std::string settings() const { return pick("Settings", "Paramètres"); }
  std::string retry() const { return pick("Retry", "Réessayer"); }
  std::string error() const {
    return pick("Could not finish this action. Try again.",
                "Impossible de terminer cette action. Réessaie.");
  }
  std::string noPlanned() const {
    return pick("No scheduled recordings", "Aucun enregistrement prévu");
  }
  std::string noVideos() const { return pick("No recorded videos", "Aucune vidéo enregistrée"); }
  std::string emptyHint() const {
    return pick("Choose a programme in the TV guide to record it.",
                "Choisis un programme dans le guide TV pour l’enregistrer.");
  }
  std::string occurrences() const { return pick("Occurrences", "Diffusions"); }
  std::string rules() const { return pick("Followed programmes", "Émissions suivies"); }
  std::string finishSetup() const { return pick("Finish setup", "Terminer la configuration"); }
  std::string setupHint() const {
    return pick("Allow exact alarms to start scheduled recordings.",
                "Autorise les alarmes précises pour démarrer les enregistrements programmés.");
  }
  std::string record() const { return pick("Record", "Enregistrer"); }
  std::string recurring() const {
    return pick("Record every airing", "Enregistrer toutes les diffusions");
  }
  std::string recurringHint() const {
    return pick("On this channel, including repeats.", "Sur cette chaîne, rediffusions comprises.");
  }
  std::string remainingOnly() const {
    return pick("Only the rest of this programme will be recorded.",
                "Seule la suite du programme sera enregistrée.");
  }
  std::string scheduled() const { return pick("Recording scheduled", "Enregistrement programmé"); }
  std::string start() const { return pick("Start", "Début"); }
  std::string end() const { return pick("End", "Fin"); }
  std::string before() const { return pick("before", "avant"); }
  std::string after() const { return pick("after", "après"); }
  std::string onTime() const { return pick("At the scheduled time", "À l’heure prévue"); }
  std::string save() const { return pick("Save", "Enregistrer"); }
  std::string cancel() const { return pick("Cancel", "Annuler"); }
  std::string deleteAction() const { return pick("Delete", "Supprimer"); }
  std::string edit() const { return pick("Edit", "Modifier"); }
  std::string stop() const { return pick("Stop", "Arrêter"); }
  std::string play() const { return pick("Play", "Lire"); }
  std::string pause() const { return pick("Pause", "Suspendre"); }
  std::string resume() const { return pick("Resume", "Réactiver"); }
  std::string replace() const {
    return pick("Replace this recording", "Remplacer cet enregistrement");
  }
  std::string replaceMany() const {
    return pick("Replace these recordings", "Remplacer ces enregistrements");
  }
  std::string keep() const {
    return pick("Keep the existing recording", "Garder celui déjà prévu");
  }
  std::string conflict() const {
    return pick("Recordings overlap", "Deux enregistrements se chevauchent");
  }
  std::string conflictHint() const {
    return pick(
        "This device can record one programme at a time, across all profiles.",
        "Cet appareil ne peut enregistrer qu’un programme à la fois, tous profils confondus.");
  }
  std::string profile() const { return pick("Profile", "Profil"); }
  std::string anotherProfile() const { return pick("Another profile", "Autre profil"); }
  std::string invalidTime() const {
    return pick("The end must be after the start and in the future.",
                "La fin doit être après le début et dans le futur.");
  }
  std::string waitingEpg() const { return pick("Waiting for the TV guide", "En attente de l’EPG"); }
  std::string interruptions() const { return pick("Interruptions", "Interruptions"); }
  std::string deleteVideo() const {
    return pick("Delete this video from this device?", "Supprimer cette vidéo de l’appareil ?");
  }
  std::string cancelHint() const {
    return pick("This airing will not be scheduled again. Other airings stay scheduled.",
                "Cette diffusion ne sera pas reprogrammée. Les autres restent prévues.");
  }
  std::string stopHint() const {
    return pick("The part already recorded will be kept.",
                "La partie déjà enregistrée sera conservée.");
  }
  std::string deleteRule() const {
    return pick("Delete this rule and its upcoming airings?",
                "Supprimer cette règle et ses prochaines diffusions ?");
  }
  std::string keepVideos() const {
    return pick("Existing videos will be kept.", "Les vidéos déjà enregistrées seront conservées.");
  }
  std::string alias() const { return pick("Add a title variant", "Ajouter une variante du titre"); }
  std::string aliasHint() const {
    return pick("Enter the programme title as it appears in the guide.",
                "Copie le titre de l’émission tel qu’il apparaît dans le guide.");
  }
  std::string defaultOffsets() const { return pick("Default timing", "Décalages par défaut"); }
  std::string mobileData() const {
    return pick("Allow mobile data", "Autoriser les données mobiles");
  }

  // The label of a job or rule status; any unknown code reads as `waitingEpg`.
  std::string status(std::string_view code) const;
  // The text of a reason code of a job or an interruption; "" for "".
  std::string reason(std::string_view code) const;
  // The message for a failed recording action: from a recorder error's code,
  // else from the error's text.
  std::string failure(const std::exception& failed) const;
  std::string failureText(std::string_view codeOrText) const;
  // A signed margin: `onTime` for 0, else "<n> min before|after".
  std::string offset(int64_t minutes) const;

 private:
  std::string pick(const char* english, const char* french) const {
    return french_ ? french : english;
  }
  bool french_;
};

// The span of a recording on one line: "<date> · <time> → <time>" with the
// start's date left out when `dateContext` falls on its day, both dates when
// the span crosses midnight. Dates and times in the texts' own language
// (French or English), whatever the interface's.
std::string recordingTimeRange(const RecordingStrings& strings, const DateTime& start,
                               const DateTime& end,
                               const std::optional<DateTime>& dateContext = std::nullopt,
                               bool use24HourFormat = true);

}  // namespace ombrix
