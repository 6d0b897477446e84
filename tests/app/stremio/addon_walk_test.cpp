// An add-on in the real application over the stand-in backend, a stand-in
// panel and the local add-on "evening" (a catalogue for home, the metadata
// of its one film and a stream of it, served with the quick demo media):
// installed from the sources settings by its manifest address, its
// catalogue's rail on home, whose card opens the add-on's title page, whose
// stream plays (decoded frames); then removed, and its rail gone from home.
// The settings are reached by keys, the address typed and sent with Enter,
// the card and the stream chosen by keys and by the mouse.
#include <gtest/gtest.h>

#include "app/home/content_row_model.h"
#include "app/home/home_section_model.h"
#include "core/player/playback_request.h"
#include "runtime/router/router.h"
#include "support/app_walk.h"
#include "support/local_subtitle_addons.h"
#include "support/xvfb_handover.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;

// The add-on's title page, as its home card opens it.
const QString kTitlePage =
    QStringLiteral("/stremio-detail/movie/ev-harbour?addon=org.ombrix.test.evening");

class AddonWalk : public test::AppWalk {
 protected:
  // Whether home shows the add-on's rail among its add-on catalogues.
  bool railShown() const {
    HomeTabModel* tab = homeTab();
    HomeSectionModel* section = tab ? tab->sectionModel("stremioCatalogs") : nullptr;
    if (!section || section->view() != HomeSectionModel::View::rails) return false;
    for (const auto& rail : section->railModels())
      if (rail->title() == "Tonight's picks") return true;
    return false;
  }
  // The backend's installations of the user.
  size_t installed() { return backend->db().query("SELECT id FROM stremio_addons", {}).size(); }
  // From any page to the add-ons page: the settings by the rail's entry,
  // the sources category and its add-ons row by keys.
  void openTheAddonsPage() {
    ASSERT_TRUE(processEventsUntil([&] { return visible("side-navigation-settings") != nullptr; }));
    click(visible("side-navigation-settings"));
    ASSERT_TRUE(at("/settings"));
    ASSERT_TRUE(focusOn("settingsSearchRow"));
    for (int i = 0; i < 12 && focusedName() != "settingsCategory-sources"; ++i) tap(Qt::Key_Down);
    ASSERT_TRUE(focusOn("settingsCategory-sources"));
    tap(Qt::Key_Return);
    ASSERT_TRUE(at("/settings/sources"));
    ASSERT_TRUE(processEventsUntil([&] { return visible("stremio") != nullptr; }));
    ASSERT_TRUE(tabTo("stremio"));
    tap(Qt::Key_Return);
    ASSERT_TRUE(at("/settings/stremio-addons"));
  }
  // Escape, page by page, until home shows.
  void backHome() {
    ASSERT_TRUE(processEventsUntil([&] {
      if (location() != "/home") tap(Qt::Key_Escape);
      return location() == "/home";
    })) << location().toStdString();
  }
  // The home feed with the add-on's rail, its first card in view.
  QQuickItem* railCard() {
    return railShown() ? homeCardInView("stremioCatalogs", "contentCard-0") : nullptr;
  }
  // The title page of the add-on's film, its stream offered.
  void expectTheTitlePage() {
    ASSERT_TRUE(at(kTitlePage));
    ASSERT_TRUE(processEventsUntil([&] {
      QQuickItem* title = visible("stremioDetailTitle");
      return title && title->property("text").toString() == "Harbour Lights" &&
             visible("stremioStreamChip-0");
    })) << "the page shows the film and its stream";
  }
  // The stream plays from the add-on's address; Back returns to the page.
  void expectTheStreamPlays() {
    ASSERT_TRUE(at("/player"));
    const auto request = PlaybackRequest::fromExtra(content()->appRouter().router().state().extra);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->streamUrl(), addons.base("evening") + "/media/film.mp4");
    EXPECT_TRUE(framesDrawnOf(request->streamUrl(), 60s));
    closePlayer();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(at(kTitlePage));
  }

  test::LocalSubtitleAddons addons{test::quickDemoMedia()};
};

