/*
 * Backs the live TV settings page: display mode, merge and separate switches, automatic quality,
 * stream format and channel name cleaning. Display mode and the two switches are read from their
 * cells on demand, and listeners only emit changed(). Automatic quality and the stream format are
 * kept as members, filled by coroutines that start() launches. The formats on offer follow the
 * active Xtream sources through onSources(). Coroutines hold a weak pointer to alive_ and test it
 * after a suspension before touching members, because the page can close while they wait.
 */
#include "app/settings/live_settings_model.h"

#include <algorithm>

#include "app/kit/app_context.h"
#include "app/routes/app_router.h"
#include "base/async/async.h"
#include "base/text/ecma_space.h"
#include "core/api/backend_client.h"
#include "core/preferences/token_storage.h"
#include "data/local/app_database.h"
#include "data/local/repositories/local_app_meta_repository.h"
#include "data/local/stores/app_meta_table_storage.h"
#include "data/local/stores/xtream_live_formats.h"
#include "providers/api_cells.h"
#include "providers/live_channel_name_rules_cells.h"
#include "providers/live_settings_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "providers/source_actions_cells.h"
#include "providers/source_cells.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

// The position in this array is the index QML uses, so the order must match displayModeLabels().
constexpr LiveDisplayMode kModes[] = {LiveDisplayMode::epg, LiveDisplayMode::list,
                                      LiveDisplayMode::grid};

// Makes the text of a dialog field; parseNameCleaningField() splits it again and trims the blank
// after each comma.
QString joinRules(const std::vector<std::string>& pieces) {
  QStringList out;
  for (const std::string& piece : pieces) out.push_back(QString::fromStdString(piece));
  return out.join(QStringLiteral(", "));
}

}  // namespace

LiveSettingsModel::LiveSettingsModel(QObject* parent) : ContentModel(parent) {
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &LiveSettingsModel::changed);
}

// Starts at once, unlike the QML path, where componentComplete() finds the container and then
// starts; that method returns early for a model built here.
LiveSettingsModel::LiveSettingsModel(LiveSettingsServices services, bool tv, QObject* parent)
    : LiveSettingsModel(parent) {
  services_ = std::move(services);
  tv_ = tv;
  start();
}

LiveSettingsModel::~LiveSettingsModel() { *alive_ = false; }

// Blank pieces are dropped and order and duplicates kept: " HD , , 4K" gives "HD" and "4K", and an
// empty field gives an empty list.
std::vector<std::string> LiveSettingsModel::parseNameCleaningField(const QString& text) {
  std::vector<std::string> out;
  for (const QString& piece : text.split(QLatin1Char(','))) {
    const std::string bytes = piece.toStdString();
    // The trimmed view points into bytes, so it is copied into a string of its own before bytes
    // goes away.
    std::string trimmed(ecmaTrimView(bytes));
    if (!trimmed.empty()) out.push_back(std::move(trimmed));
  }
  return out;
}

void LiveSettingsModel::setTv(bool tv) {
  if (tv == tv_) return;
  tv_ = tv;
  emit changed();
}

void LiveSettingsModel::componentComplete() {
  if (!content() || services_.container) return;
  services_.container = &content()->container();
  Router* router = &content()->appRouter().router();
  services_.push = [router](const std::string& location) { router->push(location); };
  start();
}

void LiveSettingsModel::start() {
  state::ProviderContainer* c = services_.container;
  if (!c) return;
  const auto notify = [this](const auto&) { emit changed(); };
  subscriptions_.push_back(c->listen(liveDisplayModeProvider, notify));
  subscriptions_.push_back(c->listen(liveAutoMergeProvider, notify));
  subscriptions_.push_back(c->listen(separateLiveChannelsProvider, notify));
  // Kept while the page shows, so that its dialog reads and writes one cell.
  subscriptions_.push_back(c->listen(liveChannelNameRulesProvider, [](const auto&) {}));
  // Goes to onSources() instead of plain notify, since a changed source list can also change which
  // formats must be watched.
  subscriptions_.push_back(c->listen(
      sourcesProvider, [this](const auto&) { onSources(); }, true));
  detach(loadAutoQuality(), "liveSettings");
  detach(readStoredFormat(), "liveSettings");
}

QStringList LiveSettingsModel::displayModeLabels() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  return {l10n.liveDisplayModeEpg(), l10n.liveDisplayModeList(), l10n.liveDisplayModeGrid()};
}

