#include "app/catalogue/platform_cards_slider_model.h"

#include <QVariantMap>

#include "app/catalogue/catalogue_rules.h"
#include "core/browse/platform_preferences.h"
#include "providers/platform_cells.h"
#include "providers/platform_preferences_cells.h"

namespace ombrix {

PlatformCardsSliderModel::PlatformCardsSliderModel(CatalogueServices services,
                                                   std::string contentType, QObject* parent)
    : QObject(parent), services_(std::move(services)), type_(std::move(contentType)) {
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
  std::vector<PlatformProvider> next;
  if (const auto& list = platforms.valueOrNull()) {
    next =
        applyPlatformPreferences(*list, preferences.valueOrNull().value_or(PlatformPreferences{}),
                                 [](const PlatformProvider& p) { return p.id; });
  }
  if (next == shown_) return;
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
                              {"selected", selected_ == p.id}});
  }
  return out;
}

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
  if (index < 0 || index >= count()) return;
  const int64_t id = shown_[static_cast<size_t>(index)].id;
  if (selected_ == id) {
    emit platformSelected(0, false);
  } else {
    emit platformSelected(id, true);
  }
}

}  // namespace ombrix
