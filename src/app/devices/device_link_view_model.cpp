/*
 * Lets a signed-in user confirm a device code and reports the outcome. The code comes from the
 * route or from updateCode(), which also clears an old error; confirm() then posts it, and either
 * shows a message and leaves, or puts an error text on the screen. QML objects get their services
 * in componentComplete(), while the other constructor receives them and starts at once. The weak
 * pointer to alive_ tells a resumed request whether the model still exists.
 */
#include "app/devices/device_link_view_model.h"

#include "app/devices/device_code.h"
#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "app/routes/app_router.h"
#include "base/async/async.h"
#include "base/text/percent_encoding.h"
#include "core/api/backend_client.h"
#include "providers/api_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

DeviceLinkViewModel::DeviceLinkViewModel(QObject* parent) : ContentModel(parent) {}

DeviceLinkViewModel::DeviceLinkViewModel(DeviceLinkServices services, QString routeCode,
                                         QObject* parent)
    : ContentModel(parent), services_(std::move(services)), routeCode_(std::move(routeCode)) {
  start();
}

DeviceLinkViewModel::~DeviceLinkViewModel() { *alive_ = false; }

// Changes the stored route code only. The field takes it over in start(), so a value set after
// that does not replace what the user typed.
void DeviceLinkViewModel::setRouteCode(const QString& code) {
  if (routeCode_ == code) return;
  routeCode_ = code;
  emit contentChanged();
}

void DeviceLinkViewModel::componentComplete() {
  if (content()) {
    services_.client = content()->container().read(backendClientProvider);
    Router* router = &content()->appRouter().router();
    services_.leave = [router] {
      // With nothing to go back to, for instance when a link opened this screen first, the
      // settings page is the way out.
      if (!router->pop()) router->go("/settings");
    };
  }
  services_.showSnackBar = [](const QString& message) { showSnackBar(message); };
  start();
}

void DeviceLinkViewModel::start() {
  const QString code = deviceCodeFromRoute(routeCode_);
  if (!code.isEmpty()) code_ = code;
  emit changed();
}

double DeviceLinkViewModel::cellWidth(double available) { return deviceCodeCellWidth(available); }

double DeviceLinkViewModel::cellHeight(double textScale) { return deviceCodeCellHeight(textScale); }

bool DeviceLinkViewModel::canConfirm() const { return !submitting_ && isDeviceCode(code_); }

QString DeviceLinkViewModel::updateCode(const QString& text) {
  const QString formatted = formatDeviceCodeInput(text);
  if (formatted != code_) {
    code_ = formatted;
    errorText_.clear();
    emit changed();
  }
  // The field must take this text even when no signal was sent: typing "-" after "AB1" leaves
  // code_ as it was, yet the field has to lose the dash.
  return code_;
}

void DeviceLinkViewModel::confirmCode() { detach(confirm(), "linkDevice"); }

QCoro::Task<void> DeviceLinkViewModel::confirm() {
  // Checked again because confirm() can be called without canConfirm() having been asked; it also
  // turns away a second tap while a request runs.
  if (submitting_ || !isDeviceCode(code_) || !services_.client) co_return;
  submitting_ = true;
  errorText_.clear();
  emit changed();

  const std::weak_ptr<bool> alive = alive_;
  // A copy in the coroutine frame keeps the client and the callbacks usable if the model is
  // destroyed during the request.
  const DeviceLinkServices services = services_;
  const std::string path = "/auth/device/confirm/" + percentEncode(code_.toStdString());
  std::optional<int> failedStatus;
  bool failed = false;
  const nlohmann::json noBody = nullptr;
  try {
    co_await services.client->post(path, noBody);
  } catch (const http::HttpException& e) {
    failed = true;
    failedStatus = e.status();
  }
  // Must come before any member is touched after the wait.
  if (alive.expired()) co_return;
  const AppLocalizations& l10n = AppLocalizations::instance();
  if (!failed) {
    if (services.showSnackBar) services.showSnackBar(l10n.tvLoginConfirmSuccess());
    // Leaving may destroy this model, so the local copy is used and no member is read afterwards.
    // submitting_ stays true, which keeps the code from being sent twice.
    if (services.leave) services.leave();
    co_return;
  }
  submitting_ = false;
  // A failure without a status is not equal to 404 and gets the general text.
  errorText_ = failedStatus == 404 ? l10n.tvLoginCodeNotFound() : l10n.tvLoginConfirmFailed();
  emit changed();
}

}  // namespace ombrix
