/*
 * Keeps the row choices of the catalogue tabs as four families of cells, one cell per content
 * type, backed by text preferences of the selected profile. Each build reads its text through one
 * shared helper and parses it into a list. Each change follows the same path: note the selection
 * epoch, wait for the cell's value, give up if the cell or the selection has gone, publish the new
 * list, then write it. Publishing before writing lets the interface follow at once, without
 * waiting for the store.
 */
#include "providers/catalogue_section_cells.h"

#include <algorithm>
#include <optional>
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

using TypedRead = QCoro::Task<std::optional<std::string>> (*)(std::string);

// Watches the selected profile id before any wait, which is what rebuilds these cells on a profile
// switch. The reader is a plain function pointer, so one helper serves the four preferences, and
// the content type travels inside the callback because the read may run after this call has
// returned.
QCoro::Task<std::optional<std::string>> readSectionPreference(state::Ref& ref, TypedRead read,
                                                              std::string contentType) {
  const std::optional<std::string> selected = ref.watch(selectedProfileIdProvider);
  return readSelectedProfilePreference(
      selected, [read, contentType = std::move(contentType)] { return read(contentType); });
}

// Read rather than watched: it is a marker to compare before and after a wait, and must not
// rebuild the cell.
int64_t sectionSelectionEpoch(state::Ref& ref) { return ref.read(profileSelectionEpochProvider); }

// Removes the first match or appends at the end, which is what keeps hidden entries in the order
// they were hidden. Callers must pass a list without duplicates, or a second copy would remain
// after the removal.
template <typename T>
void toggleMember(std::vector<T>& set, const T& member) {
  const auto it = std::find(set.begin(), set.end(), member);
  if (it != set.end()) {
    set.erase(it);
  } else {
    set.push_back(member);
  }
}

// Joins the four families to the group refreshed after synced preferences arrive, so that they
// read their text again.
const state::ProviderOptions kSectionOptions =
    state::ProviderOptions{}.refreshedWith(syncedPreferencesRefreshGroup);

}  // namespace

// ---- the section order

QCoro::Task<std::vector<CatalogueSection>> CatalogueSectionsNotifier::build(state::Ref& ref) {
  auto reading = readSectionPreference(ref, &TokenStorage::getCatalogueSections, contentType_);
  const std::optional<std::string> text = co_await std::move(reading);
  co_return parseCatalogueSectionOrder(text);
}

// Index 0 gives the target -1, which `move` turns down; the last index is handled alike in
// `moveDown`.
QCoro::Task<void> CatalogueSectionsNotifier::moveUp(int index) {
  auto moving = move(index, index - 1);
  co_await std::move(moving);
}

QCoro::Task<void> CatalogueSectionsNotifier::moveDown(int index) {
  auto moving = move(index, index + 1);
  co_await std::move(moving);
}

QCoro::Task<void> CatalogueSectionsNotifier::reorder(int oldIndex, int newIndex) {
  // Negative positions are refused before the casts, where -1 would become a huge unsigned index.
  if (oldIndex < 0 || newIndex < 0) co_return;
  // The full section count can stand in for the cell's length because the order holds every
  // section once; `move` still checks both positions against the loaded list.
  const auto target = reorderedIndex(allCatalogueSections().size(), static_cast<size_t>(oldIndex),
                                     static_cast<size_t>(newIndex));
  if (!target) co_return;
  auto moving = move(oldIndex, static_cast<int>(*target));
  co_await std::move(moving);
}

// Shared by the three public moves. It waits for the cell's own future, so a move requested during
// loading acts on the loaded order.
QCoro::Task<void> CatalogueSectionsNotifier::move(int from, int to) {
  const int64_t epoch = sectionSelectionEpoch(ref());
  auto waiting = ref().container().read(catalogueSectionsProvider(contentType_).future());
  std::vector<CatalogueSection> next = co_await std::move(waiting);
  // The indexes were chosen against the earlier selection's list, so after a switch they would
  // move the wrong section.
  if (!mounted() || sectionSelectionEpoch(ref()) != epoch) co_return;
  const int size = static_cast<int>(next.size());
  // Rejected moves leave before the value is set, so they neither notify nor write.
  if (from < 0 || from >= size || to < 0 || to >= size || from == to) co_return;
  const CatalogueSection moved = next[static_cast<size_t>(from)];
  next.erase(next.begin() + from);
  // The target counts positions after the removal: moving 0 to 2 in a, b, c leaves b, c and then
  // inserts at the end, giving b, c, a. Since `to` is below the old size, the insertion point
  // stays within the shortened list.
  next.insert(next.begin() + to, moved);
  setData(next);
  // The stored text is fetched again because `catalogueSectionsText` builds the new text from both
  // the list and what is stored.
  auto reading = TokenStorage::getCatalogueSections(contentType_);
  const std::optional<std::string> stored = co_await std::move(reading);
  auto writing =
      TokenStorage::saveCatalogueSections(contentType_, catalogueSectionsText(next, stored));
  co_await std::move(writing);
}

