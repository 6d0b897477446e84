/*
 * Carries one source through its editor, from loading its credentials to telling the caller how
 * the edit ended. openSourceEditor() prepares the record, creates the sheet model, shows it and
 * waits on closing(). The form's texts stay in the model until submitNow() checks them, sends a
 * SourceEdit and invalidates the providers that hold the old record. Saving and dismissing both
 * end in finish(). Model and waiter share an Outcome, so destroying the model also releases the
 * waiter.
 */
#include "app/sources/edit_source_sheet_model.h"

#include "base/async/async.h"
#include "base/async/shared_completion.h"
#include "core/api/api_error.h"
#include "core/sources/source_form_rules.h"
#include "core/sources/xtream/xtream_playlist_connection.h"
#include "providers/epg_refresh_cells.h"
#include "providers/source_actions_cells.h"
#include "providers/source_cells.h"
#include "providers/xtream_url_builder_cells.h"
#include "runtime/http/http_exception.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

// Shared by the model and a running closing(), so the result can still be read after the model is
// gone.
struct EditSourceSheetModel::Outcome {
  std::shared_ptr<SharedCompletion> done = std::make_shared<SharedCompletion>();
  // Stays empty unless a save closes the sheet.
  std::optional<SourceEditKind> kind;
};

namespace {

std::string trimmed(const QString& text) { return trimSourceText(text.toStdString()); }

QString fromOptional(const std::optional<std::string>& v) {
  return QString::fromStdString(v.value_or(""));
}

// Whether the backend answered that it holds no Xtream credentials.
bool isMissingXtreamCredentials(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const http::HttpException& e) {
    if (e.status() != 500 || !e.response()) return false;
    // A body that is not JSON, or whose code is not a string, throws here and counts as another
    // failure.
    try {
      const nlohmann::json body = e.response()->json();
      return body.is_object() && body.value("code", "") == "missing_xtream_credentials";
    } catch (...) {
      return false;
    }
  } catch (...) {
    return false;
  }
}

}  // namespace

