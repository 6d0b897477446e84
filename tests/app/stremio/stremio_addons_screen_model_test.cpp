// The add-ons screen's model: its save loop against the stand-in backend,
// and the install field, the configure address and the order it keeps
// over a list of its own.
#include <gtest/gtest.h>

#include "app/stremio/stremio_addons_screen_model.h"
#include "backend/routes.h"
#include "providers/profile_cells.h"
#include "providers/stremio_addon_cells.h"
#include "runtime/platform/clipboard.h"
#include "support/app_database_override.h"
#include "support/backend_fixture.h"
#include "support/local_subtitle_addons.h"

namespace ombrix::test {
namespace {

struct Notice {
  QString message;
  std::optional<SnackBarAction> action;
};

// The services keep pointers and references to all four arguments, so these must outlive the model
// built from them.
StremioAddonsScreenServices recordingServices(state::ProviderContainer& container,
                                              std::vector<Notice>& notices,
                                              MemoryClipboard& clipboard,
                                              std::vector<QUrl>& opened) {
  StremioAddonsScreenServices s;
  s.container = &container;
  s.notify = [&notices](const QString& m, std::optional<SnackBarAction> a) {
    notices.push_back({m, std::move(a)});
  };
  s.clipboard = &clipboard;
  s.openUrl = [&opened](const QUrl& url) { opened.push_back(url); };
  return s;
}

std::vector<std::string> namesOf(const StremioAddonRowsModel& rows) {
  std::vector<std::string> out;
  for (const auto& e : rows.entries()) out.push_back(e.name);
  return out;
}

class StremioAddonsScreenSaving : public BackendTest {
 protected:
  void SetUp() override {
    BackendTest::SetUp();
    const std::string owner = signUp("screen@example.com");
    standin::insertProfile(backend->db(), owner, {{"id", "p1"}, {"name", "One"}}, 1000);
    container = std::make_unique<state::ProviderContainer>(std::vector<state::ProviderOverride>{
        standinClientOverride(), appDatabaseIn(dir.path()),
        currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
          co_return Profile{"p1", "One"};
        })});
    auto& actions = *container->read(stremioAddonActionsProvider);
    // Awaited one by one, so the list starts in this order: Test Subtitles, Catalog Only, Test
    // Streams.
    for (const char* name : {"subs", "catalog", "streams"})
      await(actions.install(addons.base(name) + "/manifest.json"));
  }
  void TearDown() override {
    // The model goes first, since its services point at the container.
    model.reset();
    container.reset();
    BackendTest::TearDown();
  }

  TempDir dir;
  LocalSubtitleAddons addons;
  std::unique_ptr<state::ProviderContainer> container;
  std::unique_ptr<StremioAddonsScreenModel> model;
  std::vector<Notice> notices;
  MemoryClipboard clipboard;
  std::vector<QUrl> opened;
};

TEST_F(StremioAddonsScreenSaving, QuickMovesSendTheFirstOrderThenOnlyTheLast) {
  model = std::make_unique<StremioAddonsScreenModel>(
      recordingServices(*container, notices, clipboard, opened));
  model->start();
  ASSERT_TRUE(processEventsUntil([&] { return model->rows()->count() == 3; }));
  EXPECT_EQ(namesOf(*model->rows()),
            (std::vector<std::string>{"Test Subtitles", "Catalog Only", "Test Streams"}));
  std::vector<std::string> ids;
  for (const auto& e : model->rows()->entries()) ids.push_back(e.id);

  const std::string path = "/profiles/p1/stremio-addons/reorder";
  // Holds only the first PUT for 300 ms. The moves below follow one another without running events
  // in between, so the second and third are made while the first save is still open.
  backend->script("PUT", path, standin::Fault{.delay = std::chrono::milliseconds(300), .times = 1});
  model->moveDown(0);  // sent at once: B A C
  model->moveDown(1);  // waits: B C A
  model->moveDown(0);  // replaces it: C B A
  // The rows already show the last order here, before any save has been answered.
  EXPECT_EQ(namesOf(*model->rows()),
            (std::vector<std::string>{"Test Streams", "Catalog Only", "Test Subtitles"}));
  ASSERT_TRUE(processEventsUntil([&] { return !model->saving(); }));
  std::vector<nlohmann::json> sent;
  for (const auto& call : backend->calls())
    if (call.method == "PUT" && call.path == path) sent.push_back(nlohmann::json::parse(call.body));
  ASSERT_EQ(sent.size(), 2u);
  // The ids were taken before the moves, so A, B, C are ids 0, 1, 2. The first request carries B A
  // C, the second C B A; the middle order B C A is never sent.
  EXPECT_EQ(sent[0]["addon_ids"], (nlohmann::json{ids[1], ids[0], ids[2]}));
  EXPECT_EQ(sent[1]["addon_ids"], (nlohmann::json{ids[2], ids[1], ids[0]}));
  EXPECT_TRUE(notices.empty());
  ASSERT_TRUE(
      processEventsUntil([&] { return namesOf(*model->rows()).front() == "Test Streams"; }));
}

