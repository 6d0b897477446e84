/*
 * Keeps the platform cards of one catalogue tab in step with the platform list and the profile's
 * preferences. A change to either runs recompute(), which rebuilds shown_ and emits changed() so
 * that the properties are read again. Selection takes the opposite path: activate() and
 * recompute() only ask for a change through platformSelected, and selected_ moves when the owner
 * answers with setSelected().
 */
#include "app/catalogue/platform_cards_slider_model.h"

#include <QTimer>
#include <QVariantMap>

#include "app/catalogue/catalogue_rules.h"
#include "core/browse/platform_preferences.h"
#include "providers/platform_cells.h"
#include "providers/platform_preferences_cells.h"

namespace ombrix {

PlatformCardsSliderModel::PlatformCardsSliderModel(CatalogueServices services,
                                                   std::string contentType, QObject* parent)
    : QObject(parent), services_(std::move(services)), type_(std::move(contentType)) {
  // Leaving here keeps shown_ empty and registers no listener, so recompute(), which uses the
  // container unchecked, is not reached.
  if (!services_.container || type_ == "live") return;
  state::ProviderContainer& c = *services_.container;
  const PlatformListKey key{type_, catalogueRegion(services_.language())};
  subscriptions_.push_back(c.listen(
      platformProvidersProvider(key),
      [this](const state::AsyncValue<std::vector<PlatformProvider>>&) { recompute(); }, false));
  subscriptions_.push_back(c.listen(
      platformPreferencesProvider,
      [this](const state::AsyncValue<PlatformPreferences>&) { recompute(); }, false));
  recompute();
}

PlatformCardsSliderModel::~PlatformCardsSliderModel() { subscriptions_.clear(); }

void PlatformCardsSliderModel::recompute() {
  state::ProviderContainer& c = *services_.container;
  const PlatformListKey key{type_, catalogueRegion(services_.language())};
  const auto platforms = c.read(platformProvidersProvider(key));
  const auto preferences = c.read(platformPreferencesProvider);
  // Preferences without a value count as default ones, so the cards don't wait for them.
  const PlatformPreferences prefs = preferences.valueOrNull().value_or(PlatformPreferences{});
  std::vector<PlatformProvider> next;
  if (const auto& list = platforms.valueOrNull()) {
    next = applyPlatformPreferences(*list, prefs, [](const PlatformProvider& p) { return p.id; });
  }
  if (selected_ && prefs.isHidden(*selected_)) {
    // The filter goes after this frame, once the strip has drawn the change
    // (once: the removal clears `selected_` through the tab).
    QTimer::singleShot(0, this, [this] {
      // Read again because the platform may have been shown again or deselected since the timer
      // was set; without this check a selection that is valid again would be dropped.
      const auto now = services_.container->read(platformPreferencesProvider).valueOrNull();
      if (selected_ && now && now->isHidden(*selected_)) emit platformSelected(0, false);
    });
  }
  // Also when only the manage card changes (every platform hidden or not).
  shown_ = std::move(next);
  emit changed();
}

QVariantList PlatformCardsSliderModel::cards() const {
  QVariantList out;
  out.reserve(count());
  for (const PlatformProvider& p : shown_) {
    out.push_back(QVariantMap{{"id", static_cast<qlonglong>(p.id)},
                              {"name", QString::fromStdString(p.name)},
                              {"logoUrl", QString::fromStdString(p.logoUrl())},
                              {"selected", selected_ == p.id},
                              {"manage", false}});
  }
  // The manage card closes the strip while the type has platforms at all.
  if (services_.container && type_ != "live") {
    const PlatformListKey key{type_, catalogueRegion(services_.language())};
    const auto platforms = services_.container->read(platformProvidersProvider(key));
    // Tested on the full list, not on shown_: with five platforms all hidden, count() is 0 and
    // this card is still there.
    if (const auto& list = platforms.valueOrNull(); list && !list->empty())
      out.push_back(QVariantMap{{"manage", true}, {"selected", false}});
  }
  return out;
}

// Also -1 when the selected platform is not among those shown.
int PlatformCardsSliderModel::selectedIndex() const {
  for (size_t i = 0; i < shown_.size(); ++i) {
    if (selected_ == shown_[i].id) return static_cast<int>(i);
  }
  return -1;
}

void PlatformCardsSliderModel::setSelected(std::optional<int64_t> id) {
  if (id == selected_) return;
  selected_ = id;
  emit changed();
}

void PlatformCardsSliderModel::activate(int index) {
  // The manage card sits at index count(), just past this range: with three platforms shown,
  // activate(3) does nothing.
  if (index < 0 || index >= count()) return;
  const int64_t id = shown_[static_cast<size_t>(index)].id;
  if (selected_ == id) {
    emit platformSelected(0, false);
  } else {
    emit platformSelected(id, true);
  }
}

}  // namespace ombrix