int LiveSettingsModel::displayModeIndex() const {
  // The default while the cell is loading or holds no choice: index 0 (guide) on a TV, index 1
  // (list) elsewhere.
  LiveDisplayMode mode = tv_ ? LiveDisplayMode::epg : LiveDisplayMode::list;
  if (services_.container) {
    const auto value = services_.container->read(liveDisplayModeProvider);
    // Two levels are checked: the cell must have a value, and the optional inside it must hold a
    // mode.
    if (value.hasValue() && *value.valueOrNull()) mode = **value.valueOrNull();
  }
  return static_cast<int>(std::find(std::begin(kModes), std::end(kModes), mode) - kModes);
}

void LiveSettingsModel::chooseDisplayMode(int index) {
  // The 3 is the length of kModes; the two must change together.
  if (!services_.container || index < 0 || index >= 3) return;
  detach(services_.container->read(liveDisplayModeProvider.notifier()).set(kModes[index]),
         "liveSettings");
}

// An error reads as off, even if the cell still holds an earlier value.
bool LiveSettingsModel::mergeValue() const {
  if (!services_.container) return false;
  const auto value = services_.container->read(liveAutoMergeProvider);
  return value.hasValue() && !value.hasError() && *value.valueOrNull();
}

bool LiveSettingsModel::mergeEnabled() const {
  if (!services_.container) return false;
  const auto value = services_.container->read(liveAutoMergeProvider);
  // Stricter than mergeValue(): during a reload the switch can still show its value but takes no
  // input.
  return value.hasValue() && !value.hasError() && !value.isLoading();
}

bool LiveSettingsModel::separateValue() const {
  if (!services_.container) return false;
  const auto value = services_.container->read(separateLiveChannelsProvider);
  return value.hasValue() && *value.valueOrNull();
}

// Needs just a value, so unlike the merge switch this one stays usable during a reload that keeps
// the old value.
bool LiveSettingsModel::separateEnabled() const {
  if (!services_.container) return false;
  return services_.container->read(separateLiveChannelsProvider).hasValue();
}

void LiveSettingsModel::setMerge(bool value) {
  // Also covers a missing container, for which mergeEnabled() is false, so the read below has one
  // to work with.
  if (!mergeEnabled()) return;
  detach(services_.container->read(liveAutoMergeProvider.notifier()).set(value), "liveSettings");
}

void LiveSettingsModel::setSeparate(bool value) {
  if (!separateEnabled()) return;
  detach(services_.container->read(separateLiveChannelsProvider.notifier()).set(value),
         "liveSettings");
}

// Works in two steps: the local copy is shown first, so the switch is usable without waiting for
// the network, and then the server's value replaces it on screen and in storage. If the request
// fails, the local value remains.
QCoro::Task<void> LiveSettingsModel::loadAutoQuality() {
  std::weak_ptr<bool> alive = alive_;
  auto local = TokenStorage::getAutoQualitySwitch();
  const bool stored = co_await std::move(local);
  if (alive.expired()) co_return;
  autoQualityValue_ = stored;
  // Unlocks setAutoQuality(), which ignores input until a stored value is known.
  autoQualityLoaded_ = true;
  emit changed();
  try {
    state::ProviderContainer* c = services_.container;
    std::optional<std::string> profileId;
    // Has its own try so that a failed profile lookup leads to a request without profile_id
    // instead of ending the whole load.
    try {
      auto profiling = c->read(currentProfileProvider.future());
      profileId = (co_await std::move(profiling)).id;
    } catch (const std::exception&) {
      // No profile: the account's own value.
    }
    if (alive.expired()) co_return;
    // Remembered for toggleAutoQuality(), so that a later change is written for the same profile
    // this value was read for.
    profileId_ = profileId;
    http::QueryParams query;
    if (profileId) query.emplace_back("profile_id", *profileId);
    std::shared_ptr<BackendClient> client = c->read(backendClientProvider);
    http::HttpRequest request = http::HttpRequest::get("/settings", std::move(query));
    auto sending = client->send(std::move(request));
    http::HttpResponse response = co_await std::move(sending);
    auto decoding = BackendClient::json(std::move(response));
    const nlohmann::json body = co_await std::move(decoding);
    // A body that is no object, or a field that is missing or not a boolean, counts as false, and
    // that false is stored locally as well.
    bool server = false;
    if (body.is_object()) {
      const auto field = body.find("auto_quality_switch");
      if (field != body.end() && field->is_boolean()) server = field->get<bool>();
    }
    auto saving = TokenStorage::saveAutoQualitySwitch(server);
    // The stored copy is updated even if the page has closed meanwhile; the check that follows
    // guards just the members.
    co_await std::move(saving);
    if (alive.expired()) co_return;
    autoQualityValue_ = server;
    emit changed();
  } catch (const std::exception&) {
    // The local copy stays shown.
  }
  // Emitted after success and after failure alike; it says the load is over, not that it worked.
  if (!alive.expired()) emit settled();
}

