/*
 * Turns the comma lists and JSON texts in `TokenStorage` into the home layout cells and writes
 * edits back. The order and the hidden ids each have two cells: one of native sections, read
 * through the selected profile, and one of raw ids, which waits for the first and then reads the
 * store itself. An edit that builds on the current value notes the selection epoch, awaits that
 * value, stops if the epoch moved, publishes with `setData` and only then saves. The style and
 * slider cells also keep their decoded JSON object in `raw_`, from which their values are derived.
 */
#include "providers/home_layout_cells.h"

#include <chrono>
#include <unordered_set>
#include <utility>

#include "base/text/comma_list.h"
#include "core/preferences/token_storage.h"
#include "providers/profile_cells.h"
#include "providers/profile_preference_reads.h"
#include "providers/refresh_groups.h"

namespace ombrix {

namespace {

// (Every task below is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)

using LayoutRead = QCoro::Task<std::optional<std::string>> (*)();

// Hands on the inner task without awaiting it, so this is a plain function and not a coroutine.
QCoro::Task<std::optional<std::string>> readLayoutText(std::optional<std::string> selected,
                                                       LayoutRead read) {
  return readSelectedProfilePreference(std::move(selected), read);
}

// Reads and never watches: callers compare two samples of the epoch or tag a value with it, and
// neither should make a cell depend on it.
int64_t selectionEpoch(state::Ref& ref) { return ref.read(profileSelectionEpochProvider); }

std::map<std::string, HomeCardStyle> knownCardStyles(const nlohmann::ordered_json& raw) {
  std::map<std::string, HomeCardStyle> out;
  for (const auto& [key, value] : raw.items()) {
    // Must come before the `get` below, which throws on a value that is not a string.
    if (!value.is_string()) continue;
    if (auto style = homeCardStyleFromName(value.get<std::string>())) out.emplace(key, *style);
  }
  return out;
}

// Takes each key on its own, so a missing or wrongly typed one leaves the other intact.
// `{"hidden": 1}` gives `hidden` false, because a number is not a boolean.
HomeFeaturedSectionPreferences featuredFrom(const nlohmann::ordered_json& raw) {
  HomeFeaturedSectionPreferences out;
  if (auto it = raw.find("hidden"); it != raw.end())
    out.hidden = it->is_boolean() && it->get<bool>();
  if (auto it = raw.find("beforeSection"); it != raw.end() && it->is_string())
    out.beforeSection = it->get<std::string>();
  return out;
}

// Shared by the cells that read through the selected profile. The two id cells go without the
// refresh group, as they rebuild through the section cell they watch.
const state::ProviderOptions kLayoutOptions =
    state::ProviderOptions{}.refreshedWith(syncedPreferencesRefreshGroup);

}  // namespace

nlohmann::ordered_json decodeHomeLayoutObject(const std::optional<std::string>& text) {
  // With exceptions turned off, text that is not JSON comes back as a discarded value, which the
  // next line catches. The ordered type keeps the stored key order for a later `dump`.
  auto decoded = nlohmann::ordered_json::parse(text.value_or("{}"), nullptr, false);
  if (decoded.is_discarded() || !decoded.is_object()) return nlohmann::ordered_json::object();
  return decoded;
}

// ---- the order

QCoro::Task<std::vector<HomeSection>> HomeSectionsNotifier::build(state::Ref& ref) {
  // Watched before the first await, so the dependency is already in place while the read runs.
  const std::optional<std::string> selected = ref.watch(selectedProfileIdProvider);
  auto reading = readLayoutText(selected, &TokenStorage::getHomeSections);
  const std::optional<std::string> text = co_await std::move(reading);
  // An empty text counts as no order, which is what `HomeSectionIdsNotifier::reset` stores.
  if (!text || text->empty()) co_return defaultHomeSectionOrder();
  std::vector<HomeSection> out;
  for (const std::string& piece : commaListPieces(*text)) {
    const auto section = nativeHomeSection(piece);
    if (section && *section != HomeSection::iptvGenres) out.push_back(*section);
  }
  // Appends in default order: with defaults A, B, C and a stored "C,A" the result is C, A, B. A
  // section the stored text does not know still gets a place.
  for (HomeSection section : defaultHomeSectionOrder()) {
    if (std::find(out.begin(), out.end(), section) == out.end()) out.push_back(section);
  }
  co_return out;
}

const state::AsyncNotifierProvider<HomeSectionsNotifier> homeSectionsProvider(
    kLayoutOptions.named("homeSectionsProvider"));

QCoro::Task<std::vector<std::string>> HomeSectionIdsNotifier::build(state::Ref& ref) {
  // The sections themselves are not used. Watching the future makes this cell rebuild with them,
  // and awaiting it puts the direct store read below after the profile-aware one; if that one
  // fails, this build fails too.
  auto sections = ref.watch(homeSectionsProvider.future());
  co_await std::move(sections);
  auto reading = TokenStorage::getHomeSections();
  const std::optional<std::string> text = co_await std::move(reading);
  if (!text) co_return std::vector<std::string>{};
  co_return commaListPieces(*text);
}

QCoro::Task<void> HomeSectionIdsNotifier::setOrder(std::vector<std::string> order) {
  // Sampled before the wait, since the comparison after it can only notice a switch that happens
  // in between.
  const int64_t epoch = selectionEpoch(ref());
  auto waiting = ref().container().read(homeSectionIdsProvider.future());
  const std::vector<std::string> current = co_await std::move(waiting);
  // A profile switch meanwhile leaves the other profile's layout alone.
  if (!mounted() || selectionEpoch(ref()) != epoch) co_return;
  std::vector<std::string> next;
  std::unordered_set<std::string> seen;
  // `insert(...).second` is true only for an id not seen yet: `order` c, a over the current a, b,
  // c gives c, a, b. Ids the caller left out therefore survive at the end.
  for (const std::vector<std::string>* list : {&std::as_const(order), &current}) {
    for (const std::string& id : *list) {
      if (seen.insert(id).second) next.push_back(id);
    }
  }
  // Joined before `next` is moved into the state.
  const std::string text = joinCommaList(next);
  setData(std::move(next));
  auto writing = TokenStorage::saveHomeSections(text);
  co_await std::move(writing);
}

QCoro::Task<void> HomeSectionIdsNotifier::reset() {
  // No wait for the first read here, because nothing of the old value is kept.
  setData({});
  auto writing = TokenStorage::saveHomeSections("");
  co_await std::move(writing);
}

const state::AsyncNotifierProvider<HomeSectionIdsNotifier> homeSectionIdsProvider(
    state::ProviderOptions{}.named("homeSectionIdsProvider"));

// ---- hidden sections

QCoro::Task<std::set<HomeSection>> HiddenHomeSectionsNotifier::build(state::Ref& ref) {
  const std::optional<std::string> selected = ref.watch(selectedProfileIdProvider);
  auto reading = readLayoutText(selected, &TokenStorage::getHiddenHomeSections);
  const std::optional<std::string> text = co_await std::move(reading);
  std::set<HomeSection> out;
  // Nothing stored means nothing hidden.
  if (!text) co_return out;
  for (const std::string& piece : commaListPieces(*text)) {
    if (auto section = nativeHomeSection(piece)) out.insert(*section);
  }
  co_return out;
}

const state::AsyncNotifierProvider<HiddenHomeSectionsNotifier> hiddenHomeSectionsProvider(
    kLayoutOptions.named("hiddenHomeSectionsProvider"));

QCoro::Task<HomeSectionIdSet> HiddenHomeSectionIdsNotifier::build(state::Ref& ref) {
  // Taken before the waits, so the set carries the selection this build started under. Both values
  // are read and not watched: the rebuild on a profile switch comes through the section cell
  // below.
  const ProfileStateScope scope{ref.read(selectedProfileIdProvider), selectionEpoch(ref)};
  auto sections = ref.watch(hiddenHomeSectionsProvider.future());
  co_await std::move(sections);
  auto reading = TokenStorage::getHiddenHomeSections();
  const std::optional<std::string> text = co_await std::move(reading);
  co_return HomeSectionIdSet(scope, text ? commaListPieces(*text) : std::vector<std::string>{});
}

QCoro::Task<void> HiddenHomeSectionIdsNotifier::toggle(std::string id,
                                                       std::vector<std::string> collectionIds) {
  const int64_t epoch = selectionEpoch(ref());
  auto waiting = ref().container().read(hiddenHomeSectionIdsProvider.future());
  HomeSectionIdSet next = co_await std::move(waiting);
  if (!mounted() || selectionEpoch(ref()) != epoch) co_return;
  const std::string moods(homeSectionName(HomeSection::iptvMoods));
  // Expanded before `id` itself is toggled, so that the other rows stay hidden. With "iptvMoods"
  // stored, rows a and b, and `id` a, the set first gains a and b; the toggle then takes a out and
  // only b remains hidden.
  if (next.remove(moods)) {
    for (const std::string& collection : collectionIds) next.add(collection);
  }
  // `remove` tells whether the id was present, so one call decides the direction.
  if (!next.remove(id)) next.add(id);
  const std::string text = joinCommaList(next.toSet());
  setData(std::move(next));
  auto writing = TokenStorage::saveHiddenHomeSections(text);
  co_await std::move(writing);
}

QCoro::Task<void> HiddenHomeSectionIdsNotifier::reset() {
  // The empty set is tagged with the selection in force now, not with that of the value it
  // replaces.
  const ProfileStateScope scope{ref().read(selectedProfileIdProvider), selectionEpoch(ref())};
  setData(HomeSectionIdSet(scope, {}));
  auto writing = TokenStorage::saveHiddenHomeSections("");
  co_await std::move(writing);
}

const state::AsyncNotifierProvider<HiddenHomeSectionIdsNotifier> hiddenHomeSectionIdsProvider(
    state::ProviderOptions{}.named("hiddenHomeSectionIdsProvider"));

const state::Provider<std::optional<HomeSectionIdSet>> homeHiddenSectionsProvider(
    [](state::Ref& ref) -> std::optional<HomeSectionIdSet> {
      const state::AsyncValue<HomeSectionIdSet> ids = ref.watch(hiddenHomeSectionIdsProvider);
      // Tested before the value, since a reload may still hold the previous set.
      if (ids.isLoading()) return std::nullopt;
      if (ids.hasError() || !ids.valueOrNull()) return HomeSectionIdSet{};
      return *ids.valueOrNull();
    },
    state::autoDispose().named("homeHiddenSectionsProvider"));

// ---- card styles and the hero slider

QCoro::Task<std::map<std::string, HomeCardStyle>> HomeCardStylesNotifier::build(state::Ref& ref) {
  // The profile id is read, not watched: this cell is refreshed through its group and not by a
  // change of the id itself.
  auto reading =
      readLayoutText(ref.read(selectedProfileIdProvider), &TokenStorage::getHomeCardStyles);
  const std::optional<std::string> text = co_await std::move(reading);
  // Kept whole, with the entries `knownCardStyles` leaves out, because `setStyle` writes this
  // object back.
  raw_ = decodeHomeLayoutObject(text);
  co_return knownCardStyles(raw_);
}

QCoro::Task<void> HomeCardStylesNotifier::setStyle(std::string id, HomeCardStyle style) {
  const int64_t epoch = selectionEpoch(ref());
  auto waiting = ref().container().read(homeCardStylesProvider.future());
  // The result is dropped; what counts is that `build` has filled `raw_`. Without the wait, the
  // save below could replace all stored styles with this single one.
  co_await std::move(waiting);
  if (!mounted() || selectionEpoch(ref()) != epoch) co_return;
  raw_[id] = std::string(homeCardStyleName(style));
  // Derived from `raw_` again, so the published map and the saved text come from the same object.
  setData(knownCardStyles(raw_));
  auto writing = TokenStorage::saveHomeCardStyles(raw_.dump());
  co_await std::move(writing);
}

QCoro::Task<void> HomeCardStylesNotifier::reset() {
  const int64_t epoch = selectionEpoch(ref());
  auto waiting = ref().container().read(homeCardStylesProvider.future());
  // Awaited although the old styles are discarded: a first read still running would otherwise put
  // them back into `raw_` after it was cleared.
  co_await std::move(waiting);
  if (!mounted() || selectionEpoch(ref()) != epoch) co_return;
  raw_ = nlohmann::ordered_json::object();
  setData({});
  auto writing = TokenStorage::saveHomeCardStyles("{}");
  co_await std::move(writing);
}

const state::AsyncNotifierProvider<HomeCardStylesNotifier> homeCardStylesProvider(
    kLayoutOptions.named("homeCardStylesProvider"));

QCoro::Task<HomeFeaturedSectionPreferences> HomeFeaturedSectionNotifier::build(state::Ref& ref) {
  auto reading =
      readLayoutText(ref.read(selectedProfileIdProvider), &TokenStorage::getHomeFeaturedSection);
  const std::optional<std::string> text = co_await std::move(reading);
  // As with the card styles, the object is stored before the value is published, and `reset` waits
  // for that.
  raw_ = decodeHomeLayoutObject(text);
  co_return featuredFrom(raw_);
}

QCoro::Task<void> HomeFeaturedSectionNotifier::reset() {
  const int64_t epoch = selectionEpoch(ref());
  auto waiting = ref().container().read(homeFeaturedSectionProvider.future());
  co_await std::move(waiting);
  if (!mounted() || selectionEpoch(ref()) != epoch) co_return;
  raw_ = nlohmann::ordered_json::object();
  // An empty object has neither key, so this publishes the default preferences, and the `dump`
  // below writes "{}".
  setData(featuredFrom(raw_));
  auto writing = TokenStorage::saveHomeFeaturedSection(raw_.dump());
  co_await std::move(writing);
}

const state::AsyncNotifierProvider<HomeFeaturedSectionNotifier> homeFeaturedSectionProvider(
    kLayoutOptions.named("homeFeaturedSectionProvider"));

}  // namespace ombrix
