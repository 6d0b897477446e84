#include "app/devices/tv_login_view_model.h"

#include "app/kit/app_context.h"
#include "app/routes/app_router.h"
#include "base/async/async.h"
#include "base/errors/errors.h"
#include "base/text/percent_encoding.h"
#include "core/api/backend_client.h"
#include "core/preferences/token_storage.h"
#include "providers/api_cells.h"
#include "providers/auth_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

std::optional<std::string> stringMember(const nlohmann::json& json, const char* key) {
  if (!json.is_object()) return std::nullopt;
  const auto it = json.find(key);
  if (it == json.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The backend's own "error" text of a failed request, when its body says one.
std::optional<std::string> backendErrorText(const http::HttpException& e) {
  if (!e.response()) return std::nullopt;
  const nlohmann::json body = nlohmann::json::parse(e.response()->body, nullptr, false);
  return stringMember(body, "error");
}

}  // namespace

TvLoginViewModel::TvLoginViewModel(QObject* parent) : ContentModel(parent) {
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &TvLoginViewModel::changed);
}

TvLoginViewModel::TvLoginViewModel(TvLoginServices services, QObject* parent)
    : ContentModel(parent), services_(std::move(services)) {
  if (!services_.clock) services_.clock = &Clock::system();
  // Texts are read from the catalogue on demand: a new language re-reads them.
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &TvLoginViewModel::changed);
}

TvLoginViewModel::~TvLoginViewModel() {
  *alive_ = false;
  stopPolling();
}

void TvLoginViewModel::setFormWidth(qreal width) {
  if (qFuzzyCompare(formWidth_ + 1, width + 1)) return;
  formWidth_ = width;
  emit layoutChanged();
}

void TvLoginViewModel::componentComplete() {
  if (!content()) return;
  state::ProviderContainer* container = &content()->container();
  Router* router = &content()->appRouter().router();
  services_.client = container->read(backendClientProvider);
  services_.clock = &container->clock();
  services_.saveTokens = [](std::string access, std::string refresh) {
    return TokenStorage::saveTokens(std::move(access), std::move(refresh));
  };
  services_.setAuthenticated = [container] {
    return container->read(authProvider.notifier()).setAuthenticated();
  };
  services_.go = [router](const std::string& location) { router->go(location); };
  renew(false);
}

TvLoginViewModel::Panel TvLoginViewModel::panel() const {
  if (loading_) return Panel::loading;
  if (expired_ || !errorText_.isEmpty()) return Panel::renew;
  return Panel::code;
}

QString TvLoginViewModel::firstGroup() const { return tvCodeGroups(code_).first; }
QString TvLoginViewModel::restGroup() const { return tvCodeGroups(code_).rest; }
QString TvLoginViewModel::spokenCode() const { return tvCodeSpokenLabel(code_); }

QString TvLoginViewModel::renewStatus() const {
  return expired_ ? AppLocalizations::instance().tvLoginCodeExpired() : errorText_;
}

QString TvLoginViewModel::renewLabel() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  return expired_ ? l10n.tvLoginGetNewCode() : l10n.retry();
}

void TvLoginViewModel::renew(bool renewHasFocus) { detach(generateCode(renewHasFocus), "tvLogin"); }

void TvLoginViewModel::signInWithEmail() {
  if (services_.go) services_.go("/login");
}

void TvLoginViewModel::setCodeState(bool loading, bool expired, QString errorText) {
  loading_ = loading;
  expired_ = expired;
  errorText_ = std::move(errorText);
  emit changed();
}

QCoro::Task<void> TvLoginViewModel::generateCode(bool renewHasFocus) {
  if (!services_.client) co_return;
  if (renewHasFocus) emit focusEmailRequested();
  const uint64_t request = ++request_;
  stopPolling();
  setCodeState(true, false, {});

  const std::weak_ptr<bool> alive = alive_;
  std::shared_ptr<BackendClient> client = services_.client;
  const std::string path = "/auth/device/code";
  const nlohmann::json noBody = nullptr;
  std::optional<std::string> code;
  std::optional<std::string> backendError;
  try {
    const http::HttpResponse response = co_await client->post(path, noBody);
    const nlohmann::json json = co_await BackendClient::json(response);
    code = stringMember(json, "code");
  } catch (const http::HttpException& e) {
    backendError = backendErrorText(e);
  } catch (const FormatException&) {
    // A success without a readable body: handled as a reply without a code.
  }
  if (alive.expired() || request != request_) co_return;
  if (code) {
    code_ = QString::fromStdString(*code);
    setCodeState(false, false, {});
    startPolling();
    co_return;
  }
  // No code: a failed request, or a reply without one.
  setCodeState(false, false,
               backendError ? QString::fromStdString(*backendError)
                            : AppLocalizations::instance().failedToGenerateCode());
  emit focusRenewRequested();
}

void TvLoginViewModel::startPolling() {
  stopPolling();
  Clock& clock = services_.clock ? *services_.clock : Clock::system();
  timer_ = clock.schedule(
      kPollInterval, [this] { tick(); }, true);
}

void TvLoginViewModel::stopPolling() {
  timer_.reset();
  ++generation_;
  inFlight_ = false;
}

void TvLoginViewModel::tick() {
  if (inFlight_) return;
  inFlight_ = true;
  detach(pollOnce(generation_, code_.toStdString()), "tvLogin");
}

QCoro::Task<void> TvLoginViewModel::pollOnce(uint64_t generation, std::string code) {
  const std::weak_ptr<bool> alive = alive_;
  auto current = [&] { return !alive.expired() && generation == generation_; };
  std::shared_ptr<BackendClient> client = services_.client;
  const std::string path = "/auth/device/poll/" + percentEncode(code);
  nlohmann::json json;
  try {
    const http::HttpResponse response = co_await client->get(path);
    json = co_await BackendClient::json(response);
  } catch (const std::exception&) {
    // A failed tick is silent; the next one polls again.
  }
  if (!current()) co_return;
  const std::optional<std::string> status = stringMember(json, "status");
  if (status == "expired") {
    stopPolling();
    setCodeState(false, true, errorText_);
    emit focusRenewRequested();
    co_return;
  }
  if (status != "confirmed") {
    inFlight_ = false;
    co_return;
  }
  stopPolling();
  const nlohmann::json tokens = json.value("tokens", nlohmann::json());
  const std::optional<std::string> access = stringMember(tokens, "access_token");
  const std::optional<std::string> refresh = stringMember(tokens, "refresh_token");
  // Without both tokens the code stays shown until the user renews it.
  if (!access || !refresh) co_return;
  const TvLoginServices services = services_;
  const std::string& accessToken = *access;
  const std::string& refreshToken = *refresh;
  co_await services.saveTokens(accessToken, refreshToken);
  if (alive.expired()) co_return;
  co_await services.setAuthenticated();
  if (alive.expired()) co_return;
  if (services.go) services.go("/profiles");
}

}  // namespace ombrix
