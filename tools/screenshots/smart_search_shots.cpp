/*
 * Shoots the search page in four forms and its entry tile for each mix of TV mode, theme and size.
 * Every page shot gets a container, store and model of its own, and the forms after the intro are
 * handed to the model as ready-made states, so no search has to run. TV mode and theme are
 * process-wide settings, changed in the loops and set back at the end.
 */
#include "smart_search_shots.h"

#include <QCoreApplication>

#include "app/qml_modules.h"
#include "app/smart_search/smart_search_page_model.h"
#include "providers/profile_cells.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/theme/theme.h"
#include "support/card_cell_overrides.h"

namespace ombrix {

namespace {

enum class SmartShotForm { intro, loading, results, message };

// Runs ten passes because handling one event can queue another. It waits for no condition and no
// time, so it suits only work that is ready to go on at once.
void settleSmartShot() {
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

// Tells only loading and message apart; any other form gets the results state. The caller never
// asks for the intro, which is the model's own state after start().
SmartSearchState smartShotState(SmartShotForm form) {
  SmartSearchState s;
  if (form == SmartShotForm::loading) {
    s.isLoading = true;
    return s;
  }
  if (form == SmartShotForm::message) {
    s.error = "smart_search_daily_limit";
    s.remaining = 0;
    return s;
  }
  // The loop below indexes this array from 0 to 8, so it needs at least nine names.
  static const char* names[] = {"Harbour Lights", "Second Summer", "Falling Stars",
                                "Northern Line",  "Paper Moons",   "Silver Coast",
                                "Long Weekend",   "Glass Garden",  "Night Ferry"};
  SmartSearchResult r;
  r.status = "ok";
  r.limit = 20;
  r.remaining = 7;
  r.reference = SmartSearchReference{.type = "movie", .title = "Intouchables"};
  for (int i = 0; i < 9; ++i) {
    Channel c;
    // Gives the ids tmdb:100 to tmdb:108, a different one for each card.
    c.id = "tmdb:" + std::to_string(100 + i);
    c.type = "movie";
    c.name = names[i];
    r.items.push_back(std::move(c));
  }
  s.result = std::move(r);
  // The count is written out again because `r` has been moved from by now.
  s.remaining = 7;
  return s;
}

}  // namespace

bool shootSmartSearch(const ShootFile& shoot) {
  const QString page = QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/SmartSearchShot.qml");
  const QString entry = QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/SmartEntryShot.qml");
  struct Form {
    SmartShotForm form;
    const char* name;
  };
  const std::vector<Form> forms{{SmartShotForm::intro, "intro"},
                                {SmartShotForm::loading, "loading"},
                                {SmartShotForm::results, "results"},
                                {SmartShotForm::message, "message"}};
  // Combined with &=, which does not short-circuit: after a failed shot the others are still
  // taken, and the result is false.
  bool ok = true;
  for (const bool tv : {false, true}) {
    PlatformUtils::setTVOverride(tv);
    // TV mode has one size and the dark theme only, the rest two sizes and two themes. With four
    // forms and one entry tile each, that makes 1 × 1 × 5 + 2 × 2 × 5 = 25 shots.
    const auto sizes = tv ? std::vector<std::pair<int, int>>{{1920, 1080}}
                          : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}};
    for (const bool dark : tv ? std::vector<bool>{true} : std::vector<bool>{true, false}) {
      Theme::instance().apply(VisualThemeId::origin, dark ? Brightness::dark : Brightness::light);
      const QString look = dark ? "dark" : "light";
      for (const auto& [width, height] : sizes) {
        for (const Form& form : forms) {
          std::vector<state::ProviderOverride> overrides = test::quietCardOverrides();
          overrides.push_back(currentProfileProvider.overrideWith(
              [](state::Ref&) -> QCoro::Task<Profile> { co_return Profile{.id = "shots"}; }));
          // The model gets plain pointers to the container and the clock, so both are declared
          // before it and destroyed after it.
          state::ProviderContainer container(std::move(overrides));
          FakeClock still;
          auto store = std::make_shared<InMemoryKeyValueStore>();
          SmartSearchPageServices services;
          services.container = &container;
          services.clock = &still;
          services.tv = tv;
          services.openPreferences = [store]() -> QCoro::Task<std::shared_ptr<KeyValueStore>> {
            // The key is set before the store is handed out, so the model finds the reveal marked
            // as seen on its first read.
            co_await store->set(SmartSearchPageModel::kRevealSeenKey, "true");
            co_return store;
          };
          SmartSearchPageModel model(std::move(services));
          model.start();
          settleSmartShot();
          if (form.form != SmartShotForm::intro) {
            model.edit("A comedy under 90 minutes I haven't seen");
            model.show(smartShotState(form.form));
          }
          settleSmartShot();
          // For example tv-smart-search-results-dark-1920x1080, or
          // smart-search-intro-light-500x900 without TV mode.
          const QString name = QString("%1smart-search-%2-%3-%4x%5")
                                   .arg(tv ? "tv-" : "")
                                   .arg(form.name)
                                   .arg(look)
                                   .arg(width)
                                   .arg(height);
          ok &= shoot(page, {{"model", QVariant::fromValue(&model)}}, width, height, name, nullptr);
          // Lets events left over from the shot run while the model still exists.
          settleSmartShot();
        }
        // The entry tile takes no model, so it is shot once per theme and size, outside the loop
        // over the forms.
        const QString name = QString("%1smart-search-entry-%2-%3x%4")
                                 .arg(tv ? "tv-" : "")
                                 .arg(look)
                                 .arg(width)
                                 .arg(height);
        ok &= shoot(entry, {}, width, height, name, nullptr);
      }
    }
  }
  // Without this the TV override from the last pass would carry over into whatever is shot next.
  Theme::instance().apply(VisualThemeId::origin, Brightness::dark);
  PlatformUtils::setTVOverride(std::nullopt);
  return ok;
}

}  // namespace ombrix