TEST_F(AddonWalk, InstalledItsRailLeadsToItsTitleWhichPlaysThenRemoved) {
  // The player draws (and so decodes) only with a display that has OpenGL.
  if (test::handOverToXvfb("AddonWalk.InstalledItsRailLeadsToItsTitleWhichPlaysThenRemoved",
                           "1280x800x24"))
    return;
  launch();
  ASSERT_NO_FATAL_FAILURE(signUpAndOnboard("addon.viewer@example.com", panel));
  ASSERT_TRUE(uncovered());

  // Installed by its manifest address, typed and sent with Enter: its row
  // shows, the backend keeps it.
  ASSERT_NO_FATAL_FAILURE(openTheAddonsPage());
  ASSERT_TRUE(processEventsUntil([&] { return visible("stremioAddonUrl") != nullptr; }));
  click(visible("stremioAddonUrl"));
  ASSERT_TRUE(focusOn("stremioAddonUrl-input"));
  type(QString::fromStdString(addons.base("evening") + "/manifest.json"));
  tap(Qt::Key_Return);
  ASSERT_TRUE(processEventsUntil([&] { return installed() == 1; }))
      << "the backend has no installation";
  ASSERT_TRUE(processEventsUntil([&] {
    QQuickItem* list = visible("stremioAddonList");
    return list && list->property("count").toInt() == 1;
  })) << "the page lists no add-on";

  // Back home, the catalogue's rail shows; Enter on its card opens the
  // title.
  ASSERT_NO_FATAL_FAILURE(backHome());
  QQuickItem* card = nullptr;
  ASSERT_TRUE(processEventsUntil([&] {
    card = railCard();
    return card != nullptr;
  })) << homeState();
  card->forceActiveFocus(Qt::TabFocusReason);
  ASSERT_TRUE(focusOn("contentCard-0"));
  tap(Qt::Key_Return);
  ASSERT_NO_FATAL_FAILURE(expectTheTitlePage());
  // The stream chip by Tab and Enter.
  ASSERT_TRUE(tabTo("stremioStreamChip-0"));
  tap(Qt::Key_Return);
  ASSERT_NO_FATAL_FAILURE(expectTheStreamPlays());

  // The mouse: back home, the card and the chip clicked.
  tap(Qt::Key_Escape);
  ASSERT_TRUE(at("/home"));
  ASSERT_TRUE(processEventsUntil([&] {
    if (location() != "/home") return true;
    if (QQuickItem* shown = railCard()) click(shown);
    return location() != "/home";
  }));
  ASSERT_NO_FATAL_FAILURE(expectTheTitlePage());
  click(visible("stremioStreamChip-0"));
  ASSERT_NO_FATAL_FAILURE(expectTheStreamPlays());

  // Removed from its row, confirmed: the page lists none, the backend keeps
  // none, and home shows no rail of it.
  ASSERT_NO_FATAL_FAILURE(backHome());
  ASSERT_NO_FATAL_FAILURE(openTheAddonsPage());
  ASSERT_TRUE(processEventsUntil([&] { return visible("stremioAddonRemove") != nullptr; }));
  click(visible("stremioAddonRemove"));
  ASSERT_TRUE(processEventsUntil([&] { return visible("stremioRemoveConfirm") != nullptr; }));
  click(visible("stremioRemoveConfirm"));
  ASSERT_TRUE(processEventsUntil([&] { return installed() == 0; }))
      << "the backend keeps the installation";
  ASSERT_TRUE(processEventsUntil([&] {
    QQuickItem* list = visible("stremioAddonList");
    return !list || list->property("count").toInt() == 0;
  }));
  ASSERT_NO_FATAL_FAILURE(backHome());
  ASSERT_TRUE(processEventsUntil([&] { return homeTab() && !railShown(); })) << homeState();
}

}  // namespace
}  // namespace ombrix
