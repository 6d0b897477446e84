/*
 * Keeps two switches in step between the device's storage and the backend's "/settings". A load
 * shows the stored value first and then adopts the backend's. A toggle shows the new value at
 * once; send() then stores it, PATCHes it and asks ConfirmedSwitch which value stands once no
 * change is in flight. changes_ counts the toggles, so a load can tell that one was made while it
 * waited. Coroutines hold a copy of alive_, which the destructor clears, to learn after an await
 * whether the row still exists.
 */
#include "app/settings/server_setting_toggles.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "app/kit/app_context.h"
#include "base/async/async.h"
#include "core/api/backend_client.h"
#include "core/preferences/token_storage.h"
#include "providers/api_cells.h"
#include "providers/profile_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// GET "/settings", with "profile_id" when one is given.
QCoro::Task<nlohmann::json> fetchServerSettings(state::ProviderContainer& container,
                                                std::optional<std::string> profileId) {
  std::shared_ptr<BackendClient> client = container.read(backendClientProvider);
  http::QueryParams query;
  if (profileId) query.emplace_back("profile_id", *profileId);
  auto sending = client->send(http::HttpRequest::get("/settings", std::move(query)));
  http::HttpResponse response = co_await std::move(sending);
  auto decoding = BackendClient::json(std::move(response));
  nlohmann::json body = co_await std::move(decoding);
  if (!body.is_object()) throw std::runtime_error("settings: not an object");
  co_return body;
}

// A boolean field: its value, `absent` when missing or null; another type
// is an error.
bool serverFlag(const nlohmann::json& body, const char* key, bool absent) {
  const auto field = body.find(key);
  if (field == body.end() || field->is_null()) return absent;
  // The throw reaches the catch in the calling load(), which leaves the local value on screen.
  if (!field->is_boolean()) throw std::runtime_error(std::string("settings: ") + key);
  return field->get<bool>();
}

// PATCH "/settings" with `body`; false when the request failed for any reason.
QCoro::Task<bool> patchServerSettings(state::ProviderContainer& container, nlohmann::json body) {
  try {
    std::shared_ptr<BackendClient> client = container.read(backendClientProvider);
    http::HttpRequest patch;
    patch.method = "PATCH";
    patch.url = "/settings";
    patch.json(body);
    auto sending = client->send(std::move(patch));
    co_await std::move(sending);
    co_return true;
  } catch (...) {
    // Nothing may escape: send() has already counted this change with begin(), and without the
    // matching finish() the count would stay above zero and the switch would never settle.
    co_return false;
  }
}

}  // namespace

// Example: confirmed is true, then off and on are sent, so two are pending. Off succeeds:
// confirmed becomes false, and nothing is returned as one is left. On fails: false is returned,
// and the switch goes back to off, the last value accepted.
std::optional<bool> ConfirmedSwitch::finish(bool requested, bool ok) {
  if (pending_ > 0) --pending_;
  if (ok) confirmed_ = requested;
  if (pending_ > 0) return std::nullopt;
  return confirmed_;
}

// ---- a switch the backend keeps

ServerSettingToggle::ServerSettingToggle(const char* key, bool confirmed, Store store,
                                         QObject* parent)
    : ContentModel(parent), value_(confirmed), key_(key), store_(store) {
  // ConfirmedSwitch starts at true on its own, so it is aligned with value_ here; otherwise a
  // switch that starts off could settle on a value nobody confirmed.
  server_.confirm(confirmed);
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &ServerSettingToggle::changed);
}

ServerSettingToggle::~ServerSettingToggle() { *alive_ = false; }

void ServerSettingToggle::componentComplete() {
  // A row built with a container has already started loading, so it must not load a second time.
  if (content() && !container_) start(content()->container());
}

void ServerSettingToggle::start(state::ProviderContainer& container) {
  container_ = &container;
  // load() is pure virtual in this class, so start() must not run in its constructor; the
  // subclasses call it from their own constructor bodies.
  detach(load(), "settings");
}