// The name is derived from the id, so "b" gives "Addon b", the name the removal text is checked
// for.
StremioAddonEntry listed(const std::string& id, const std::string& transport) {
  StremioAddonEntry e;
  e.id = id;
  e.name = "Addon " + id;
  e.transportUrl = transport;
  e.manifest.types = {"movie", "series"};
  return e;
}

TEST(StremioAddonsScreen, InstallNeedsTextAndConfigureOpensOnlyWebPages) {
  // The two entries differ where configure matters: the first is an https address with a query,
  // the second an ftp address without one.
  state::ProviderContainer container({stremioAllAddonsProvider.overrideWithData(
      std::vector<StremioAddonEntry>{listed("a", "https://addon.example/abc/manifest.json?x"),
                                     listed("b", "ftp://addon.example/abc/manifest.json")})});
  std::vector<Notice> notices;
  MemoryClipboard clipboard;
  std::vector<QUrl> opened;
  StremioAddonsScreenModel model(recordingServices(container, notices, clipboard, opened));
  model.start();
  ASSERT_TRUE(processEventsUntil([&] { return model.rows()->count() == 2; }));
  EXPECT_EQ(model.state(), StremioAddonsScreenModel::ListState::ready);
  EXPECT_EQ(model.rows()->data(model.rows()->index(0), StremioAddonRowsModel::types).toString(),
            QStringLiteral("movie, series"));
  // The ends of the list: the first row cannot move up and the last cannot move down.
  EXPECT_FALSE(
      model.rows()->data(model.rows()->index(0), StremioAddonRowsModel::canMoveUp).toBool());
  EXPECT_FALSE(
      model.rows()->data(model.rows()->index(1), StremioAddonRowsModel::canMoveDown).toBool());
  EXPECT_EQ(model.removeConfirmText(1), QStringLiteral("Remove Addon b from your account?"));

  EXPECT_FALSE(model.canInstall());
  model.setUrl(QStringLiteral("   "));
  EXPECT_FALSE(model.canInstall()) << "a field of spaces";
  // Calling install directly, past the disabled state, must not start anything for a blank field
  // either.
  model.install();
  EXPECT_FALSE(model.installing());
  // Spaces around an address do not count against it, unlike a field of nothing but spaces.
  model.setUrl(QStringLiteral(" https://x.example/manifest.json "));
  EXPECT_TRUE(model.canInstall());

  // The address is the manifest's with its last path segment replaced and the query kept:
  // /abc/manifest.json?x becomes /abc/configure?x. It is on the clipboard before the notice's
  // action is pressed; pressing the action is what opens it.
  model.configure(0);
  EXPECT_EQ(clipboard.text(), QStringLiteral("https://addon.example/abc/configure?x"));
  ASSERT_EQ(notices.size(), 1u);
  ASSERT_TRUE(notices[0].action);
  notices[0].action->onPressed();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].toString(), QStringLiteral("https://addon.example/abc/configure?x"));

  // An ftp address is still rewritten and copied; the scheme matters only when the action is
  // pressed.
  model.configure(1);
  EXPECT_EQ(clipboard.text(), QStringLiteral("ftp://addon.example/abc/configure"));
  notices.back().action->onPressed();
  EXPECT_EQ(opened.size(), 1u) << "only http and https reach the desktop";
  // One notice from the first configure, one from the second, and a third from the pressed action,
  // which reports instead of opening. The third repeats the first one's message but offers no
  // action, so there is nothing further to press.
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(notices.back().message, notices[0].message);
  EXPECT_FALSE(notices.back().action);
}

}  // namespace
}  // namespace ombrix::test
