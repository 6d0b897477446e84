#include "app/sources/source_share_screen_model.h"

#include <QVariantMap>

#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "base/async/async.h"
#include "core/api/api_error.h"
#include "core/sources/source_share_code.h"
#include "providers/source_cells.h"
#include "providers/source_share_cells.h"
#include "runtime/http/http_exception.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/l10n/date_skeleton_format.h"

namespace ombrix {

namespace {

// The "error" code of a backend answer whose body is a map.
std::optional<std::string> backendErrorCode(const std::exception_ptr& error) {
  auto fromResponse =
      [](const std::optional<http::HttpResponse>& response) -> std::optional<std::string> {
    if (!response) return std::nullopt;
    try {
      const nlohmann::json body = response->json();
      if (!body.is_object()) return std::nullopt;
      const auto code = body.find("error");
      if (code == body.end() || !code->is_string()) return std::nullopt;
      return code->get<std::string>();
    } catch (...) {
      return std::nullopt;
    }
  };
  try {
    std::rethrow_exception(error);
  } catch (const http::HttpException& e) {
    return fromResponse(e.response());
  } catch (const ApiError& e) {
    if (e.cause()) return fromResponse(e.cause()->response());
  } catch (...) {
  }
  return std::nullopt;
}

bool oneOf(const std::string& code, std::initializer_list<const char*> codes) {
  for (const char* c : codes) {
    if (code == c) return true;
  }
  return false;
}

}  // namespace

QString sourceShareErrorMessage(const AppLocalizations& l10n, const std::exception_ptr& error) {
  const std::optional<std::string> code = backendErrorCode(error);
  if (!code) return l10n.sourceShareError();
  if (oneOf(*code, {"invalid_pairing_code", "pairing_code_expired", "pairing_code_used",
                    "invalid_code", "code_expired", "code_consumed"})) {
    return l10n.sourceShareInvalidCode();
  }
  if (oneOf(*code,
            {"recipient_update_required", "client_update_required", "incompatible_client"})) {
    return l10n.sourceShareUpdateRequired();
  }
  if (oneOf(*code, {"source_already_exists", "duplicate_source", "share_already_exists"})) {
    return l10n.sourceShareDuplicate();
  }
  if (*code == "self_share") return l10n.sourceShareCodeHelp();
  return l10n.sourceShareError();
}

QString sourceShareUntilText(const AppLocalizations& l10n, DateTime expiresAt) {
  const DateTime local = expiresAt.toLocal();
  return l10n.sourceShareUntil(formatDateSkeleton(l10n.catalogue(), local, "yMMMMEEEEd") +
                               QStringLiteral(" ") +
                               formatDateSkeleton(l10n.catalogue(), local, "jm"));
}

QString sourceShareDurationLabel(const AppLocalizations& l10n, int hours) {
  return hours < 48 ? l10n.sourceShareHours(hours) : l10n.sourceShareDays(hours / 24);
}

const std::vector<int>& SourceShareScreenModel::durationChoices() {
  static const std::vector<int> choices{1, 2, 3, 6, 12, 24, 48, 72};
  return choices;
}

SourceShareScreenModel::SourceShareScreenModel(QObject* parent) : SourceContentModel(parent) {}

SourceShareScreenModel::SourceShareScreenModel(SourceShareScreenServices services, QString sourceId,
                                               QObject* parent)
    : SourceContentModel(std::move(sourceId), parent), services_(std::move(services)) {}

SourceShareScreenModel::~SourceShareScreenModel() { *alive_ = false; }

void SourceShareScreenModel::componentComplete() {
  if (content() && !services_.container) services_.container = &content()->container();
  if (!services_.showToast) {
    services_.showToast = [](const QString& message) { ToastMessenger::showText(message); };
  }
  start();
}

void SourceShareScreenModel::start() {
  if (started_ || !services_.container) return;
  started_ = true;
  state::ProviderContainer& container = *services_.container;
  const std::string id = sourceId().toStdString();
  subscriptions_.push_back(
      container.listen(sourceSharesProvider(id), [this](const auto&...) { emit changed(); }));
  subscriptions_.push_back(
      container.listen(sourcesStateProvider, [this](const auto&...) { emit changed(); }));
  refresh_ = container.clock().schedule(
      kListRefresh,
      [this] { services_.container->invalidate(sourceSharesProvider(sourceId().toStdString())); },
      true);
  emit changed();
}

QString SourceShareScreenModel::sourceName() const {
  if (!services_.container) return {};
  const auto value = services_.container->read(sourcesStateProvider);
  const auto& list = value.valueOrNull();
  if (!list) return {};
  for (const Source& s : *list) {
    if (s.id == sourceId().toStdString()) return QString::fromStdString(s.name);
  }
  return {};
}

QVariantList SourceShareScreenModel::durations() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  QVariantList out;
  for (const int hours : durationChoices()) {
    QVariantMap pill;
    pill["hours"] = hours;
    pill["label"] = sourceShareDurationLabel(l10n, hours);
    out.push_back(pill);
  }
  return out;
}