void ServerSettingToggle::showStored(bool value) {
  value_ = value;
  // The stored value also counts as confirmed, so a refused change has something to return to if
  // the backend's values never arrive.
  server_.confirm(value);
  loaded_ = true;
  emit changed();
}

void ServerSettingToggle::toggle(bool value) {
  if (!loaded_ || !container_ || !takesChanges()) return;
  // Counted before anything is sent, so a load waiting at an await sees the difference when it
  // resumes.
  ++changes_;
  value_ = value;
  emit changed();
  detach(send(value, changedProfile()), "settings");
}

QCoro::Task<void> ServerSettingToggle::send(bool value, std::optional<std::string> profileId) {
  std::shared_ptr<bool> alive = alive_;
  // Copies for use after the awaits: if the row is destroyed while the value is being stored, the
  // PATCH still goes out with them.
  state::ProviderContainer* container = container_;
  const Store store = store_;
  const char* key = key_;
  server_.begin();
  auto storing = store(value);
  co_await std::move(storing);
  // The profile as it is once stored (a load may have learnt it meanwhile).
  if (*alive) profileId = changedProfile();
  nlohmann::json body{{key, value}};
  if (profileId) body["profile_id"] = *profileId;
  auto patching = patchServerSettings(*container, std::move(body));
  const bool ok = co_await std::move(patching);
  // server_ and value_ are members, so the outcome is dropped once the row is gone.
  if (!*alive) co_return;
  const std::optional<bool> settle = server_.finish(value, ok);
  if (settle && *settle != value_) {
    value_ = *settle;
    emit changed();
  }
  // Written even if the screen did not change, because each overlapping change put its own value
  // in the store before its PATCH.
  if (settle) {
    auto reverting = store(*settle);
    co_await std::move(reverting);
  }
  if (*alive) emit settled();
}

// ---- simultaneous playback

MultiScreenToggle::MultiScreenToggle(QObject* parent)
    : ServerSettingToggle("allow_multi_screen", true, &TokenStorage::saveAllowMultiScreen, parent) {
}

MultiScreenToggle::MultiScreenToggle(state::ProviderContainer& container, QObject* parent)
    : MultiScreenToggle(parent) {
  start(container);
}

QString MultiScreenToggle::title() const {
  return AppLocalizations::instance().settingsSimultaneousPlayback();
}

QString MultiScreenToggle::subtitle() const {
  return AppLocalizations::instance().allowMultiScreenSubtitle();
}

QCoro::Task<void> MultiScreenToggle::load() {
  std::shared_ptr<bool> alive = alive_;
  auto reading = TokenStorage::getAllowMultiScreen();
  const bool local = co_await std::move(reading);
  if (!*alive) co_return;
  showStored(local);
  // Taken without an await after showStored(), which is what first lets toggle() through, so no
  // change can slip in uncounted.
  const int changes = changes_;
  try {
    auto fetching = fetchServerSettings(*container_, std::nullopt);
    const nlohmann::json body = co_await std::move(fetching);
    const bool server = serverFlag(body, "allow_multi_screen", true);
    // A change made meanwhile decides on its own.
    if (!*alive || changes != changes_) co_return;
    auto storing = TokenStorage::saveAllowMultiScreen(server);
    co_await std::move(storing);
    // Checked again because saving is another await during which the user can toggle. This return
    // emits no settled; the change's own send() does.
    if (!*alive || changes != changes_) co_return;
    server_.confirm(server);
    value_ = server;
    emit changed();
  } catch (const std::exception&) {
    // The local value stays shown.
  }
  if (*alive) emit settled();
}

// ---- automatic source switch

AutoSourceSwitchToggle::AutoSourceSwitchToggle(QObject* parent)
    : ServerSettingToggle("auto_source_switch", false, &TokenStorage::saveAutoSourceSwitch,
                          parent) {}