void LiveSettingsModel::setAutoQuality(bool value) {
  if (!autoQualityLoaded_) return;
  // Shown before anything is saved, so the switch reacts at once; toggleAutoQuality() takes it
  // back if the server refuses.
  autoQualityValue_ = value;
  emit changed();
  detach(toggleAutoQuality(value), "liveSettings");
}

QCoro::Task<void> LiveSettingsModel::toggleAutoQuality(bool value) {
  std::weak_ptr<bool> alive = alive_;
  // The container, client and profile are fetched into locals before the first suspension, so the
  // request can still be sent after the model is gone.
  state::ProviderContainer* c = services_.container;
  std::shared_ptr<BackendClient> client = c->read(backendClientProvider);
  const std::optional<std::string> profileId = profileId_;
  auto storing = TokenStorage::saveAutoQualitySwitch(value);
  co_await std::move(storing);
  // A flag carries the failure out of the handler, because C++ does not allow co_await inside a
  // catch block.
  bool refused = false;
  try {
    nlohmann::json body{{"auto_quality_switch", value}};
    if (profileId) body["profile_id"] = *profileId;
    http::HttpRequest patch;
    patch.method = "PATCH";
    patch.url = "/settings";
    patch.json(body);
    auto sending = client->send(std::move(patch));
    co_await std::move(sending);
  } catch (const std::exception&) {
    refused = true;
  }
  if (refused) {
    // Undoes both copies, storage first: after a refused change to true, false is stored again and
    // then shown. The storage part happens even when the page has closed.
    auto reverting = TokenStorage::saveAutoQualitySwitch(!value);
    co_await std::move(reverting);
    if (alive.expired()) co_return;
    autoQualityValue_ = !value;
    emit changed();
  }
  if (!alive.expired()) emit settled();
}

QCoro::Task<void> LiveSettingsModel::readStoredFormat() {
  std::weak_ptr<bool> alive = alive_;
  auto reading = TokenStorage::getLiveStreamFormat();
  const std::optional<std::string> stored = co_await std::move(reading);
  if (alive.expired()) co_return;
  // Until this line runs storedFormat_ is empty and chooseStreamFormat() ignores input; with
  // nothing stored it becomes "auto".
  storedFormat_ = stored.value_or("auto");
  emit changed();
}

// Ids keep the order of the source list, and onSources() compares them in that order, so a
// reordering counts as a change.
std::vector<std::string> LiveSettingsModel::activeXtreamIds() const {
  std::vector<std::string> ids;
  if (!services_.container) return ids;
  const auto value = services_.container->read(sourcesProvider);
  if (!value.hasValue()) return ids;
  for (const Source& source : *value.valueOrNull()) {
    if (source.isXtream() && source.isActive) ids.push_back(source.id);
  }
  return ids;
}

bool LiveSettingsModel::streamFormatVisible() const { return !activeXtreamIds().empty(); }

void LiveSettingsModel::onSources() {
  std::vector<std::string> ids = activeXtreamIds();
  // Source updates that leave the active Xtream ids alone, such as a new name, stop here and do
  // not restart the watch.
  if (ids == watchedSources_) return;
  watchedSources_ = ids;
  // Marks callbacks and coroutines of the previous id list as stale. If source B joins A, the
  // number goes from 1 to 2, and a late answer that still carries 1 is dropped.
  const int generation = ++formatGeneration_;
  formatSubscription_ = {};
  // Formats of the former sources must not stay on offer while the new watch has yet to report.
  offeredFormats_.clear();
  emit changed();
  if (ids.empty()) return;
  // Kept in a member because watchAvailable() is handed a reference to the object, not shared
  // ownership of it.
  appMeta_ = services_.container->read(localAppMetaRepositoryProvider);
  std::weak_ptr<bool> alive = alive_;
  state::StreamObserver<XtreamFormatSet> observer;
  observer.onValue = [this, alive, generation](const XtreamFormatSet& formats) {
    // The alive test comes first: formatGeneration_ is a member and must not be read once the
    // model is gone.
    if (alive.expired() || generation != formatGeneration_) return;
    offeredFormats_ = formats;
    emit changed();
  };
  formatSubscription_ = XtreamLiveFormats::watchAvailable(*appMeta_, ids).listen(observer);
  // ids is moved away here, so this has to stay after the watch that uses it.
  detach(refreshMissingFormats(std::move(ids), generation), "liveSettings");
}

