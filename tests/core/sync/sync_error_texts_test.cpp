/*
 * Checks how sync failures become texts and categories: the English and French messages, the
 * mapping of HTTP exceptions to an origin, the bounds on a retry delay, the removal of
 * credentials, and the titles shown for stored error codes. These are direct calls on values built
 * in the test, with no server, database or event loop. The expected texts are compared in full, so
 * a change to wording or punctuation in the code must be made here too.
 */
#include <gtest/gtest.h>

#include <new>

#include "core/sync/sync_error_texts.h"
#include "data/local/db/sqlite_error.h"
#include "runtime/http/http_exception.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;

// A failure with a status names it in the first sentence and adds the message as technical
// details. The retry header is kept twice, as the parsed 7 seconds and as the raw text "7".
TEST(SyncErrorTexts, ProviderFailureWithStatusInBothLanguages) {
  const SyncFailure failure =
      providerHttpFailure(503, "Provider returned HTTP 503", std::string("7"));
  EXPECT_EQ(failure.retryAfter(), 7s);
  EXPECT_EQ(failure.retryAfterHeader(), "7");
  EXPECT_EQ(formatSyncErrorMessage(failure, "en"),
            "The remote source rejected or interrupted the sync (HTTP 503). Check the URL, "
            "credentials, and provider availability, then try again. Technical details: Provider "
            "returned HTTP 503");
  // A locale with a region selects the language just as "fr" does, and the provider's own message
  // stays untranslated.
  EXPECT_EQ(formatSyncErrorMessage(failure, "fr_FR"),
            "La source distante a rejeté ou interrompu la synchronisation (HTTP 503). Vérifiez "
            "l’URL, les identifiants et l’accessibilité du fournisseur, puis réessayez. Détail "
            "technique: Provider returned HTTP 503");
}

// Without a status the "(HTTP ...)" part disappears and the message follows as a sentence of its
// own, with no label before it.
TEST(SyncErrorTexts, ProviderFailureWithoutStatusAppendsTheMessage) {
  const SyncFailure failure("provider", "Authentication failed. Check your username and password.");
  EXPECT_EQ(formatSyncErrorMessage(failure, "en"),
            "The remote source rejected or interrupted the sync. Check the URL, credentials, and "
            "provider availability, then try again. Authentication failed. Check your username "
            "and password.");
}

// Known messages are translated along with the sentence around them, so a French text does not end
// in English. The uppercase "FR" shows that the case of the language code does not matter.
TEST(SyncErrorTexts, NetworkAndServerFailuresTranslateTheMessage) {
  const SyncFailure timeout("network", "The request timed out.");
  EXPECT_EQ(formatSyncErrorMessage(timeout, "en"),
            "The network connection to the source failed. Check that the source is online, the "
            "host/port are correct, and no firewall is blocking access. Details: The request "
            "timed out.");
  EXPECT_EQ(formatSyncErrorMessage(timeout, "FR"),
            "La connexion réseau vers la source a échoué. Vérifiez que la source est en ligne, "
            "que l’hôte/port sont corrects et qu’aucun pare-feu ne bloque l’accès. Détail: La "
            "requête a expiré.");
  // Carries three parts: the status goes into the first sentence, the known message is translated
  // as the detail, and the technical detail loses its "Exception: " prefix and is left as "boom".
  const SyncFailure server("server", "The server returned an unexpected HTTP status.", 500,
                           "Exception: boom");
  EXPECT_EQ(formatSyncErrorMessage(server, "fr"),
            "Le serveur Ombrix a rencontré une erreur pendant la synchronisation (HTTP 500). "
            "Réessayez dans quelques instants. Si le problème persiste, consultez les logs du "
            "serveur. Détail: Le serveur a renvoyé un code HTTP inattendu. Détail technique: "
            "boom");
}