AutoSourceSwitchToggle::AutoSourceSwitchToggle(state::ProviderContainer& container,
                                               bool shownAsTarget, QObject* parent)
    : AutoSourceSwitchToggle(parent) {
  // Set before start(), so the first changed signal of the load already finds the right
  // visibility.
  shownAsTarget_ = shownAsTarget;
  start(container);
}

void AutoSourceSwitchToggle::setShownAsTarget(bool value) {
  if (value == shownAsTarget_) return;
  shownAsTarget_ = value;
  emit changed();
}

QString AutoSourceSwitchToggle::title() const {
  return AppLocalizations::instance().autoSourceSwitch();
}

QString AutoSourceSwitchToggle::subtitle() const {
  const AppLocalizations& l = AppLocalizations::instance();
  // Simultaneous playback is named first: with it allowed and only one source, the row asks for it
  // to be turned off before it mentions sources.
  if (allowMultiScreen_) return l.settingsAutoSwitchRequiresSinglePlayback();
  return activeSourceCount_ > 1 ? l.autoSourceSwitchSubtitle()
                                : l.autoSourceSwitchNeedMultipleSources();
}

QCoro::Task<void> AutoSourceSwitchToggle::load() {
  std::shared_ptr<bool> alive = alive_;
  auto readingSwitch = TokenStorage::getAutoSourceSwitch();
  const bool local = co_await std::move(readingSwitch);
  auto readingMulti = TokenStorage::getAllowMultiScreen();
  const bool localMulti = co_await std::move(readingMulti);
  if (!*alive) co_return;
  // Set before showStored(), which emits changed: shown() depends on both, and the row would
  // otherwise be judged by the old flag. The source count is still 0, so the switch shows off and
  // is inert until the backend answers.
  allowMultiScreen_ = localMulti;
  showStored(local);
  const int changes = changes_;
  try {
    std::optional<std::string> profileId;
    // The inner try keeps a failed profile lookup from ending the load: the GET, and later
    // PATCHes, then go without "profile_id".
    try {
      auto profiling = container_->read(currentProfileProvider.future());
      profileId = (co_await std::move(profiling)).id;
    } catch (const std::exception&) {
      // No profile: the account's own view.
    }
    if (!*alive) co_return;
    // Kept before the fetch, so changedProfile() knows the profile even while the answer is on its
    // way.
    profileId_ = profileId;
    auto fetching = fetchServerSettings(*container_, profileId);
    const nlohmann::json body = co_await std::move(fetching);
    // The three fields are read before anything is stored, so a field of the wrong type leaves the
    // device's values as they were.
    const bool server = serverFlag(body, "auto_source_switch", false);
    const bool multi = serverFlag(body, "allow_multi_screen", true);
    int count = 0;
    const auto field = body.find("active_source_count");
    if (field != body.end() && !field->is_null()) {
      if (!field->is_number()) throw std::runtime_error("settings: active_source_count");
      // Fractions are cut off, so 2.9 counts as 2 and 1.9 as 1, which is too few for the switch to
      // work.
      count = static_cast<int>(std::trunc(field->get<double>()));
    }
    if (!*alive) co_return;
    auto storingSwitch = TokenStorage::saveAutoSourceSwitch(server);
    co_await std::move(storingSwitch);
    auto storingMulti = TokenStorage::saveAllowMultiScreen(multi);
    co_await std::move(storingMulti);
    if (!*alive) co_return;
    allowMultiScreen_ = multi;
    activeSourceCount_ = count;
    if (changes == changes_) {
      value_ = server;
      server_.confirm(server);
    }
    emit changed();
  } catch (const std::exception&) {
    // The local values stay, with no active source counted.
  }
  // Reached after a failure too, so whoever waits for settled is not left hanging.
  if (*alive) emit settled();
}

}  // namespace ombrix