// Asks for detection one source at a time, for those without a stored format set. It does not
// touch offeredFormats_ itself; that is filled by the watch set up in onSources().
QCoro::Task<void> LiveSettingsModel::refreshMissingFormats(std::vector<std::string> ids,
                                                           int generation) {
  std::weak_ptr<bool> alive = alive_;
  try {
    std::shared_ptr<AppDatabase> db = services_.container->read(appDatabaseProvider);
    AppMetaTableStorage storage(*db);
    XtreamLiveFormats formats(storage);
    for (const std::string& id : ids) {
      // Repeated on each round, since a changed source list makes the remaining ids outdated.
      if (alive.expired() || generation != formatGeneration_) co_return;
      auto reading = formats.forSource(id);
      const std::optional<XtreamFormatSet> stored = co_await std::move(reading);
      // Tests the optional, not its content: a stored set that is empty still counts as known.
      if (stored) continue;
      if (alive.expired() || generation != formatGeneration_) co_return;
      auto acting = services_.container->read(sourceActionsProvider.future());
      std::shared_ptr<SourceActions> actions = co_await std::move(acting);
      auto refreshing = actions->refreshLiveFormats(id);
      co_await std::move(refreshing);
    }
  } catch (const std::exception&) {
    // Detection failures leave the formats already stored.
  }
}

// The order is fixed, whatever order the offered formats come in: with just "ts" offered the keys
// are "auto", "ts", and index 1 means "ts". Labels, index and choice all go through this list, so
// they agree.
std::vector<std::string> LiveSettingsModel::streamFormatKeys() const {
  std::vector<std::string> keys{"auto"};
  for (const char* format : {"m3u8", "ts"}) {
    if (std::find(offeredFormats_.begin(), offeredFormats_.end(), format) != offeredFormats_.end())
      keys.emplace_back(format);
  }
  return keys;
}

QStringList LiveSettingsModel::streamFormatLabels() const {
  QStringList labels;
  for (const std::string& key : streamFormatKeys()) {
    labels.push_back(key == "auto"   ? AppLocalizations::instance().qualityAuto()
                     : key == "m3u8" ? QStringLiteral("M3U8")
                                     : QStringLiteral("TS"));
  }
  return labels;
}

int LiveSettingsModel::streamFormatIndex() const {
  const std::vector<std::string> keys = streamFormatKeys();
  const auto it = std::find(keys.begin(), keys.end(), storedFormat_.value_or("auto"));
  // A stored format that is not on offer now shows as automatic, but storedFormat_ keeps it, so it
  // is selected again once a source offers it.
  return it == keys.end() ? 0 : static_cast<int>(it - keys.begin());
}

void LiveSettingsModel::chooseStreamFormat(int index) {
  const std::vector<std::string> keys = streamFormatKeys();
  if (!storedFormat_ || index < 0 || index >= static_cast<int>(keys.size())) return;
  storedFormat_ = keys[static_cast<size_t>(index)];
  emit changed();
  detach(TokenStorage::saveLiveStreamFormat(*storedFormat_), "liveSettings");
}

void LiveSettingsModel::openChannels() {
  if (services_.push) services_.push(kChannelsLocation);
}

void LiveSettingsModel::openGuideSetup() {
  if (services_.push) services_.push(kGuideSetupLocation);
}

void LiveSettingsModel::openCategoryManagement() { emit categoryManagementRequested(); }

void LiveSettingsModel::openNameCleaning() { detach(readNameCleaning(), "liveSettings"); }

// The first half of the dialog's round trip: the rules are awaited, joined into two texts and
// handed to the page by a signal. The page returns the edited texts through saveNameCleaning().
QCoro::Task<void> LiveSettingsModel::readNameCleaning() {
  std::weak_ptr<bool> alive = alive_;
  auto reading = services_.container->read(liveChannelNameRulesProvider.future());
  const LiveChannelNameRules rules = co_await std::move(reading);
  if (alive.expired()) co_return;
  emit nameCleaningReady(joinRules(rules.prefixes()), joinRules(rules.suffixes()));
}

void LiveSettingsModel::saveNameCleaning(const QString& prefixes, const QString& suffixes) {
  detach(storeNameCleaning(parseNameCleaningField(prefixes), parseNameCleaningField(suffixes)),
         "liveSettings");
}

// Replaces both lists together. settled() follows once the cell has finished storing, provided the
// model still exists.
QCoro::Task<void> LiveSettingsModel::storeNameCleaning(std::vector<std::string> prefixes,
                                                       std::vector<std::string> suffixes) {
  std::weak_ptr<bool> alive = alive_;
  auto setting = services_.container->read(liveChannelNameRulesProvider.notifier())
                     .set(std::move(prefixes), std::move(suffixes));
  co_await std::move(setting);
  if (!alive.expired()) emit settled();
}

}  // namespace ombrix
