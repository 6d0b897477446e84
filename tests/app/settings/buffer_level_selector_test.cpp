// The buffer level rows for films and live television over a stored value
// that arrives when the test lets it.
#include <gtest/gtest.h>

#include "app/settings/buffer_level_selector.h"
#include "base/async/shared_completion.h"
#include "runtime/l10n/app_localizations.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

struct BufferStoreStub {
  std::optional<std::string> stored;
  std::shared_ptr<SharedCompletion> gate = std::make_shared<SharedCompletion>();
  std::vector<std::pair<bool, std::string>> saves;

  BufferLevelStore store() {
    return {[this](bool) -> QCoro::Task<std::optional<std::string>> {
              auto waiting = gate->wait();
              co_await std::move(waiting);
              co_return stored;
            },
            [this](bool live, std::string key) -> QCoro::Task<void> {
              saves.emplace_back(live, std::move(key));
              co_return;
            }};
  }
};

TEST(BufferLevelSelector, RowsShowNothingUntilReadAndDescribeTheLiveDelay) {
  AppLocalizations::instance().setLocale({"en", ""});
  BufferStoreStub films;
  BufferLevelSelector vod(false, films.store());
  vod.load();
  EXPECT_FALSE(vod.loaded());
  films.stored = "high";
  films.gate->complete();
  ASSERT_TRUE(test::processEventsUntil([&] { return vod.loaded(); }));
  EXPECT_EQ(vod.title(), "Movie and series buffer");
  EXPECT_EQ(vod.currentKey(), "high");
  EXPECT_EQ(vod.shortText(), "60s");
  EXPECT_EQ(vod.description(), "Auto = adapts to device and grows during cuts");
  EXPECT_EQ(vod.menuLabels(), (QStringList{"Auto", "Low (15s)", "Medium (30s)", "High (60s)",
                                           "Maximum (120s)", "Ultra (240s)"}));
  EXPECT_EQ(BufferLevelSelector::keysFor(false).front(), "auto") << "films never offer none";

  BufferStoreStub live;
  BufferLevelSelector tv(true, live.store());
  tv.load();
  live.gate->complete();
  ASSERT_TRUE(test::processEventsUntil([&] { return tv.loaded(); }));
  EXPECT_EQ(tv.currentKey(), "auto") << "a missing value reads as auto";
  EXPECT_EQ(tv.shortText(), "Auto");
  EXPECT_EQ(tv.menuLabels().front(), "None");
  tv.choose(3);  // medium
  EXPECT_EQ(tv.currentKey(), "medium");
  EXPECT_EQ(tv.description(), "Starts about 15s behind live");
  tv.choose(0);
  EXPECT_EQ(tv.shortText(), "None");
  EXPECT_EQ(tv.description(), "Starts about 0s behind live");
  EXPECT_EQ(live.saves,
            (std::vector<std::pair<bool, std::string>>{{true, "medium"}, {true, "none"}}));

  // In another language the menu keeps "Auto", the closed dropdown follows it.
  AppLocalizations::instance().setLocale({"de", ""});
  tv.choose(1);
  EXPECT_EQ(tv.menuLabels().at(1), "Auto");
  EXPECT_EQ(tv.shortText(), AppLocalizations::instance().qualityAuto());
  AppLocalizations::instance().setLocale({"en", ""});
}

}  // namespace
}  // namespace ombrix