// Errors that carry nothing but text are sorted by phrases inside it, so surrounding words such as
// "write failed: " do not matter. A text that fits no rule, like "whatever", gets the general
// message.
TEST(SyncErrorTexts, PlainErrorsByRule) {
  struct Case {
    std::string text, english, french;
  };
  const std::vector<Case> cases = {
      {"out of memory", "Not enough memory to sync. Close other apps, then try again.",
       "Pas assez de mémoire pour synchroniser. Ferme les autres applications, puis réessaie."},
      {"write failed: No space left on device",
       "Not enough storage space to sync. Free up space on this device, then try again.",
       "Pas assez d’espace de stockage pour synchroniser. Libère de l’espace sur cet appareil, "
       "puis réessaie."},
      {"Exception: No progress for 45s",
       "The sync took too long. Check your connection and try again.",
       "La synchronisation a pris trop de temps. Vérifiez votre connexion et réessayez."},
      {"sync cancelled", "Cancelled.", "Annulé."},
      {"Connection reset by peer",
       "The source is unreachable. Check your connection or try again later.",
       "La source est injoignable. Vérifiez votre connexion ou réessayez plus tard."},
      {"whatever",
       "Something went wrong during the sync. Please try again. If it keeps happening, the "
       "remote source may be the cause.",
       "Une erreur est survenue pendant la synchronisation. Veuillez réessayer. Si le problème "
       "persiste, il peut venir de la source distante."},
  };
  // Each text goes through both languages, so a rule cannot be recognised in one and missed in the
  // other.
  for (const Case& c : cases) {
    EXPECT_EQ(formatSyncErrorMessage(std::runtime_error(c.text), "en"), c.english) << c.text;
    EXPECT_EQ(formatSyncErrorMessage(std::runtime_error(c.text), "fr"), c.french) << c.text;
  }
  EXPECT_EQ(formatSyncErrorMessage(std::bad_alloc(), "en"),
            "Not enough memory to sync. Close other apps, then try again.");
  // These messages, "io" and "full", hold none of the phrases from the table above, so it is the
  // SQLite result code that decides.
  EXPECT_TRUE(isSyncMemoryError(db::SqliteException(3082, "io")));
  EXPECT_TRUE(isSyncStorageFullError(db::SqliteException(13, "full")));
}

// The same timeout is mapped twice to show that the function called sets the origin: "provider"
// for a request to the panel, "network" in general. The raw wording "Operation timed out" is
// replaced by the standard sentence in the provider mapping.
TEST(SyncErrorTexts, HttpFailuresMapByKindAndSide) {
  http::HttpException timeout(http::HttpErrorKind::receiveTimeout, "Operation timed out");
  auto request = std::make_shared<http::HttpRequest>(http::HttpRequest::get("http://panel/x"));
  timeout.setRequest(request);
  const SyncFailure mapped = mapProviderHttpException(timeout);
  EXPECT_EQ(mapped.origin(), "provider");
  EXPECT_EQ(mapped.message(), "The request timed out.");
  EXPECT_EQ(mapHttpFailure(timeout).origin(), "network");

  http::HttpException refused(http::HttpErrorKind::connectionError, "Connection refused");
  EXPECT_EQ(mapHttpFailure(refused).message(), "The remote service refused the connection.");
  // The TLS case has the same kind as the refused connection, so the text alone separates them.
  // Both spellings of the reason, with underscores and with spaces, must be recognised.
  http::HttpException tls(http::HttpErrorKind::connectionError,
                          "error:0A00010B:SSL routines::wrong version number WRONG_VERSION_NUMBER");
  EXPECT_TRUE(isTlsWrongVersionError(tls));
  // libcurl over OpenSSL reports the reason as words.
  EXPECT_TRUE(isTlsWrongVersionError(
      http::HttpException(http::HttpErrorKind::connectionError,
                          "OpenSSL/3.0.17: error:0A00010B:SSL routines::wrong version number")));
  EXPECT_FALSE(isTlsWrongVersionError(refused));
  EXPECT_EQ(formatSyncErrorMessage(tls, "fr"),
            "La connexion réseau vers la source a échoué. Vérifiez que la source est en ligne, "
            "que l’hôte/port sont corrects et qu’aucun pare-feu ne bloque l’accès. Détail: "
            "L’établissement TLS a échoué : le serveur ne parle pas HTTPS sur ce port. Essayez "
            "d’utiliser http:// au lieu de https:// dans l’URL. Détail technique: "
            "error:0A00010B:SSL routines::wrong version number WRONG_VERSION_NUMBER");
}