// An Xtream source starts with an empty playlist field, so switching it to playlist mode demands a
// typed address. source_ has to be declared before the texts, which are initialised from it.
EditSourceSheetModel::EditSourceSheetModel(EditSourceSheetServices services, Source source,
                                           bool focusEpg, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      source_(std::move(source)),
      focusEpg_(focusEpg),
      xtreamMode_(source_.isXtream()),
      name_(QString::fromStdString(source_.name)),
      url_(source_.isXtream() ? QString() : QString::fromStdString(source_.url)),
      host_(fromOptional(source_.xtreamHost)),
      username_(fromOptional(source_.xtreamUsername)),
      password_(fromOptional(source_.xtreamPassword)),
      epgUrl_(fromOptional(source_.epgUrl)),
      outcome_(std::make_shared<Outcome>()) {
  if (!services_.container) return;
  statsSubscription_ = services_.container->listen(
      localSourceStatsProvider(source_.id),
      [this](const state::AsyncValue<SourceStats>& stats) {
        const auto& value = stats.valueOrNull();
        countsText_ = value && value->totalCount() >= 1
                          ? AppLocalizations::instance().nMoviesStat(
                                value->movieCount, value->seriesCount, value->liveCount)
                          : QString();
        emit changed();
      },
      true);
}

EditSourceSheetModel::~EditSourceSheetModel() {
  *alive_ = false;
  // Without this, openSourceEditor() would wait forever when the owner deletes an open sheet.
  outcome_->done->complete();
}

void EditSourceSheetModel::setXtreamMode(bool xtream) {
  // Choosing the current mode again still clears a shown error.
  if (xtreamMode_ == xtream && errorText_.isEmpty()) return;
  xtreamMode_ = xtream;
  errorText_.clear();
  emit changed();
}

QString EditSourceSheetModel::xtreamPlaylistUrl() const {
  std::string host = trimmed(host_);
  if (host.ends_with('/')) host.pop_back();
  return QString::fromStdString(
      buildXtreamPlaylistUrl(host, trimmed(username_), trimmed(password_)));
}

bool EditSourceSheetModel::isOpen() const { return !outcome_->done->isDone(); }

void EditSourceSheetModel::submit() { detach(submitNow(), "edit source"); }

void EditSourceSheetModel::dismiss() { finish(std::nullopt); }

void EditSourceSheetModel::finish(std::optional<SourceEditKind> kind) {
  // The first close wins: a save that ends after a dismissal cannot replace its result.
  if (outcome_->done->isDone()) return;
  // Set before complete(), because the waiter reads it on resuming.
  outcome_->kind = kind;
  outcome_->done->complete();
  emit closed();
}

QCoro::Task<std::optional<SourceEditKind>> EditSourceSheetModel::closing() {
  // The local copy keeps the outcome alive through the wait; the model may be gone afterwards and
  // is not touched.
  std::shared_ptr<Outcome> outcome = outcome_;
  co_await outcome->done->wait();
  co_return outcome->kind;
}

QCoro::Task<void> EditSourceSheetModel::submitNow() {
  if (saving_ || !isOpen()) co_return;
  const AppLocalizations& l10n = AppLocalizations::instance();
  const auto fail = [&](const QString& text) {
    errorText_ = text;
    emit changed();
  };
  const std::string name = trimmed(name_);
  if (name.empty()) co_return fail(l10n.nameRequired());
  std::string url;
  std::optional<std::string> host, username, password;
  if (source_.isReadOnly) {
    // A read-only source keeps its stored address, and the Xtream values stay unset.
    url = source_.url;
  } else if (xtreamMode_) {
    host = trimmed(host_);
    username = trimmed(username_);
    password = trimmed(password_);
    if (host->empty() || username->empty() || password->empty()) {
      co_return fail(l10n.allFieldsRequired());
    }
    url = xtreamPlaylistUrl().toStdString();
  } else {
    url = trimmed(url_);
    if (url.empty()) co_return fail(l10n.urlRequired());
  }
  const std::string epg = trimmed(epgUrl_);
  if (!epg.empty() && !isValidEpgUrl(epg)) co_return fail(l10n.epgUrlInvalid());

  saving_ = true;
  errorText_.clear();
  emit changed();

  // A missing guide address equals an empty field, so leaving it blank is no change.
  const bool epgChanged = epg != source_.epgUrl.value_or("");
  bool connectionChanged = false;
  if (!source_.isReadOnly) {
    if (xtreamMode_ != source_.isXtream()) {
      // Switching the format counts as a connection change, whatever the values are.
      connectionChanged = true;
    } else if (xtreamMode_) {
      connectionChanged = source_.xtreamHost != host || source_.xtreamUsername != username ||
                          source_.xtreamPassword != password;
    } else {
      connectionChanged = url != source_.url;
    }
  }
  SourceEdit edit;
  edit.name = name;
  edit.url = url;
  edit.isActive = source_.isActive;
  edit.xtreamHost = host;
  edit.xtreamUsername = username;
  edit.xtreamPassword = password;
  // Three cases: an untouched guide address is sent as absent, an emptied one as null, a new one
  // as its text.
  if (!epgChanged) {
    edit.epgUrl = Field<std::string>::absent();
  } else if (epg.empty()) {
    edit.epgUrl = Field<std::string>::null();
  } else {
    edit.epgUrl = Field<std::string>::of(epg);
  }

  // Copies for use after the waits, when the model may no longer exist; its members are read again
  // after the alive check.
  std::weak_ptr<bool> alive = alive_;
  state::ProviderContainer* container = services_.container;
  const std::string sourceId = source_.id;
  try {
    auto pending = container->read(sourceActionsProvider.future());
    const std::shared_ptr<SourceActions> actions = co_await std::move(pending);
    const Source updated = co_await actions->update(sourceId, edit);
    // These come before the alive check, so a sheet destroyed during the save still leaves no old
    // record in the providers.
    if (connectionChanged) container->invalidate(xtreamUrlBuilderProvider);
    container->invalidate(sourcesProvider);
    container->invalidate(userSourcesProvider);
    // With no guide address set, a new connection also calls for a guide refresh.
    if (epgChanged || (epg.empty() && connectionChanged)) {
      co_await container->read(epgRefreshProvider.notifier()).invalidateSource(sourceId);
    }
    if (alive.expired()) co_return;
    if (updated.sharesEnded > 0 && services_.showSnackBar) {
      services_.showSnackBar(l10n.sourceShareConflict());
    }
    saving_ = false;
    finish(connectionChanged ? SourceEditKind::connection : SourceEditKind::metadata);
  } catch (...) {
    if (alive.expired()) co_return;
    // Reset before fail(), whose changed() then reports both the error and the end of saving.
    saving_ = false;
    fail(AppLocalizations::instance().errorGenericRetryHint());
  }
}

QCoro::Task<std::optional<SourceEditKind>> openSourceEditor(
    EditSourceSheetServices services, Source source, bool focusEpg,
    std::function<void(EditSourceSheetModel*)> present, QObject* owner) {
  if (source.share) co_return std::nullopt;
  // The owner may be destroyed while the credentials load.
  QPointer<QObject> guard(owner);
  if (source.isXtream() && !source.isReadOnly) {
    // The credentials are laid over the record's JSON, from which the source is then rebuilt.
    nlohmann::json json = nlohmann::json(source.toJson());
    std::exception_ptr failure;
    try {
      auto pending = services.container->read(sourceActionsProvider.future());
      const std::shared_ptr<SourceActions> actions = co_await std::move(pending);
      const XtreamCredentials credentials = co_await actions->getXtreamCredentials(source.id);
      json["xtream_host"] = credentials.host;
      json["xtream_username"] = credentials.username;
      json["xtream_password"] = credentials.password;
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      if (!isMissingXtreamCredentials(failure)) std::rethrow_exception(failure);
      json["xtream_host"] = nullptr;
      json["xtream_username"] = nullptr;
      json["xtream_password"] = nullptr;
    }
    // Carried by hand past the JSON round trip, so the count is the same afterwards.
    const int64_t sharesEnded = source.sharesEnded;
    source = Source::fromJson(json);
    source.sharesEnded = sharesEnded;
  }
  // A null owner ends here too, without showing a sheet.
  if (!guard) co_return std::nullopt;
  auto* sheet = new EditSourceSheetModel(std::move(services), std::move(source), focusEpg, owner);
  QPointer<EditSourceSheetModel> sheetGuard(sheet);
  present(sheet);
  auto closing = sheet->closing();
  const std::optional<SourceEditKind> kind = co_await std::move(closing);
  // The owner may have deleted the sheet already. Deferred deletion lets a finish() still on the
  // stack emit closed().
  if (sheetGuard) sheetGuard->deleteLater();
  co_return kind;
}

}  // namespace ombrix
