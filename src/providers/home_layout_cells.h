#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "core/home/home_sections.h"
#include "models/profile_state_scope.h"
#include "runtime/state/state.h"

namespace ombrix {

// The home feed's layout: the section order, the hidden sections, the card
// style per row and the hero slider's preferences, four per-profile texts
// of the preference store ("home_section_order", "hidden_home_sections",
// "home_section_card_styles_v1", "home_featured_section_v1").
//
// Every operation sets the new value before it writes, so that views follow
// at once; its task completes after the write and fails with it (the new
// value stays). Operations first wait for the cell's first read. UI thread
// only.

// Hidden section ids in the order they were hidden, tagged with the profile
// selection they were read under.
using HomeSectionIdSet = ProfileScopedSet<std::string>;

// The stored order as sections: unknown names and `iptvGenres` skipped, the
// default sections the order lacks appended; the default order when none is
// stored. Re-read when the selected profile changes.
class HomeSectionsNotifier : public state::AsyncNotifier<std::vector<HomeSection>> {
 public:
  QCoro::Task<std::vector<HomeSection>> build(state::Ref& ref) override;
};
extern const state::AsyncNotifierProvider<HomeSectionsNotifier> homeSectionsProvider;

// The stored order as ids, unvalidated (empty pieces dropped); empty when
// none is stored. Rebuilt after `homeSectionsProvider`.
class HomeSectionIdsNotifier : public state::AsyncNotifier<std::vector<std::string>> {
 public:
  QCoro::Task<std::vector<std::string>> build(state::Ref& ref) override;
  // `order` first, then the current ids it lacks; a repeated id keeps its
  // first place.
  QCoro::Task<void> setOrder(std::vector<std::string> order);
  // Forgets the order (every reader falls back to the default one).
  QCoro::Task<void> reset();
};
extern const state::AsyncNotifierProvider<HomeSectionIdsNotifier> homeSectionIdsProvider;

// The hidden sections that are native ones (collection row ids skipped,
// `iptvGenres` kept). Re-read when the selected profile changes.
class HiddenHomeSectionsNotifier : public state::AsyncNotifier<std::set<HomeSection>> {
 public:
  QCoro::Task<std::set<HomeSection>> build(state::Ref& ref) override;
};
extern const state::AsyncNotifierProvider<HiddenHomeSectionsNotifier> hiddenHomeSectionsProvider;

// Every hidden section id. Rebuilt after `hiddenHomeSectionsProvider`.
class HiddenHomeSectionIdsNotifier : public state::AsyncNotifier<HomeSectionIdSet> {
 public:
  QCoro::Task<HomeSectionIdSet> build(state::Ref& ref) override;
  // Hides a shown id or shows a hidden one. A stored "iptvMoods" (the
  // earlier switch of every collection row) first becomes one hidden id per
  // row of `collectionIds`.
  QCoro::Task<void> toggle(std::string id, std::vector<std::string> collectionIds);
  QCoro::Task<void> reset();
};
extern const state::AsyncNotifierProvider<HiddenHomeSectionIdsNotifier>
    hiddenHomeSectionIdsProvider;

// The hidden ids as content cells consult them: none while they load (also
// while they reload), empty when they failed.
extern const state::Provider<std::optional<HomeSectionIdSet>> homeHiddenSectionsProvider;

// The card style of each row that has a known one. Entries whose value is
// no style name are kept in the stored object and written back unchanged.
class HomeCardStylesNotifier : public state::AsyncNotifier<std::map<std::string, HomeCardStyle>> {
 public:
  QCoro::Task<std::map<std::string, HomeCardStyle>> build(state::Ref& ref) override;
  QCoro::Task<void> setStyle(std::string id, HomeCardStyle style);
  QCoro::Task<void> reset();

 private:
  nlohmann::ordered_json raw_ = nlohmann::ordered_json::object();
};
extern const state::AsyncNotifierProvider<HomeCardStylesNotifier> homeCardStylesProvider;

class HomeFeaturedSectionNotifier : public state::AsyncNotifier<HomeFeaturedSectionPreferences> {
 public:
  QCoro::Task<HomeFeaturedSectionPreferences> build(state::Ref& ref) override;
  QCoro::Task<void> reset();

 private:
  nlohmann::ordered_json raw_ = nlohmann::ordered_json::object();
};
extern const state::AsyncNotifierProvider<HomeFeaturedSectionNotifier> homeFeaturedSectionProvider;

// A stored JSON text as an object: none counts as "{}", any other JSON
// value and text that is not JSON give an empty object.
nlohmann::ordered_json decodeHomeLayoutObject(const std::optional<std::string>& text);

}  // namespace ombrix
