/*
 * Takes a typed source form through field checks, a provider check and the creation on the
 * backend. `handleSubmit` drives it: `submissionError` fills a `SourceSubmission`,
 * `verifySubmission` may rewrite it with Xtream credentials or HTTP addresses, and
 * `submissionBody` turns the result into the JSON that is posted. Failures along the way are
 * caught in one place and become a single message. The busy flag and both texts are announced
 * through `changed`, and after a wait they are touched only while the model still exists.
 */
#include "app/sources/source_setup_form_model.h"

#include <curl/curl.h>

#include "base/async/async.h"
#include "base/errors/errors.h"
#include "core/sources/source_form_rules.h"
#include "core/sources/sync_failure.h"
#include "core/sources/xtream/source_import.h"
#include "core/sources/xtream/xtream_client.h"
#include "core/sources/xtream/xtream_playlist_connection.h"
#include "core/sync/sync_error_texts.h"
#include "runtime/http/http_client.h"
#include "runtime/http/http_exception.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// A missing key, a null and a value of another type all give none. A body that is no object does
// too, because `find` then returns `end()`.
std::optional<std::string> textMember(const nlohmann::json& body, const char* key) {
  auto it = body.find(key);
  if (it == body.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// A playlist announced past the download limit is refused at once.
QCoro::Task<void> refuseOversizedPlaylist(std::string url) {
  http::HttpClient client;
  http::HttpRequest head = http::HttpRequest::get(url);
  head.method = "HEAD";
  // Accepts any status, so a server that refuses HEAD does not raise an error here; only the
  // length of a 2xx answer is used.
  head.validateStatus = [](int) { return true; };
  std::optional<int64_t> length;
  try {
    const http::HttpResponse answer = co_await client.send(head);
    if (answer.status >= 200 && answer.status <= 299) {
      if (const auto announced = answer.headers.get("Content-Length")) {
        // Text that is no number converts to 0 and so passes the limit below.
        length = QString::fromStdString(*announced).toLongLong();
      }
    }
  } catch (...) {
    // The probe before has answered; a HEAD that fails says nothing.
  }
  client.close();
  // Stands outside the `try`, whose catch-all would swallow the refusal. Without an announced
  // length the playlist passes.
  if (length && *length > kMaxListDownloadBytes) {
    throw PermanentSyncFailure("provider", listTooLargeMessage(kMaxListDownloadBytes));
  }
}

// The sentence of a failed set-up: the sync's own, except for two answers it
// would misname: a page that is no playlist (an HTML error page, say) and an
// address no request could be made to (its scheme is not the web's).
QString setupFailureText(const std::exception_ptr& failure, const std::string& languageCode,
                         const AppLocalizations& l10n) {
  // Rethrown only to sort the failure by type. Curl codes other than the two named, and all other
  // exceptions, fall through to the general sentence.
  try {
    std::rethrow_exception(failure);
  } catch (const NotAPlaylist&) {
    return l10n.syncErrParseHint();
  } catch (const http::HttpException& e) {
    if (e.curlCode() == CURLE_UNSUPPORTED_PROTOCOL || e.curlCode() == CURLE_URL_MALFORMAT) {
      return l10n.syncErrNotFoundHint();
    }
  } catch (...) {
  }
  return QString::fromStdString(formatSyncErrorMessage(failure, languageCode));
}

// What the form submits, trimmed and checked.
struct SourceSubmission {
  std::string name;
  std::string playlist;
  // The three stay empty for an M3U playlist until `verifySubmission` finds an account behind the
  // link.
  std::optional<std::string> host;
  std::optional<std::string> username;
  std::optional<std::string> password;
  AutoSyncInterval interval;
  std::string epg;
};

// Reads the form into `sub`; the message of the first field that is wrong, if any.
std::optional<QString> submissionError(const SourceFormInput& in, const AppLocalizations& l10n,
                                       SourceSubmission& sub) {
  // The order of the checks decides which message appears when several fields are wrong. On an
  // error `sub` is only partly filled and must not be used.
  sub.name = trimSourceText(in.name);
  if (sub.name.empty()) return l10n.nameRequired();
  if (in.xtream) {
    sub.host = trimSourceText(in.host);
    sub.username = trimSourceText(in.username);
    sub.password = trimSourceText(in.password);
    if (sub.host->empty() || sub.username->empty() || sub.password->empty()) {
      return l10n.allFieldsRequired();
    }
    // Built after the check for empty fields, so the address is not put together from missing
    // parts.
    sub.playlist = buildXtreamPlaylistUrl(*sub.host, *sub.username, *sub.password);
  } else {
    sub.playlist = trimSourceText(in.m3uUrl);
    if (sub.playlist.empty()) return l10n.urlRequired();
  }
  sub.interval = parseAutoSyncEveryDays(in.autoSync, in.interval);
  if (sub.interval.error == AutoSyncInterval::Error::notWholeNumber) {
    return l10n.autoSyncEveryDaysInvalid();
  }
  if (sub.interval.error == AutoSyncInterval::Error::outOfRange) {
    return l10n.autoSyncEveryDaysRange();
  }
  sub.epg = trimSourceText(in.epgUrl);
  // The guide address is optional: only text that is left after trimming is checked.
  if (!sub.epg.empty() && !isValidEpgUrl(sub.epg)) return l10n.epgUrlInvalid();
  return std::nullopt;
}

// Checks the source answers: a playlist that is an Xtream account takes its
// credentials, and a server that refuses TLS is tried again over HTTP.
// True when the HTTP form answered (the submission then holds it).
QCoro::Task<bool> verifySubmission(const SourceSetupServices& services, bool xtream,
                                   SourceSubmission& sub, const AppLocalizations& l10n) {
  bool verified = false;
  if (!xtream && services.prepareImport) {
    nlohmann::json fields = nlohmann::json::object();
    fields["url"] = sub.playlist;
    const nlohmann::json prepared = co_await services.prepareImport(std::move(fields));
    if (auto preparedHost = textMember(prepared, "xtream_host")) {
      sub.host = preparedHost;
      sub.username = textMember(prepared, "xtream_username");
      sub.password = textMember(prepared, "xtream_password");
      // The link turned out to be an Xtream account, so the probe is skipped. The result is still
      // false, as no HTTP form was needed.
      verified = true;
    }
  }
  if (verified || !services.probe) co_return false;
  std::exception_ptr probeFailure;
  try {
    co_await services.probe(xtream, sub.playlist, sub.host.value_or(""), sub.username.value_or(""),
                            sub.password.value_or(""));
  } catch (...) {
    // The failure is kept for later because `co_await` is not allowed inside a catch handler, and
    // the second attempt has to wait.
    probeFailure = std::current_exception();
  }
  if (!probeFailure) co_return false;
  if (!isTlsWrongVersionError(probeFailure)) std::rethrow_exception(probeFailure);
  const std::string httpPlaylist = toHttpScheme(sub.playlist);
  const std::optional<std::string> httpHost =
      sub.host ? std::optional<std::string>(toHttpScheme(*sub.host)) : std::nullopt;
  // If neither address changed, for instance because both were HTTP already, a second probe would
  // only repeat the first, so the first failure is passed on.
  if (httpPlaylist == sub.playlist && httpHost == sub.host) std::rethrow_exception(probeFailure);
  // A failure here leaves the function at once: no notice is shown and `sub` keeps its original
  // addresses.
  co_await services.probe(xtream, httpPlaylist, httpHost.value_or(""), sub.username.value_or(""),
                          sub.password.value_or(""));
  if (services.showFallbackNotice) services.showFallbackNotice(l10n.sourceFellBackToHttp());
  sub.playlist = httpPlaylist;
  sub.host = httpHost;
  co_return true;
}

// The body the backend creates the source from, in its key order.
nlohmann::json submissionBody(const SourceSubmission& sub) {
  nlohmann::ordered_json ordered;
  ordered["name"] = sub.name;
  ordered["url"] = sub.playlist;
  if (!sub.epg.empty()) ordered["epg_url"] = sub.epg;
  if (sub.interval.days) ordered["auto_sync_every_days"] = *sub.interval.days;
  // The credentials go in together or not at all. Optional values that are absent leave out their
  // key instead of sending null.
  if (sub.host && sub.username && sub.password) {
    ordered["xtream_host"] = *sub.host;
    ordered["xtream_username"] = *sub.username;
    ordered["xtream_password"] = *sub.password;
  }
  return nlohmann::json::parse(ordered.dump());
}

}  // namespace

QCoro::Task<void> probeSourceProvider(bool xtream, std::string url, std::string host,
                                      std::string username, std::string password) {
  if (xtream) {
    XtreamClient client(host, username, password);
    std::exception_ptr failure;
    try {
      co_await client.authenticate(false);
    } catch (...) {
      // Kept instead of thrown on, so that the client is closed after a failure as well as after a
      // success.
      failure = std::current_exception();
    }
    client.close();
    if (failure) std::rethrow_exception(failure);
    co_return;
  }
  // The order matters: `refuseOversizedPlaylist` ignores a failed HEAD because this probe has
  // already had an answer, and the size is checked before the content.
  co_await probeM3uSource(url);
  co_await refuseOversizedPlaylist(url);
  co_await validateM3uSource(url);
}

bool isSourceAlreadyExists(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const http::HttpException& error) {
    // A 409 alone is not enough; the body must name this error. Otherwise the failure gets the
    // general text of `setupFailureText`.
    if (error.status() != 409 || !error.response()) return false;
    // With exceptions turned off, a body that is not JSON gives a discarded value, which is no
    // object and so leads to false.
    const nlohmann::json body = nlohmann::json::parse(error.response()->body, nullptr, false);
    return body.is_object() && body.value("error", nlohmann::json()) == "source_already_exists";
  } catch (...) {
    return false;
  }
}

