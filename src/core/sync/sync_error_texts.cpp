/*
 * Classifies sync failures and turns them into one English or French sentence for the user.
 * formatSyncErrorMessage tries the most specific causes first: memory, storage, structured
 * failures, then words found in the error text. Structured failures go through failureText, which
 * joins fixed sentences with the status, message and technical details. The exception_ptr
 * overloads rethrow to recover the type and pass it to the reference overloads.
 */
#include "core/sync/sync_error_texts.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <regex>
#include <vector>

#include "base/text/substring.h"
#include "data/local/db/sqlite_error.h"

#include "base/text/ecma_space.h"
#include "base/text/uri_text.h"

namespace ombrix {

namespace {}  // namespace

bool isSyncMemoryError(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error)) return true;
  // For a database error the codes alone decide; its text is not searched, unlike in the storage
  // check below.
  if (auto db = dynamic_cast<const db::SqliteException*>(&error))
    return db->primaryCode() == 7 || db->extendedCode() == 3082;
  const std::string text = toLowerAscii(error.what());
  return hasSubstring(text, "out of memory") || hasSubstring(text, "cannot allocate memory");
}

bool isSyncStorageFullError(const std::exception& error) {
  if (auto db = dynamic_cast<const db::SqliteException*>(&error)) {
    // A database error with another code still goes on to the text search.
    if (db->primaryCode() == 13) return true;
  }
  const std::string text = toLowerAscii(error.what());
  return hasSubstring(text, "no space left on device") ||
         hasSubstring(text, "database or disk is full");
}

bool isTlsWrongVersionError(const std::exception& error) {
  // OpenSSL's reason code, or its text as libcurl reports it ("wrong
  // version number").
  std::string text = error.what();
  // A mapped failure keeps the client's text in its details.
  if (const auto* failure = dynamic_cast<const SyncFailure*>(&error);
      failure && failure->details()) {
    // The space keeps the end of the message and the start of the details from running together
    // into one word.
    text += " " + *failure->details();
  }
  // Upper-casing and turning underscores into spaces lets one search find both
  // "WRONG_VERSION_NUMBER" and "wrong version number". The unsigned char parameter matters because
  // toupper is undefined for negative values.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return c == '_' ? ' ' : static_cast<char>(std::toupper(c));
  });
  return hasSubstring(text, "WRONG VERSION NUMBER");
}

// The pointer must not be null, as rethrowing a null one is undefined behaviour.
bool isTlsWrongVersionError(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return isTlsWrongVersionError(e);
  } catch (...) {
    return false;
  }
}

std::string stripSyncExceptionPrefix(std::string_view text) {
  static const std::regex exceptionPrefix("^Exception:\\s*");
  static const std::regex clientPrefix("^[A-Za-z_][A-Za-z0-9_]*\\s*\\[[^\\]]*\\]:\\s*");
  // This prefix goes first because both patterns are anchored at the start. "Exception: FooError
  // [timeout]: too slow" becomes "FooError [timeout]: too slow", then "too slow".
  std::string out = std::regex_replace(std::string(text), exceptionPrefix, "",
                                       std::regex_constants::format_first_only);
  out = std::regex_replace(out, clientPrefix, "", std::regex_constants::format_first_only);
  return std::string(ecmaTrimView(out));
}