void SourceShareScreenModel::setCode(const QString& code) {
  if (code_ == code) return;
  code_ = code;
  key_.reset();
  emit changed();
}

void SourceShareScreenModel::selectDuration(int hours) {
  if (sending_) return;
  hours_ = hours;
  key_.reset();
  emit changed();
}

SourceShareScreenModel::SharesState SourceShareScreenModel::sharesState() const {
  if (!services_.container) return SharesState::Loading;
  const auto& value = services_.container->read(sourceSharesProvider(sourceId().toStdString()));
  if (value.hasError() && !value.isLoading()) return SharesState::Error;
  const auto& list = value.valueOrNull();
  if (!list) return value.hasError() ? SharesState::Error : SharesState::Loading;
  return list->empty() ? SharesState::Empty : SharesState::List;
}

QString SourceShareScreenModel::sharesErrorText() const {
  if (!services_.container) return {};
  const auto& value = services_.container->read(sourceSharesProvider(sourceId().toStdString()));
  if (!value.hasError()) return {};
  return sourceShareErrorMessage(AppLocalizations::instance(), value.error());
}

QVariantList SourceShareScreenModel::shares() const {
  QVariantList out;
  if (!services_.container) return out;
  const auto value = services_.container->read(sourceSharesProvider(sourceId().toStdString()));
  const auto& list = value.valueOrNull();
  if (!list) return out;
  const AppLocalizations& l10n = AppLocalizations::instance();
  for (const SourceShare& share : *list) {
    QVariantMap row;
    row["id"] = QString::fromStdString(share.id);
    row["email"] = QString::fromStdString(share.recipientEmail);
    row["until"] = sourceShareUntilText(l10n, share.expiresAt);
    out.push_back(row);
  }
  return out;
}

std::optional<SourceShare> SourceShareScreenModel::shareById(const QString& id) const {
  if (!services_.container) return std::nullopt;
  const auto value = services_.container->read(sourceSharesProvider(sourceId().toStdString()));
  const auto& list = value.valueOrNull();
  if (!list) return std::nullopt;
  for (const SourceShare& share : *list) {
    if (share.id == id.toStdString()) return share;
  }
  return std::nullopt;
}

void SourceShareScreenModel::send() { detach(sendNow(), "source share"); }

QCoro::Task<void> SourceShareScreenModel::sendNow() {
  if (sending_ || code_.trimmed().isEmpty() || !services_.container) co_return;
  const AppLocalizations& l10n = AppLocalizations::instance();
  const std::string typed = code_.toStdString();
  if (!isPairingCode(normalizePairingCode(typed))) {
    error_ = l10n.sourceShareInvalidCode();
    emit changed();
    co_return;
  }
  emit releaseFocusRequested();
  sending_ = true;
  error_.clear();
  state::ProviderContainer* container = services_.container;
  const std::string sourceId = this->sourceId().toStdString();
  if (!key_) {
    key_ = sourceId + "-" + std::to_string(container->clock().now().microsecondsSinceEpoch());
  }
  emit changed();
  const std::shared_ptr<bool> alive = alive_;
  std::exception_ptr failure;
  try {
    auto actions = container->read(sourceShareActionsProvider);
    auto sharing = actions->share(sourceId, typed, hours_, *key_);
    co_await sharing;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) container->invalidate(sourceSharesProvider(sourceId));
  if (!*alive) co_return;
  if (failure) {
    error_ = sourceShareErrorMessage(l10n, failure);
  } else {
    code_.clear();
    key_.reset();
    if (services_.showToast) services_.showToast(l10n.sourceShareSent());
  }
  sending_ = false;
  emit changed();
}

QString SourceShareScreenModel::stopQuestion(const QString& shareId) const {
  const std::optional<SourceShare> share = shareById(shareId);
  return AppLocalizations::instance().sourceShareStopConfirm(
      share ? QString::fromStdString(share->recipientEmail) : QString());
}

void SourceShareScreenModel::stop(const QString& shareId) {
  detach(stopNow(shareId), "source share stop");
}

QCoro::Task<void> SourceShareScreenModel::stopNow(QString shareId) {
  if (!services_.container) co_return;
  state::ProviderContainer* container = services_.container;
  const std::string sourceId = this->sourceId().toStdString();
  const std::shared_ptr<bool> alive = alive_;
  std::exception_ptr failure;
  try {
    auto actions = container->read(sourceShareActionsProvider);
    auto revoking = actions->revoke(shareId.toStdString());
    co_await revoking;
    container->invalidate(sourceSharesProvider(sourceId));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!*alive || !failure) co_return;
  error_ = sourceShareErrorMessage(AppLocalizations::instance(), failure);
  emit changed();
}

void SourceShareScreenModel::reloadShares() {
  if (services_.container)
    services_.container->invalidate(sourceSharesProvider(sourceId().toStdString()));
}

}  // namespace ombrix
