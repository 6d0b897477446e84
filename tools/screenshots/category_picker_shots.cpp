/*
 * Draws the category picker with one source and with two, feeding it from overrides without
 * seeding a database. Each source count gets its own container; within it every mode and size gets
 * a new model, and the event loop runs until that model reports its content view, after which it
 * is passed to the shoot callback. That makes six pictures.
 */
#include "category_picker_shots.h"

#include <QCoreApplication>

#include "app/sources/category_picker_model.h"
#include "core/sources/source.h"
#include "providers/category_picker_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/source_cells.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/state/container.h"

namespace ombrix {

namespace {

Source pickerShotSource(const char* id, const char* name) {
  Source s;
  s.id = id;
  s.name = name;
  s.isActive = true;
  return s;
}

// Sixteen categories for one source, eighteen for two. The source ids living and kitchen have to
// match those given to pickerShotSource(). The films mix two types: f0 to f2 are movie, f3 and f4
// are m3u_group.
std::vector<CategorySummary> pickerShotCategories(bool twoSources) {
  std::vector<CategorySummary> out;
  const char* live[] = {"News",     "Sport",       "Kids",    "Documentaries", "Music",
                        "Regional", "Movies 24/7", "Cooking", "Travel",        "Science"};
  for (int i = 0; i < 10; ++i) out.push_back({"l" + std::to_string(i), "living", live[i], "live"});
  const char* films[] = {"Action", "Comedy", "Drama", "Thriller", "Family"};
  for (int i = 0; i < 5; ++i)
    out.push_back({"f" + std::to_string(i), "living", films[i], i < 3 ? "movie" : "m3u_group"});
  out.push_back({"s0", "living", "Crime series", "series"});
  if (twoSources) {
    out.push_back({"k0", "kitchen", "Cartoons", "live"});
    out.push_back({"k1", "kitchen", "Classics", "movie"});
  }
  return out;
}

// Stops as soon as done() holds and gives up after 500 passes without telling the caller.
void settlePicker(const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace

bool shootCategoryPicker(const ShootFile& shoot) {
  const QString page =
      QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/CategoryPickerShot.qml");
  bool ok = true;
  for (const bool twoSources : {false, true}) {
    std::vector<Source> sources{pickerShotSource("living", "Living room")};
    if (twoSources) sources.push_back(pickerShotSource("kitchen", "Kitchen panel"));
    std::vector<state::ProviderOverride> overrides;
    overrides.push_back(allCategoriesProvider.overrideWithData(pickerShotCategories(twoSources)));
    // These ids are Sport and Music in the live list above.
    overrides.push_back(
        hiddenCategoryLocalIdsProvider.overrideWithData(std::set<std::string>{"l1", "l4"}));
    overrides.push_back(
        sourcesProvider.overrideWithData(ProfileScopedList<Source>(std::nullopt, sources)));
    // Nothing is restored after these pictures.
    overrides.push_back(categoryPickerClosingProvider.overrideWithValue(
        std::make_shared<CategoryPickerClosing>(state::ContainerHandle{})));
    state::ProviderContainer container(std::move(overrides));
    const QString count = twoSources ? "two-sources" : "one-source";
    for (const bool tv : {false, true}) {
      PlatformUtils::setTVOverride(tv);
      const std::vector<std::pair<int, int>> sizes =
          tv ? std::vector<std::pair<int, int>>{{1280, 800}}
             : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}};
      for (const auto& [width, height] : sizes) {
        CategoryPickerModel model({&container, [](const QString&) {}});
        settlePicker([&] { return model.view() == CategoryPickerModel::View::Content; });
        // Only the tv- part keeps the TV picture apart from the wide window one, as both are
        // 1280×800: category-picker-tv-one-source-1280x800 against
        // category-picker-one-source-1280x800.
        const QString name = QString("category-picker-%1%2-%3x%4")
                                 .arg(tv ? "tv-" : "", count)
                                 .arg(width)
                                 .arg(height);
        ok &= shoot(page, {{"given", QVariant::fromValue(&model)}}, width, height, name, "sheet");
      }
    }
    PlatformUtils::setTVOverride(std::nullopt);
  }
  return ok;
}

}  // namespace ombrix
