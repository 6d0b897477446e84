// The home section reorder sheet's model over a real preference store:
// moves store the resolved order, a hidden section is struck through at
// once, styles per section and per add-on catalogue (none for Continue
// Watching), Reset with no save step, collection rows from the
// configuration, and a failed order load that keeps Reset working.
#include "app/home/home_section_reorder_sheet_model.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core/preferences/token_storage_fixture.h"
#include "core/startup/startup_cache.h"
#include "providers/catalogue_configuration_cells.h"
#include "providers/home_layout_cells.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/menu_profiles.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;
using Ids = std::vector<std::string>;

// The stored order cannot be read.
class UnreadableSectionIds : public HomeSectionIdsNotifier {
 public:
  // The co_return after the throw is never reached, but it makes this a coroutine. The exception
  // is therefore kept in the task and appears when the task is awaited, as a failed read would,
  // instead of escaping from the call.
  QCoro::Task<std::vector<std::string>> build(state::Ref&) override {
    throw std::runtime_error("disk gone");
    co_return {};
  }
};

// Three catalogues for three cases: one with a name, one kept off home, and one without a name.
// The entry's own id differs from the manifest's, which shows which of the two the style keys use.
StremioAddonEntry addonWithCatalogues() {
  StremioAddonEntry a{.id = "inst1", .addonId = "org.cinema", .name = "Cinema"};
  a.manifest.id = "org.cinema";
  a.manifest.catalogs = {
      StremioCatalogRef{.id = "top", .type = "movie", .name = std::string("Top")},
      StremioCatalogRef{.id = "hidden", .type = "movie", .showInHome = false},
      StremioCatalogRef{.id = "fresh", .type = "series"},
  };
  return a;
}

class HomeSectionReorderSheet : public test::TokenStorageTest {
 protected:
  void SetUp() override {
    test::TokenStorageTest::SetUp();
    // The tests compare English texts such as "Poster", so the language is fixed.
    AppLocalizations::instance().setLocale({"en", ""});
  }
  // The model holds a raw pointer to the container and goes first. The container's disposal is
  // awaited while the storage is still set up; the static profile id is cleared before the base
  // class tears down.
  void TearDown() override {
    model.reset();
    if (container) await(container->dispose());
    container.reset();
    StartupCache::setProfileId(std::nullopt);
    test::TokenStorageTest::TearDown();
  }
  // Stored values and the selected profile must be in place before the container and the model
  // exist, since creating the model starts the load. On return the load has ended, either with
  // cards or with the error that failingOrder brings about.
  void open(std::map<std::string, std::string> stored, bool tv = false, bool failingOrder = false) {
    configure(std::move(stored));
    StartupCache::setProfileId(test::kMenuP1);
    TokenStorage::selectPreferenceProfile(test::kMenuP1);
    std::vector<state::ProviderOverride> o;
    CatalogueConfiguration config;
    // Two collections with the same sectionId, so that a test can check they share one card,
    // "catalogue:moods".
    config.collections.push_back(IptvCollectionDefinition{
        .id = "moods:calm", .title = "Calm", .sectionId = "moods", .sectionTitle = "Moods"});
    config.collections.push_back(IptvCollectionDefinition{
        .id = "moods:bold", .title = "Bold", .sectionId = "moods", .sectionTitle = "Moods"});
    o.push_back(catalogueConfigurationProvider.overrideWithData(config));
    o.push_back(stremioAddonsProvider.overrideWithData({addonWithCatalogues()}));
    if (failingOrder) {
      o.push_back(homeSectionIdsProvider.overrideWith(
          [] { return std::make_shared<UnreadableSectionIds>(); }));
    }
    container = std::make_unique<state::ProviderContainer>(std::move(o));
    model = std::make_unique<HomeSectionReorderSheetModel>(container.get(), tv);
    settle();
  }
  // Lets the reads and writes in flight finish.
  void settle() {
    (void)test::processEventsUntil(
        [&] { return model->body() != HomeSectionReorderSheetModel::Body::loading; });
    (void)test::processEventsUntil([] { return false; }, std::chrono::milliseconds(50));
  }
  // Reads the raw stored text under the selected profile's prefix, past the model and its cells;
  // empty when nothing is stored under the key.
  std::optional<std::string> pref(const std::string& key) {
    return stored("profile_pref." + std::string(test::kMenuP1) + "." + key);
  }
  // The result refers into the cards member, which the next call overwrites, so a reference is
  // good only until then. Copy the card, or finish with it, before asking for another. An unknown
  // id records a failure and falls back to the first card.
  const HomeSectionCard& card(const std::string& id) {
    cards = model->cards();
    for (const HomeSectionCard& c : cards) {
      if (c.id == id) return c;
    }
    ADD_FAILURE() << "no card " << id;
    return cards.front();
  }

  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<HomeSectionReorderSheetModel> model;
  std::vector<HomeSectionCard> cards;
};

