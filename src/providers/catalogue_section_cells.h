#pragma once

// The films and series tabs' row choices, per content type ("movie",
// "series") and per profile: the order of the tab's sections, the hidden
// sections, the order of the add-on catalogue rails and the hidden rails
// (a rail's key: the add-on's manifest id, ":" and the catalogue id).
// Stored as the selected profile's preferences
// "catalogue_section_order_<type>", "hidden_catalogue_sections_<type>",
// "stremio_catalog_order_<type>" and "hidden_stremio_catalogs_<type>".
//
// Every change first waits for the cell's value (a change asked for while
// the cell still reads applies to what is stored), sets the new value and
// then writes; its task completes after the write and fails with it (the
// new value stays). A profile switch meanwhile drops the change. The cells
// live as long as the container, are rebuilt for each selected profile and
// after a pull of the synced preferences. UI thread only.

#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "core/browse/catalogue_section.h"
#include "runtime/state/state.h"

namespace ombrix {

// Every section once: the stored ones first, then the rest in their
// default order.
class CatalogueSectionsNotifier : public state::AsyncNotifier<std::vector<CatalogueSection>> {
 public:
  explicit CatalogueSectionsNotifier(std::string contentType)
      : contentType_(std::move(contentType)) {}
  QCoro::Task<std::vector<CatalogueSection>> build(state::Ref& ref) override;
  // Nothing happens (and nothing is written) for a move off either end.
  QCoro::Task<void> moveUp(int index);
  QCoro::Task<void> moveDown(int index);
  // `newIndex` counts positions before the section is taken out (the
  // reorderable list's drop).
  QCoro::Task<void> reorder(int oldIndex, int newIndex);

 private:
  QCoro::Task<void> move(int from, int to);
  std::string contentType_;
};
extern const state::Family<state::AsyncNotifierProvider<CatalogueSectionsNotifier>, std::string>
    catalogueSectionsProvider;

// The hidden sections, in the order they were hidden.
class HiddenCatalogueSectionsNotifier : public state::AsyncNotifier<std::vector<CatalogueSection>> {
 public:
  explicit HiddenCatalogueSectionsNotifier(std::string contentType)
      : contentType_(std::move(contentType)) {}
  QCoro::Task<std::vector<CatalogueSection>> build(state::Ref& ref) override;
  // Hides a shown section or shows a hidden one.
  QCoro::Task<void> toggle(CatalogueSection section);

 private:
  std::string contentType_;
};
extern const state::Family<state::AsyncNotifierProvider<HiddenCatalogueSectionsNotifier>,
                           std::string>
    hiddenCatalogueSectionsProvider;

// The stored rail order (empty pieces dropped); empty when none is stored.
class StremioCatalogOrderNotifier : public state::AsyncNotifier<std::vector<std::string>> {
 public:
  explicit StremioCatalogOrderNotifier(std::string contentType)
      : contentType_(std::move(contentType)) {}
  QCoro::Task<std::vector<std::string>> build(state::Ref& ref) override;
  // Stores `keys` exactly as given.
  QCoro::Task<void> setOrder(std::vector<std::string> keys);

 private:
  std::string contentType_;
};
extern const state::Family<state::AsyncNotifierProvider<StremioCatalogOrderNotifier>, std::string>
    stremioCatalogOrderProvider;

// The hidden rail keys, in the order they were hidden, once each.
class HiddenStremioCatalogsNotifier : public state::AsyncNotifier<std::vector<std::string>> {
 public:
  explicit HiddenStremioCatalogsNotifier(std::string contentType)
      : contentType_(std::move(contentType)) {}
  QCoro::Task<std::vector<std::string>> build(state::Ref& ref) override;
  QCoro::Task<void> toggle(std::string key);

 private:
  std::string contentType_;
};
extern const state::Family<state::AsyncNotifierProvider<HiddenStremioCatalogsNotifier>, std::string>
    hiddenStremioCatalogsProvider;

}  // namespace ombrix
