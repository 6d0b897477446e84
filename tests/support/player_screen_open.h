#pragma once

#include <chrono>
#include <memory>

#include <gtest/gtest.h>

#include "core/player/persistent_player_presentation.h"
#include "core/player/player_screen_state.h"
#include "support/fake_unified_player.h"
#include "support/test_support.h"

namespace ombrix::test {

// Opens a player screen for `request` on the presentation, as the application
// does, over the fake engine, and answers it once the engine saw its first
// open (the expectation fails when it sees none within `wait`).
inline PlayerScreenState* openPlayerScreen(PersistentPlayerPresentation& presentation,
                                           PlayerScreenServices services,
                                           const std::shared_ptr<FakeUnifiedPlayer>& engine,
                                           const PlaybackRequest& request,
                                           std::chrono::milliseconds wait) {
  services.presentation = &presentation;
  services.createPlayer = [engine] { return std::static_pointer_cast<UnifiedPlayer>(engine); };
  const PlayerScreen screen = PlayerScreen::fromRequest(request);
  await(presentation.open([services, screen]() -> std::unique_ptr<QObject> {
    auto state = std::make_unique<PlayerScreenState>(screen, services);
    state->start();
    return state;
  }));
  EXPECT_TRUE(processEventsUntil([&] { return !engine->opens.empty(); }, wait));
  return qobject_cast<PlayerScreenState*>(presentation.player());
}

}  // namespace ombrix::test