const state::Family<state::AsyncNotifierProvider<CatalogueSectionsNotifier>, std::string>
    catalogueSectionsProvider =
        state::AsyncNotifierProvider<CatalogueSectionsNotifier>::family<std::string>(
            kSectionOptions.named("catalogueSectionsProvider"));

// ---- hidden sections

QCoro::Task<std::vector<CatalogueSection>> HiddenCatalogueSectionsNotifier::build(state::Ref& ref) {
  // Differs from the section order in its parser: just the hidden sections are listed, with none
  // added to complete the set.
  auto reading =
      readSectionPreference(ref, &TokenStorage::getHiddenCatalogueSections, contentType_);
  const std::optional<std::string> text = co_await std::move(reading);
  co_return parseHiddenCatalogueSections(text);
}

// The choice between hiding and showing is made after the wait, from the loaded list, so a toggle
// during loading does not start from an empty one.
QCoro::Task<void> HiddenCatalogueSectionsNotifier::toggle(CatalogueSection section) {
  const int64_t epoch = sectionSelectionEpoch(ref());
  auto waiting = ref().container().read(hiddenCatalogueSectionsProvider(contentType_).future());
  std::vector<CatalogueSection> next = co_await std::move(waiting);
  if (!mounted() || sectionSelectionEpoch(ref()) != epoch) co_return;
  toggleMember(next, section);
  setData(next);
  auto reading = TokenStorage::getHiddenCatalogueSections(contentType_);
  const std::optional<std::string> stored = co_await std::move(reading);
  auto writing =
      TokenStorage::saveHiddenCatalogueSections(contentType_, catalogueSectionsText(next, stored));
  co_await std::move(writing);
}

const state::Family<state::AsyncNotifierProvider<HiddenCatalogueSectionsNotifier>, std::string>
    hiddenCatalogueSectionsProvider =
        state::AsyncNotifierProvider<HiddenCatalogueSectionsNotifier>::family<std::string>(
            kSectionOptions.named("hiddenCatalogueSectionsProvider"));

// ---- add-on rails

QCoro::Task<std::vector<std::string>> StremioCatalogOrderNotifier::build(state::Ref& ref) {
  auto reading = readSectionPreference(ref, &TokenStorage::getStremioCatalogOrder, contentType_);
  const std::optional<std::string> text = co_await std::move(reading);
  co_return storedListPieces(text);
}

// Replaces the whole order, so the loaded value is not used; the wait lets a running build finish
// first, so that its result does not land on top of the new order.
QCoro::Task<void> StremioCatalogOrderNotifier::setOrder(std::vector<std::string> keys) {
  const int64_t epoch = sectionSelectionEpoch(ref());
  auto waiting = ref().container().read(stremioCatalogOrderProvider(contentType_).future());
  co_await std::move(waiting);
  if (!mounted() || sectionSelectionEpoch(ref()) != epoch) co_return;
  // The text is made before `keys` is moved into the cell, which leaves the vector unspecified.
  const std::string text = joinCommaList(keys);
  setData(std::move(keys));
  auto writing = TokenStorage::saveStremioCatalogOrder(contentType_, text);
  co_await std::move(writing);
}

const state::Family<state::AsyncNotifierProvider<StremioCatalogOrderNotifier>, std::string>
    stremioCatalogOrderProvider =
        state::AsyncNotifierProvider<StremioCatalogOrderNotifier>::family<std::string>(
            kSectionOptions.named("stremioCatalogOrderProvider"));

QCoro::Task<std::vector<std::string>> HiddenStremioCatalogsNotifier::build(state::Ref& ref) {
  auto reading = readSectionPreference(ref, &TokenStorage::getHiddenStremioCatalogs, contentType_);
  const std::optional<std::string> text = co_await std::move(reading);
  std::vector<std::string> out;
  // Pieces a, b, a become a, b. Dropping repeats matters to `toggle`, which removes a single
  // match: with a second copy left, a rail would stay hidden after being shown.
  for (std::string& piece : storedListPieces(text)) {
    if (std::find(out.begin(), out.end(), piece) == out.end()) out.push_back(std::move(piece));
  }
  co_return out;
}

QCoro::Task<void> HiddenStremioCatalogsNotifier::toggle(std::string key) {
  const int64_t epoch = sectionSelectionEpoch(ref());
  auto waiting = ref().container().read(hiddenStremioCatalogsProvider(contentType_).future());
  std::vector<std::string> next = co_await std::move(waiting);
  if (!mounted() || sectionSelectionEpoch(ref()) != epoch) co_return;
  toggleMember(next, key);
  // Joined before the move for the same reason as in `setOrder`. Unlike the section lists, rail
  // keys are written without consulting the stored text again.
  const std::string text = joinCommaList(next);
  setData(std::move(next));
  auto writing = TokenStorage::saveHiddenStremioCatalogs(contentType_, text);
  co_await std::move(writing);
}

const state::Family<state::AsyncNotifierProvider<HiddenStremioCatalogsNotifier>, std::string>
    hiddenStremioCatalogsProvider =
        state::AsyncNotifierProvider<HiddenStremioCatalogsNotifier>::family<std::string>(
            kSectionOptions.named("hiddenStremioCatalogsProvider"));

}  // namespace ombrix