SourceSetupFormModel::SourceSetupFormModel(SourceSetupServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), form_(new SourceFormModel(this)) {
  // A change of format removes the message; typing does not.
  connect(form_, &SourceFormModel::xtreamChanged, this, [this] {
    if (errorMessage_.isEmpty()) return;
    errorMessage_.clear();
    emit changed();
  });
}

// Running submissions hold weak pointers to `alive_` and test whether they have expired. Keeping a
// second strong pointer anywhere would make a destroyed model look alive.
SourceSetupFormModel::~SourceSetupFormModel() { *alive_ = false; }

QString SourceSetupFormModel::progressMessage() const {
  return progressMessage_.isEmpty() ? AppLocalizations::instance().preparingContent()
                                    : progressMessage_;
}

// For field errors, found before `submitting_` is set; it does not reset that flag.
void SourceSetupFormModel::fail(const QString& message) {
  errorMessage_ = message;
  emit changed();
}

void SourceSetupFormModel::submit() { detach(handleSubmit(), "SOURCE SETUP"); }

QCoro::Task<void> SourceSetupFormModel::handleSubmit() {
  if (submitting_) co_return;
  const AppLocalizations& l10n = AppLocalizations::instance();
  const SourceFormInput in = form_->input();
  const bool xtream = in.xtream;
  SourceSubmission sub;
  if (const std::optional<QString> error = submissionError(in, l10n, sub)) co_return fail(*error);

  // Set before the first wait, so a second submit in the meantime returns at the check above.
  submitting_ = true;
  errorMessage_.clear();
  progressMessage_ = l10n.verifyingSource();
  emit changed();

  const std::weak_ptr<bool> alive = alive_;
  // A copy, because the coroutine goes on after the model is destroyed and could not read
  // `services_` then.
  const SourceSetupServices services = services_;
  std::exception_ptr failure;
  std::optional<Source> created;
  nlohmann::json body;
  try {
    const bool fellBack = co_await verifySubmission(services, xtream, sub, l10n);
    // Guards only the progress text; the creation itself continues without the model.
    if (!alive.expired()) {
      progressMessage_ = l10n.creatingSource();
      emit changed();
    }
    body = submissionBody(sub);
    // An M3U link was already offered to `prepareImport` during verification. It is needed again
    // only if the address became HTTP, and for Xtream input, which verification does not prepare.
    // The returned body replaces the old one and also supplies the values for `onCreated`.
    if ((xtream || fellBack) && services.prepareImport) {
      body = co_await services.prepareImport(body);
    }
    // Thrown inside the `try`, so a missing client is shown like any other failure and the form
    // becomes usable again.
    if (!services.backend) throw StateError("The backend client is not available");
    const http::HttpResponse response = co_await services.backend->post(
        "/profiles/" + services.profileId + "/sources", http::HttpBody(body));
    const nlohmann::json reply = response.json();
    if (!reply.is_object() || !reply.contains("source") || !reply["source"].is_object()) {
      throw FormatException("The reply holds no source");
    }
    created = Source::fromJson(reply["source"]);
    if (services.refreshSourceLists) co_await services.refreshSourceLists();
  } catch (...) {
    failure = std::current_exception();
  }
  // Must come before any member is touched, on success and on failure alike.
  if (alive.expired()) co_return;
  submitting_ = false;
  if (failure) {
    progressMessage_.clear();
    errorMessage_ = isSourceAlreadyExists(failure)
                        ? l10n.sourceAlreadyExists()
                        : setupFailureText(failure, services.languageCode, l10n);
    emit changed();
    co_return;
  }
  emit changed();
  // Comes last because the owner may close the screen, and the model with it, in this callback. It
  // uses only locals.
  if (services.onCreated) {
    services.onCreated(*created, textMember(body, "xtream_host"),
                       textMember(body, "xtream_username"), textMember(body, "xtream_password"));
  }
}

}  // namespace ombrix
