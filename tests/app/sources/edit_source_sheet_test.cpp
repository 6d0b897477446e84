// The edit-source sheet on the stand-in backend: what a save sends, how it
// closes, what it invalidates, and the messages that refuse a save.
#include "sources_page_fixture.h"

#include "app/sources/edit_source_sheet_model.h"
#include "core/epg/local_epg_refresh_service.h"

namespace ombrix::test {
namespace {

using tools::XtreamPanel;

// Runs the editor without a sources page, through the same function for every test here except the
// last, which goes through the page's own action.
class EditSourceSheetTest : public SourcesPageFixture {
 protected:
  // An unknown id marks the test as failed and returns an empty source, so the caller carries on
  // instead of stopping at once.
  Source sourceOf(const std::string& id) {
    const auto list = await(container->read(sourcesProvider.future()));
    for (const Source& s : list)
      if (s.id == id) return s;
    ADD_FAILURE() << "no source " << id;
    return {};
  }
  // Opens the editor of `id`; `sheet` is the open sheet afterwards.
  QCoro::Task<std::optional<SourceEditKind>> open(const std::string& id) {
    // The returned task ends only when the sheet closes, with the kind of edit, or with nothing
    // after a dismissal. Tests therefore keep it, wait for `sheet`, submit or dismiss, and await
    // it last; awaiting it first would wait for a sheet that nobody closes.
    EditSourceSheetServices services;
    services.container = container.get();
    services.showSnackBar = [this](const QString& text) { snacks.push_back(text); };
    return openSourceEditor(
        services, sourceOf(id), false, [this](EditSourceSheetModel* m) { sheet = m; }, &owner);
  }
  // A missing preference counts as not marked; only the stored text "true" does.
  bool guideMarkedForReplacement(const std::string& id) {
    return prefs->get(LocalEpgRefreshService::replaceGuideKey(id)) ==
           std::optional<std::string>("true");
  }
  QObject owner;
  // Null until the editor hands over its model, which is the sign the tests wait for after open().
  EditSourceSheetModel* sheet = nullptr;
};

TEST_F(EditSourceSheetTest, RenamingIsAMetadataEditThatLeavesTheGuideAlone) {
  XtreamPanel panel(tinyPanel());
  addXtream("a1", "Living room", panel.baseUrl());
  auto closing = open("a1");
  ASSERT_TRUE(processEventsUntil([&] { return sheet != nullptr; }));
  EXPECT_TRUE(sheet->xtreamMode());
  EXPECT_EQ(sheet->host().toStdString(), panel.baseUrl());  // from the stored credentials
  EXPECT_EQ(sheet->password(), "demo");
  // The spaces around the name are there on purpose: the request must carry "Lounge".
  sheet->setName("  Lounge ");
  await(sheet->submitNow());
  EXPECT_EQ(await(std::move(closing)), SourceEditKind::metadata);
  const nlohmann::json body = lastBody("PUT", "/sources/a1");
  EXPECT_EQ(body["name"], "Lounge");
  // An untouched guide address is left out of the request, whereas the playlist address is sent
  // even when only the name changed.
  EXPECT_FALSE(body.contains("epg_url"));
  EXPECT_EQ(body["url"], panel.baseUrl() + "/get.php?username=demo&password=demo&type=m3u_plus");
  EXPECT_FALSE(guideMarkedForReplacement("a1"));
}

TEST_F(EditSourceSheetTest, APlaylistTurnedXtreamIsAConnectionEditThatRenewsTheGuide) {
  XtreamPanel panel(tinyPanel());
  addPlaylist("p1", "Playlist", panel.baseUrl() + "/plain.m3u");
  auto closing = open("p1");
  ASSERT_TRUE(processEventsUntil([&] { return sheet != nullptr; }));
  EXPECT_FALSE(sheet->xtreamMode());
  sheet->setXtreamMode(true);
  // The trailing slash has to be dropped when the address is put together from host, username and
  // password.
  sheet->setHost(QString::fromStdString(panel.baseUrl() + "/"));
  sheet->setUsername("demo");
  sheet->setPassword("demo");
  await(sheet->submitNow());
  EXPECT_EQ(await(std::move(closing)), SourceEditKind::connection);
  const nlohmann::json body = lastBody("PUT", "/sources/p1");
  // No double slash before get.php.
  EXPECT_EQ(body["url"], panel.baseUrl() + "/get.php?username=demo&password=demo&type=m3u_plus");
  EXPECT_FALSE(body.contains("epg_url"));
  // The guide address was not edited, but the new connection alone is enough to mark the guide for
  // replacement.
  EXPECT_TRUE(guideMarkedForReplacement("p1"));
}

TEST_F(EditSourceSheetTest, MissingCredentialsOpenEmptyAndRefusalsSendNothing) {
  XtreamPanel panel(tinyPanel());
  // The row is inserted directly, with no address, username or password, so the sheet has nothing
  // to fill its fields from.
  standin::insertSource(server->db(), userId,
                        {{"id", "x1"}, {"name", "Bare"}, {"source_type", "xtream"}});
  addPlaylist("p1", "Playlist", panel.baseUrl() + "/plain.m3u");
  auto closing = open("x1");
  ASSERT_TRUE(processEventsUntil([&] { return sheet != nullptr; }));
  EXPECT_TRUE(sheet->host().isEmpty());
  EXPECT_TRUE(sheet->username().isEmpty());
  EXPECT_TRUE(sheet->password().isEmpty());
  server->clearCalls();
  struct Case {
    const char* what;
    std::function<void(EditSourceSheetModel&)> edit;
    const char* error;
  };
  // The cases run in order on one sheet and build on each other's values. The second restores the
  // name that the first blanked, and the last changes only the guide because the fourth left a
  // valid playlist address. Reordering them can bring up a different message.
  const std::vector<Case> cases{
      {"empty name", [](auto& m) { m.setName(" "); }, "Name is required"},
      {"missing Xtream values",
       [](auto& m) {
         m.setName("Bare");
         m.setHost("http://panel.test");
         m.setUsername("ada");
       },
       "All fields are required"},
      {"empty playlist address",
       [](auto& m) {
         m.setXtreamMode(false);
         m.setUrl("  ");
       },
       "URL is required"},
      {"guide without scheme",
       [](auto& m) {
         m.setUrl("http://panel.test/list.m3u");
         m.setEpgUrl("panel.test/guide.xml");
       },
       "Enter a valid URL"},
      {"ftp guide", [](auto& m) { m.setEpgUrl("ftp://panel.test/guide.xml"); },
       "Enter a valid URL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.edit(*sheet);
    await(sheet->submitNow());
    EXPECT_EQ(sheet->errorText(), c.error);
    // A refusal must leave the sheet open, because the next case goes on editing it.
    EXPECT_TRUE(sheet->isOpen());
  }
  // The calls were cleared before the cases, so zero means that all five were refused before any
  // request was sent.
  EXPECT_EQ(server->count("PUT", profilePath("/sources/x1")), 0u);
  // Switching the format clears the message.
  sheet->setXtreamMode(true);
  EXPECT_TRUE(sheet->errorText().isEmpty());
  // Without this the task from open() would never end; its empty result tells a dismissal from a
  // save.
  sheet->dismiss();
  EXPECT_EQ(await(std::move(closing)), std::nullopt);
}

TEST_F(EditSourceSheetTest, AFailedSaveKeepsTheSheetOpenWithTheGenericMessage) {
  XtreamPanel panel(tinyPanel());
  addPlaylist("p1", "Playlist", panel.baseUrl() + "/plain.m3u");
  auto closing = open("p1");
  ASSERT_TRUE(processEventsUntil([&] { return sheet != nullptr; }));
  // Only the first save fails, so the second submit can succeed on the same sheet.
  server->script("PUT", profilePath("/sources/p1"), {.status = 500, .times = 1});
  sheet->setEpgUrl("https://guide.test/xmltv.xml");
  await(sheet->submitNow());
  EXPECT_TRUE(sheet->isOpen());
  EXPECT_FALSE(sheet->saving());
  EXPECT_EQ(sheet->errorText(),
            "Something didn't work. Please try again. If it keeps failing, please report it.");
  // Nothing is entered again: the guide address typed before the failure must still be there and
  // reach the server.
  await(sheet->submitNow());
  EXPECT_EQ(await(std::move(closing)), SourceEditKind::metadata);
  EXPECT_EQ(lastBody("PUT", "/sources/p1")["epg_url"], "https://guide.test/xmltv.xml");
  // A changed guide address counts as a metadata edit and still marks the guide. The kind of edit
  // and the mark are decided separately, since a rename is also metadata but leaves the guide
  // alone.
  EXPECT_TRUE(guideMarkedForReplacement("p1"));
}

TEST_F(EditSourceSheetTest, AConnectionEditOfThePendingFirstSourceRetriesItsImport) {
  XtreamPanel panel(tinyPanel());
  addPlaylist("p1", "Playlist", panel.baseUrl() + "/plain.m3u");
  std::vector<std::pair<std::string, std::string>> retries;
  // Stands for a first import still pending for this user and profile; the retry below is expected
  // with this profile's id.
  FirstSetup setup{userId, kSourcesPageProfile, true};
  SourcesPageServices services = pageServices();
  services.pendingFirstImport = [&setup] { return std::optional<FirstSetup>(setup); };
  services.retryFirstImport = [&retries](std::string profile,
                                         std::string source) -> QCoro::Task<void> {
    retries.emplace_back(profile, source);
    co_return;
  };
  // The services go in at construction, so the page is built only after both first-import hooks
  // are in place.
  page = std::make_unique<SourcesPageModel>(services);
  page->start();
  // A metadata edit: no retry.
  auto action = page->performSourceAction("edit-first-source:p1");
  // The action stays open as long as its editor does, so it is awaited only after the submit.
  ASSERT_TRUE(processEventsUntil([&] { return page->editor() != nullptr; }));
  page->editor()->setName("Renamed");
  await(page->editor()->submitNow());
  await(std::move(action));
  EXPECT_TRUE(retries.empty());
  EXPECT_EQ(pops, 0);
  // A new address: back to where the user came from, then the retry.
  action = page->performSourceAction("edit-first-source:p1");
  ASSERT_TRUE(processEventsUntil([&] { return page->editor() != nullptr; }));
  page->editor()->setUrl(
      QString::fromStdString(panel.baseUrl() + "/get.php?username=demo&password=demo"));
  await(page->editor()->submitNow());
  await(std::move(action));
  EXPECT_EQ(pops, 1);
  // Exactly one entry after two edits: the rename added none and the new address added one.
  ASSERT_EQ(retries.size(), 1u);
  EXPECT_EQ(retries[0], std::make_pair(std::string(kSourcesPageProfile), std::string("p1")));
  // An id that no longer exists does nothing.
  await(page->performSourceAction("edit-first-source:gone"));
  // No editor opens for an unknown id, so the action could be awaited directly without submitting
  // anything.
  EXPECT_EQ(page->editor(), nullptr);
}

}  // namespace
}  // namespace ombrix::test
