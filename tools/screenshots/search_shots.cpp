/*
 * Renders the search page in canned states and hands each picture to the shoot callback. For each
 * mode, form and window size a new provider container and model are built, three recent terms are
 * added, and a ready-made state is published over whatever the model holds. The order counts: the
 * state goes in before the field text, and the event loop is pumped between steps because the adds
 * run as detached coroutines. The TV override is static state, so it is cleared at the end.
 */
#include "search_shots.h"

#include <QCoreApplication>

#include "app/qml_modules.h"
#include "app/search/search_screen_model.h"
#include "base/async/async.h"
#include "core/search/search_state.h"
#include "providers/profile_cells.h"
#include "providers/search_cells.h"
#include "runtime/platform/platform_utils.h"
#include "support/card_cell_overrides.h"

namespace ombrix {

namespace {

// The id joins type and index, so one index may serve several types: 4 gives "movie4" and
// "series4", both named "The Quiet Field", while "live" gives "Coast TV 5". Names repeat after
// twelve; the index must not be negative.
Channel shotTitle(int i, const char* type) {
  static const char* names[] = {"Harbour Lights", "Second Summer",   "Falling Stars",
                                "Northern Line",  "The Quiet Field", "Paper Moons",
                                "Silver Coast",   "Long Weekend",    "Glass Garden",
                                "Night Ferry",    "Open Roads",      "Small Hours"};
  Channel c;
  c.id = std::string(type) + std::to_string(i);
  c.type = type;
  c.name = std::string(type) == "live" ? "Coast TV " + std::to_string(i + 1) : names[i % 12];
  return c;
}

enum class SearchShotForm { idle, sections, grid, empty, error };

// Each form returns as soon as its state is complete: idle is a blank state, empty has only the
// query, error adds the flag. Sections and grid go on to fill results.
SearchState shotState(SearchShotForm form) {
  SearchState s;
  if (form == SearchShotForm::idle) return s;
  s.query = "coast";
  if (form == SearchShotForm::empty) return s;
  if (form == SearchShotForm::error) {
    s.hasError = true;
    return s;
  }
  for (int i = 0; i < 8; ++i) s.results.push_back(shotTitle(i, "movie"));
  if (form == SearchShotForm::sections) {
    // Starting at 4 gives the series other leading names than the movies, which start at 0.
    for (int i = 0; i < 5; ++i) s.results.push_back(shotTitle(i + 4, "series"));
    for (int i = 0; i < 4; ++i) s.results.push_back(shotTitle(i, "live"));
    s.actors = {ActorSearchResult{.id = 1, .name = "Mara Coste", .knownFor = "Silver Coast"},
                ActorSearchResult{.id = 2, .name = "Jon Coastley", .knownFor = std::nullopt}};
    s.isLocalSearch = true;
  } else {
    s.typeFilter = "movie";
    s.hasMore = true;
  }
  // The grid claims 64 hits while holding 8, in keeping with hasMore; the sections form reports
  // what it holds, 8 + 5 + 4 = 17.
  s.total = form == SearchShotForm::grid ? 64 : static_cast<int64_t>(s.results.size());
  return s;
}

void settleSearchShot() {
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

}  // namespace

bool shootSearchScreen(const ShootFile& shoot) {
  const QString page =
      moduleQmlUrl(QStringLiteral("Ombrix.Search"), QStringLiteral("SearchScreen.qml")).toString();
  struct Form {
    SearchShotForm form;
    const char* name;
  };
  const std::vector<Form> forms{{SearchShotForm::idle, "idle"},
                                {SearchShotForm::sections, "sections"},
                                {SearchShotForm::grid, "grid"},
                                {SearchShotForm::empty, "no-results"},
                                {SearchShotForm::error, "error"}};
  bool ok = true;
  for (const bool tv : {false, true}) {
    PlatformUtils::setTVOverride(tv);
    const auto sizes = tv ? std::vector<std::pair<int, int>>{{1920, 1080}}
                          : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}};
    for (const Form& form : forms) {
      // TV mode takes two forms at one size and the other mode five forms at two sizes, 12
      // pictures in all.
      if (tv && form.form != SearchShotForm::idle && form.form != SearchShotForm::sections)
        continue;
      for (const auto& [width, height] : sizes) {
        std::vector<state::ProviderOverride> overrides = test::quietCardOverrides();
        overrides.push_back(currentProfileProvider.overrideWith(
            [](state::Ref&) -> QCoro::Task<Profile> { co_return Profile{.id = "shots"}; }));
        state::ProviderContainer container(std::move(overrides));
        // A clock that never moves: the field's text searches nothing.
        FakeClock still;
        SearchScreenServices services;
        services.container = &container;
        services.clock = &still;
        services.tv = tv;
        services.keyboardLanguage = "en";
        // Declared after the container and the clock it points to, so it is destroyed before them.
        SearchScreenModel model(std::move(services), false);
        model.start();
        settleSearchShot();
        auto& recents = container.read(recentSearchesProvider.notifier());
        for (const char* term : {"night ferry", "coast", "harbour lights"})
          detach(recents.add(term), "shots");
        settleSearchShot();
        model.publish(shotState(form.form));
        // The idle form keeps an empty field.
        if (form.form != SearchShotForm::idle) model.edit("coast");
        settleSearchShot();
        const QString name =
            QString("%1search-%2-%3x%4").arg(tv ? "tv-" : "").arg(form.name).arg(width).arg(height);
        // The variant carries a plain pointer, so the model must live through the call. The
        // compound assignment still runs the remaining shots after one fails.
        ok &= shoot(page, {{"model", QVariant::fromValue(&model)}}, width, height, name, nullptr);
        settleSearchShot();
      }
    }
  }
  PlatformUtils::setTVOverride(std::nullopt);
  return ok;
}

}  // namespace ombrix
