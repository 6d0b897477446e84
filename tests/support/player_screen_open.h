#pragma once

#include <chrono>
#include <memory>

#include <QQmlEngine>

#include <gtest/gtest.h>

#include "core/player/persistent_player_presentation.h"
#include "core/player/player_screen_state.h"
#include "support/fake_unified_player.h"
#include "support/test_support.h"

namespace ombrix::test {

// Opens `screen` with `services` over `presentation`, as the application
// does (the state stays owned by C++, also when a scene shows it); the opened
// state, or null.
inline PlayerScreenState* openPlayerScreen(PersistentPlayerPresentation& presentation,
                                           const PlayerScreen& screen,
                                           const PlayerScreenServices& services) {
  await(presentation.open([&]() -> std::unique_ptr<QObject> {
    auto state = std::make_unique<PlayerScreenState>(screen, services);
    QQmlEngine::setObjectOwnership(state.get(), QQmlEngine::CppOwnership);
    state->start();
    return state;
  }));
  return qobject_cast<PlayerScreenState*>(presentation.player());
}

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
  PlayerScreenState* state =
      openPlayerScreen(presentation, PlayerScreen::fromRequest(request), services);
  EXPECT_TRUE(processEventsUntil([&] { return !engine->opens.empty(); }, wait));
  return state;
}

}  // namespace ombrix::test
