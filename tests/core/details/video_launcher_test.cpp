/*
 * Checks which links a video launcher hands to the system, how a failed start surfaces, and how a
 * remembered player is cleared. The starter is injected as a callback, so no program runs and the
 * tests see the exact command. Preferences live in in-memory stores set up through static state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/details/video_launcher.h"
#include "core/preferences/token_storage.h"
#include "runtime/platform/in_memory_key_value_store.h"
#include "runtime/platform/in_memory_secure_storage.h"
#include "support/debug_lines.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;

TEST(VideoLauncher, OnlyWebLinksWithAHostReachTheSystemHandler) {
  const struct {
    const char* link;
    bool opened;
  } cases[] = {
      {"https://videos.example/watch?v=1", true},
      {"HTTP://videos.example/t.mp4", true},
      {"file:///home/ada/video.mp4", false},
      {"smb://nas/share/video.mkv", false},
      {"mailto:ada@example.com", false},
      {"https:///no-host", false},
      {"javascript:alert(1)", false},
      {"not a link", false},
      {"", false},
  };
  for (const auto& c : cases) {
    std::vector<QStringList> started;
    VideoLauncher launcher(UrlLauncher([&](const QString& program, const QStringList& arguments) {
      started.push_back(QStringList{program} + arguments);
      return true;
    }));
    // Created before the launch so that it can catch the refusal line, and fresh for each case so
    // that the counts don't add up.
    test::DebugLines lines;
    await(launcher.launch(c.link));
    EXPECT_EQ(started.size(), c.opened ? 1u : 0u) << c.link;
    EXPECT_EQ(lines.starting("[videos] refused").size(), c.opened ? 0u : 1u) << c.link;
    // The size check above isn't fatal, so this guard keeps a failed case from reading an empty
    // list.
    if (c.opened && !started.empty()) {
      EXPECT_EQ(started[0].front(), UrlLauncher::kHandler);
    }
  }
}

TEST(VideoLauncher, AHandlerThatCannotStartIsTheCallersFailure) {
  VideoLauncher launcher(UrlLauncher([](const QString&, const QStringList&) { return false; }));
  // A link that is refused only logs a line, whereas an accepted link whose program won't start
  // throws.
  EXPECT_THROW(await(launcher.launch("https://videos.example/1")), UrlLaunchError);
}

TEST(VideoLauncher, ResettingThePreferenceForgetsTheRememberedApplication) {
  // The storage is shared by the whole process; resetting at both ends keeps these stores from
  // reaching other tests.
  TokenStorage::resetForTesting();
  auto prefs = std::make_shared<InMemoryKeyValueStore>();
  TokenStorage::configure({prefs, std::make_shared<InMemorySecureStorage>(), nullptr});
  await(VideoLauncher::resetPreference());  // never set: nothing changes
  await(TokenStorage::setPref(VideoLauncher::kPreferredVideoAppKey, "mpv"));
  await(VideoLauncher::resetPreference());
  EXPECT_EQ(await(TokenStorage::getPref(VideoLauncher::kPreferredVideoAppKey)), std::nullopt);
  TokenStorage::resetForTesting();
}

}  // namespace
}  // namespace ombrix