// The result lies between 0 and 10 seconds whatever the header says: 30 becomes 10, -5 becomes 0.
TEST(SyncErrorTexts, RetryAfterIsClampedToTenSeconds) {
  const DateTime now = DateTime::utc(2024, 1, 1, 12);
  EXPECT_EQ(parseSyncRetryAfter(std::string("30"), now), 10s);
  EXPECT_EQ(parseSyncRetryAfter(std::string("0"), now), 0s);
  EXPECT_EQ(parseSyncRetryAfter(std::string("-5"), now), 0s);
  EXPECT_EQ(parseSyncRetryAfter(std::string("+5"), now), 5s);
  EXPECT_EQ(parseSyncRetryAfter(std::string("-99999999"), now), 0s);
  EXPECT_EQ(parseSyncRetryAfter(std::string("+99999999"), now), 10s);
  // A header may also give a time instead of a number of seconds. 12:00:04 against a current time
  // of 12:00:00 leaves 4 s; a time an hour in the past gives 0 s, not a negative delay.
  EXPECT_EQ(parseSyncRetryAfter(std::string("Mon, 01 Jan 2024 12:00:04 GMT"), now), 4s);
  EXPECT_EQ(parseSyncRetryAfter(std::string("Mon, 01 Jan 2024 11:00:00 GMT"), now), 0s);
  // Text that cannot be read and a missing header both give no value, which a caller can tell
  // apart from a delay of 0.
  EXPECT_EQ(parseSyncRetryAfter(std::string("soon"), now), std::nullopt);
  EXPECT_EQ(parseSyncRetryAfter(std::nullopt, now), std::nullopt);
}

// The sample holds the user name "a b" as a+b, a%20b and plain text, and the password "p&w" as
// p%26w and plain text.
TEST(SyncErrorTexts, CredentialsAreRedactedInEveryForm) {
  const std::string text =
      "GET http://h/player_api.php?username=a+b&password=p%26w failed for /live/a%20b/p%26w/1.ts "
      "user a b pass p&w";
  // The raw values are passed in, so the function has to work out the encoded spellings by itself.
  // A form it missed would leave a credential readable in a log or an error text.
  const std::string out = redactSourceCredentials(text, "a b", "p&w");
  EXPECT_EQ(out.find("p&w"), std::string::npos);
  EXPECT_EQ(out.find("p%26w"), std::string::npos);
  EXPECT_EQ(out.find("a b"), std::string::npos);
  EXPECT_EQ(out.find("a%20b"), std::string::npos);
  EXPECT_EQ(out.find("a+b"), std::string::npos);
}

}  // namespace
}  // namespace ombrix

#include "core/sync/sync_error_presentation.h"
#include "runtime/l10n/app_locale.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/l10n/message_catalogue.h"

namespace ombrix {
namespace {

// Here the input is a short stored code, not an exception. A code that is not known and a missing
// code both get the general title, so something readable can be shown in either case.
TEST(SyncErrorPresentation, MapsStoredCodesToCatalogueTexts) {
  const AppLocalizations l10n(MessageCatalogue::lookup(AppLocale::parse("en")));
  const auto unauthorized = describeSyncError(std::string("provider_unauthorized"), l10n);
  EXPECT_EQ(unauthorized.title.toStdString(), "Invalid credentials");
  const auto other = describeSyncError(std::string("whatever"), l10n);
  EXPECT_EQ(other.title.toStdString(), "Synchronization failed");
  // The unknown code is given the same hint as "backend_internal".
  EXPECT_EQ(other.hint, describeSyncError(std::string("backend_internal"), l10n).hint);
  EXPECT_EQ(describeSyncError(std::nullopt, l10n).title, other.title);
}

}  // namespace
}  // namespace ombrix