TEST_F(HomeSectionReorderSheet, DraggingTheFirstCardBelowTheThirdStoresItThird) {
  open({});
  const Ids before = model->order();
  ASSERT_GE(before.size(), 3u);
  EXPECT_EQ(before.back(), "catalogue:moods") << "collection rows from the configuration, once";
  // The second argument is the final position: [a, b, c] becomes [b, c, a].
  model->move(0, 2);
  settle();
  const Ids after = model->order();
  EXPECT_EQ(after[2], before[0]);
  EXPECT_EQ(after[0], before[1]);
  const std::optional<std::string> stored = pref("home_section_order");
  ASSERT_TRUE(stored.has_value());
  // rfind with position 0 can match only at the start, so this is a prefix test; the ids after the
  // first three are left open.
  EXPECT_EQ(stored->rfind(before[1] + "," + before[2] + "," + before[0], 0), 0u) << *stored;
}

TEST_F(HomeSectionReorderSheet, HidingStrikesTheCardAtOnceAndCollectionsFollowTheMoodsSwitch) {
  // The stored id is "iptvMoods", while the card is called "catalogue:moods": one switch stands
  // for every collection row.
  open({{"profile_pref." + std::string(test::kMenuP1) + ".hidden_home_sections", "iptvMoods"}});
  EXPECT_TRUE(card("catalogue:moods").hidden) << "the moods switch hides every collection row";
  const Ids order = model->order();
  // Turns an id into the index the model's methods take, from an order read once; hiding a section
  // isn't expected to move it.
  const auto at = [&](const std::string& id) {
    return static_cast<int>(std::find(order.begin(), order.end(), id) - order.begin());
  };
  // There is deliberately no settle() before the next check, which has to see the change while the
  // write is still under way.
  model->toggleVisibility(at("popularMovies"));
  EXPECT_TRUE(card("popularMovies").hidden) << "before the write completes";
  // The card starts out hidden, so this shows it again, and the shared switch must leave the
  // stored list.
  model->toggleVisibility(at("catalogue:moods"));
  settle();
  EXPECT_FALSE(card("catalogue:moods").hidden);
  EXPECT_TRUE(card("popularMovies").hidden);
  const std::optional<std::string> hidden = pref("hidden_home_sections");
  ASSERT_TRUE(hidden.has_value());
  EXPECT_EQ(hidden->find("iptvMoods"), std::string::npos) << *hidden;
}

TEST_F(HomeSectionReorderSheet, StylesArePerSectionAndPerAddOnCatalogueButNotForContinueWatching) {
  open({});
  const HomeSectionCard& resume = card("continueWatching");
  EXPECT_FALSE(resume.hasStyleArea);
  EXPECT_TRUE(resume.subtitle.isEmpty());
  EXPECT_EQ(card("popularMovies").subtitle, "Poster");
  const HomeSectionCard& addons = card("stremioCatalogs");
  ASSERT_EQ(addons.styles.size(), 2u) << "the catalogue not shown on home has no entry";
  EXPECT_EQ(addons.styles[0].text, "Cinema \u00B7 Top (movie)");
  // A catalogue without a name is labelled with its id, here "fresh".
  EXPECT_EQ(addons.styles[1].text, "Cinema \u00B7 fresh (series)");
  EXPECT_TRUE(addons.subtitle.isEmpty());

  // No card() call comes between reading addons and using its styleKey below, so the reference
  // still holds.
  model->setStyle("popularMovies", static_cast<int>(HomeCardStyle::wide));
  model->setStyle(QString::fromStdString(addons.styles[1].styleKey),
                  static_cast<int>(HomeCardStyle::large));
  settle();
  EXPECT_EQ(card("popularMovies").subtitle, "Wide");
  EXPECT_EQ(card("stremioCatalogs").styles[1].selected, HomeCardStyle::large);
  // An add-on key is built from the manifest id, the type and the catalogue id, so it doesn't
  // contain the entry's "inst1". The exact text also shows that untouched sections aren't written.
  EXPECT_EQ(pref("home_section_card_styles_v1"),
            R"({"popularMovies":"wide","stremio:org.cinema:series:fresh":"large"})");
}

