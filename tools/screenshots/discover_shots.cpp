/*
 * Drives the discover wizard into five situations and takes a picture of each through the `shoot`
 * callback. Every picture gets its own container and wizard, so no choices or query results carry
 * over from the one before. `arrange` brings the wizard to the wanted form by calling its methods
 * in sequence, and the event loop then runs before the shot. Suggestions come from an override of
 * discoverProvider that looks only at the query's type.
 */
#include "discover_shots.h"

#include <QCoreApplication>

#include "app/search/discover_wizard_model.h"
#include "providers/discover_cells.h"
#include "runtime/platform/platform_utils.h"
#include "support/card_cell_overrides.h"

namespace ombrix {

namespace {

// Twelve suggestions for films, none for series.
std::unique_ptr<state::ProviderContainer> discoverShotContainer() {
  std::vector<state::ProviderOverride> overrides = test::quietCardOverrides();
  overrides.push_back(discoverProvider.overrideWith(
      state::FutureProvider<std::vector<DiscoverItem>>::family<DiscoverQuery>(
          [](state::Ref&, DiscoverQuery q) -> QCoro::Task<std::vector<DiscoverItem>> {
            // The loop bound 12 below must not exceed the number of titles here.
            static const char* titles[] = {"Harbour Lights", "Second Summer",   "Falling Stars",
                                           "Northern Line",  "The Quiet Field", "Paper Moons",
                                           "Silver Coast",   "Long Weekend",    "Glass Garden",
                                           "Night Ferry",    "Open Roads",      "Small Hours"};
            std::vector<DiscoverItem> items;
            // Any type other than "series" gets the full dozen, with ids 100 to 111, years 2010 to
            // 2021 and ratings rising from 6.5 to 8.7.
            if (q.type != "series")
              for (int64_t i = 0; i < 12; ++i)
                items.push_back({.tmdbId = 100 + i,
                                 .type = "movie",
                                 .title = titles[i],
                                 .year = 2010 + i,
                                 .rating = 6.5 + 0.2 * static_cast<double>(i)});
            co_return items;
          })));
  return std::make_unique<state::ProviderContainer>(std::move(overrides));
}

// Ten rounds rather than one, because handling an event can queue more work.
void settleDiscoverShot() {
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
}

enum class DiscoverShotForm { type, mood, refine, results, empty };

// The forms build on one another, and each returns as soon as its state is reached: `type` leaves
// the wizard as started, `mood` stops at step 2 and `refine` at step 3 with its filters set.
// `results` and `empty` run to the end and differ only in the type chosen; "series" is the one the
// container answers with nothing.
void arrange(DiscoverWizardModel& wizard, DiscoverShotForm form) {
  if (form == DiscoverShotForm::type) return;
  wizard.selectType(form == DiscoverShotForm::empty ? "series" : "movie");
  wizard.toggleMood(35);
  wizard.toggleMood(53);
  if (form == DiscoverShotForm::mood) {
    wizard.goToStep(2);
    return;
  }
  wizard.goToStep(3);
  wizard.setRuntime("standard");
  wizard.setGoodOnly(true);
  if (form == DiscoverShotForm::refine) return;
  wizard.seeResults();
}

}  // namespace

// Five forms at three sizes, two off TV and one on TV, give 15 pictures. A failure makes the
// result false without stopping the rest.
bool shootDiscoverWizard(const ShootFile& shoot) {
  const QString page =
      QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/DiscoverWizardShot.qml");
  struct Form {
    DiscoverShotForm form;
    const char* name;
  };
  const std::vector<Form> forms{{DiscoverShotForm::type, "type"},
                                {DiscoverShotForm::mood, "mood"},
                                {DiscoverShotForm::refine, "refine"},
                                {DiscoverShotForm::results, "results"},
                                {DiscoverShotForm::empty, "empty"}};
  bool ok = true;
  for (const bool tv : {false, true}) {
    PlatformUtils::setTVOverride(tv);
    const auto sizes = tv ? std::vector<std::pair<int, int>>{{1920, 1080}}
                          : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}};
    for (const Form& form : forms) {
      for (const auto& [width, height] : sizes) {
        // Declared before the wizard, which holds a raw pointer to it: locals are destroyed in
        // reverse order, so the wizard goes first.
        auto container = discoverShotContainer();
        DiscoverWizardModel wizard(
            DiscoverWizardModel::Services{.container = container.get(), .tv = tv, .push = {}});
        wizard.start();
        arrange(wizard, form.form);
        settleDiscoverShot();
        const QString name = QString("%1discover-%2-%3x%4")
                                 .arg(tv ? "tv-" : "")
                                 .arg(form.name)
                                 .arg(width)
                                 .arg(height);
        ok &= shoot(page, {{"model", QVariant::fromValue(&wizard)}}, width, height, name, nullptr);
        // Lets work queued by the shot run while the wizard and the container still exist, as both
        // are destroyed at the end of this pass.
        settleDiscoverShot();
      }
    }
  }
  PlatformUtils::setTVOverride(std::nullopt);
  return ok;
}

}  // namespace ombrix