namespace {

// Both language tables fill these fields by position, so a field added, removed or moved here
// needs the same change in each table. The advice strings begin with a full stop because an
// optional status is placed between lead and advice.
struct Texts {
  const char* memory;
  const char* storage;
  const char* tooLong;
  const char* cancelled;
  const char* unreachable;
  const char* generic;
  const char* technical;
  const char* detailsLabel;
  const char* providerLead;
  const char* providerAdvice;
  const char* serverLead;
  const char* serverAdvice;
  const char* networkLead;
  const char* networkAdvice;
};

const Texts kEnglish = {
    "Not enough memory to sync. Close other apps, then try again.",
    "Not enough storage space to sync. Free up space on this device, then try again.",
    "The sync took too long. Check your connection and try again.",
    "Cancelled.",
    "The source is unreachable. Check your connection or try again later.",
    "Something went wrong during the sync. Please try again. If it keeps happening, the remote "
    "source may be the cause.",
    "Technical details",
    " Details: ",
    "The remote source rejected or interrupted the sync",
    ". Check the URL, credentials, and provider availability, then try again.",
    "The Ombrix server failed while processing the sync",
    ". Please try again in a moment. If it keeps happening, inspect the server logs.",
    "The network connection to the source failed",
    ". Check that the source is online, the host/port are correct, and no firewall is blocking "
    "access.",
};

const Texts kFrench = {
    "Pas assez de mémoire pour synchroniser. Ferme les autres applications, puis réessaie.",
    "Pas assez d’espace de stockage pour synchroniser. Libère de l’espace sur cet appareil, puis "
    "réessaie.",
    "La synchronisation a pris trop de temps. Vérifiez votre connexion et réessayez.",
    "Annulé.",
    "La source est injoignable. Vérifiez votre connexion ou réessayez plus tard.",
    "Une erreur est survenue pendant la synchronisation. Veuillez réessayer. Si le problème "
    "persiste, il peut venir de la source distante.",
    "Détail technique",
    " Détail: ",
    "La source distante a rejeté ou interrompu la synchronisation",
    ". Vérifiez l’URL, les identifiants et l’accessibilité du fournisseur, puis réessayez.",
    "Le serveur Ombrix a rencontré une erreur pendant la synchronisation",
    ". Réessayez dans quelques instants. Si le problème persiste, consultez les logs du serveur.",
    "La connexion réseau vers la source a échoué",
    ". Vérifiez que la source est en ligne, que l’hôte/port sont corrects et qu’aucun pare-feu "
    "ne bloque l’accès.",
};

// Needles must be lower case, since they are compared with a lower-cased message. The first
// matching row wins, so a needle contained in another one belongs after it.
const std::vector<std::pair<const char*, const char*>> kFrenchMessages = {
    {"request timed out", "La requête a expiré."},
    {"the request was cancelled", "La requête a été annulée."},
    {"tls/ssl certificate validation failed", "Le certificat TLS/SSL est invalide."},
    {"tls handshake failed: the server does not speak https",
     "L’établissement TLS a échoué : le serveur ne parle pas HTTPS sur ce port. Essayez "
     "d’utiliser http:// au lieu de https:// dans l’URL."},
    {"the remote service refused the connection", "Le service distant a refusé la connexion."},
    {"the connection was closed while receiving data",
     "La connexion a été interrompue pendant le téléchargement. Vérifiez votre connexion réseau "
     "et réessayez."},
    {"the host name could not be resolved", "Le nom d’hôte n’a pas pu être résolu."},
    {"a network connection could not be established", "Impossible d’établir une connexion réseau."},
    {"a connection error occurred", "Une erreur de connexion est survenue."},
    {"the server returned an unexpected http status",
     "Le serveur a renvoyé un code HTTP inattendu."},
    {"provider returned an unexpected http status", "La source a renvoyé un code HTTP inattendu."},
    {"the ombrix service could not be reached", "Le service Ombrix est injoignable."},
    {"the ombrix service did not answer in time", "Le service Ombrix n’a pas répondu à temps."},
    {"the ombrix service returned an unexpected http status",
     "Le service Ombrix a renvoyé un code HTTP inattendu."},
};

// The whole message is replaced when a needle occurs anywhere in it; a message without a match
// comes back unchanged, in its own language.
std::string translateToFrench(const std::string& message) {
  const std::string l = toLowerAscii(message);
  for (const auto& [needle, french] : kFrenchMessages)
    if (hasSubstring(l, needle)) return french;
  return message;
}

// Builds lead, status, advice, message and technical details in that order, depending on where the
// failure came from. A provider failure with status 403 reads "The remote source rejected or
// interrupted the sync (HTTP 403). Check the URL, ...".
std::string failureText(const SyncFailure& failure, bool french) {
  const Texts& t = french ? kFrench : kEnglish;
  const std::string statusPart =
      failure.httpStatus() ? " (HTTP " + std::to_string(*failure.httpStatus()) + ")" : "";
  std::string technical;
  if (failure.details()) {
    const std::string stripped = stripSyncExceptionPrefix(*failure.details());
    // The technical part is left out when nothing remains after stripping. It is never translated;
    // only its label is.
    if (!stripped.empty()) technical = std::string(" ") + t.technical + ": " + stripped;
  }
  const std::string message = french ? translateToFrench(failure.message()) : failure.message();
  const std::string& origin = failure.origin();
  std::string text;
  if (origin == "provider") {
    text = t.providerLead + statusPart + t.providerAdvice;
    // With a status, the provider's message is left out of the sentence, as the status already
    // tells the cause; without one, the message is added.
    if (!failure.httpStatus()) text += " " + message;
  } else if (origin == "server" || origin == "network") {
    text = origin == "server" ? t.serverLead + statusPart + t.serverAdvice
                              : t.networkLead + statusPart + t.networkAdvice;
    if (!message.empty()) text += t.detailsLabel + message;
  } else {
    // Any other origin has no lead or advice, so the message itself opens the sentence.
    text = message + statusPart;
  }
  return text + technical;
}

}  // namespace

std::string formatSyncErrorMessage(const std::exception& error, std::string_view localeCode) {
  // Matches the start of the code in any letter case, so "fr", "fr_CA" and "FR" all choose French.
  const bool french = toLowerAscii(localeCode).rfind("fr", 0) == 0;
  const Texts& t = french ? kFrench : kEnglish;
  // Memory and storage come before the structured failures, so a SyncFailure whose message says
  // "out of memory" gets the memory sentence instead of its origin's.
  if (isSyncMemoryError(error)) return t.memory;
  if (isSyncStorageFullError(error)) return t.storage;
  if (auto failure = dynamic_cast<const SyncFailure*>(&error)) return failureText(*failure, french);
  // HTTP errors are first mapped to a SyncFailure, so they read the same as failures already
  // mapped by the caller.
  if (auto http = dynamic_cast<const http::HttpException*>(&error))
    return failureText(mapHttpFailure(*http), french);
  // From here only the wording of the error is left to go by. The checks run in order: a text with
  // both "no progress for" and "cancelled" counts as too long.
  const std::string text = toLowerAscii(stripSyncExceptionPrefix(error.what()));
  if (hasSubstring(text, "no progress for") || hasSubstring(text, "boot sync time cap"))
    return t.tooLong;
  if (hasSubstring(text, "cancelled")) return t.cancelled;
  // These are fragments, so "connection abort" also finds "connection aborted".
  for (const char* needle : {"connection abort", "connection reset", "connection closed",
                             "socket has been closed", "network is unreachable"})
    if (hasSubstring(text, needle)) return t.unreachable;
  return t.generic;
}

std::string formatSyncErrorMessage(const std::exception_ptr& error, std::string_view localeCode) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return formatSyncErrorMessage(e, localeCode);
  } catch (...) {
  }
  return formatSyncErrorMessage(std::runtime_error(""), localeCode);
}

}  // namespace ombrix