TEST_F(HomeSectionReorderSheet, ResetRestoresEverythingWithoutASaveStep) {
  const std::string p = "profile_pref." + std::string(test::kMenuP1) + ".";
  // Each of the four preferences starts away from its default, so a reset that skipped one would
  // be noticed.
  open({{p + "home_section_order", "recentSeries,popularMovies"},
        {p + "hidden_home_sections", "popularMovies"},
        {p + "home_section_card_styles_v1", R"({"recentSeries":"large"})"},
        {p + "home_featured_section_v1", R"({"hidden":true})"}});
  ASSERT_EQ(model->order().front(), "recentSeries");
  ASSERT_TRUE(card("popularMovies").hidden);
  model->reset();
  settle();
  // An empty stored order resolved with the one collection section gives the default order,
  // computed rather than spelled out so that new sections don't break the test.
  const std::vector<std::string> defaults = resolveHomeSectionOrder({}, {"catalogue:moods"});
  EXPECT_EQ(model->order(), defaults);
  for (const HomeSectionCard& c : model->cards()) {
    EXPECT_FALSE(c.hidden) << c.id;
    for (const HomeSectionStyleChoice& s : c.styles) {
      EXPECT_EQ(s.selected, HomeCardStyle::poster) << s.styleKey;
    }
  }
  // Accepts both a removed key and an empty stored value.
  EXPECT_EQ(pref("home_section_order").value_or(""), "") << "the order forgotten";
  // The featured section isn't among the cards checked above, so its preferences are read from
  // their cell.
  EXPECT_EQ(await(container->read(homeFeaturedSectionProvider.future())),
            HomeFeaturedSectionPreferences{});
}

TEST_F(HomeSectionReorderSheet, AFailedOrderLoadShowsTheErrorWhileResetStillWorks) {
  const std::string p = "profile_pref." + std::string(test::kMenuP1) + ".";
  // Only the order fails to load; the hidden sections are readable and hold a value for the reset
  // to clear.
  open({{p + "hidden_home_sections", "popularMovies"}}, false, true);
  EXPECT_EQ(model->body(), HomeSectionReorderSheetModel::Body::error);
  EXPECT_TRUE(model->errorText().startsWith("Failed to load: "))
      << model->errorText().toStdString();
  model->reset();
  settle();
  // Read from the cell, because the sheet is showing its error and not its cards.
  EXPECT_FALSE(
      await(container->read(hiddenHomeSectionIdsProvider.future())).contains("popularMovies"))
      << "the other resets run beside the failed one";
}

TEST_F(HomeSectionReorderSheet, OneCardIsExpandedAtATime) {
  open({});
  const Ids order = model->order();
  const auto at = [&](const std::string& id) {
    return static_cast<int>(std::find(order.begin(), order.end(), id) - order.begin());
  };
  // Collects the keys of the expanded rows from what the view is given, so two open cards would
  // show as two keys.
  const auto expanded = [&] {
    Ids out;
    for (const QVariant& row : model->rows()) {
      const QVariantMap m = row.toMap();
      if (m.value("expanded").toBool()) out.push_back(m.value("key").toString().toStdString());
    }
    return out;
  };
  model->toggleExpanded(at("continueWatching"));
  EXPECT_TRUE(expanded().empty()) << "no style area, nothing to expand";
  model->toggleExpanded(at("popularMovies"));
  // Opening the second card closes the first without a call for it.
  model->toggleExpanded(at("recentMovies"));
  EXPECT_EQ(expanded(), (Ids{"recentMovies"}));
  // Toggling the open card closes it, and the earlier one doesn't come back.
  model->toggleExpanded(at("recentMovies"));
  EXPECT_TRUE(expanded().empty());
}

}  // namespace
}  // namespace ombrix
