/*
 * Opens the player on recorded programmes. A guide programme is first resolved to a replay,
 * choosing a quality variant where the channel has several, and then takes the same path as a
 * catch-up programme. The screen may close during any wait, so `mounted` is asked again before the
 * next visible step. Failures on the guide path end in one short message.
 */
#include "core/player/catchup_launch.h"

#include <exception>

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

constexpr std::chrono::milliseconds kUnavailableDuration{4000};

PlaybackRequest replayRequest(const CatchupProgram& program) {
  const int64_t startMicros = program.start.microsecondsSinceEpoch();
  const int64_t lengthSeconds = (program.end.microsecondsSinceEpoch() - startMicros) / 1000000;
  PlaybackRequest request;
  request.set("streamUrl", program.playUrl);
  request.set("title", program.title);
  request.set("isLive", false);
  request.set("playbackContentType", std::string("replay"));
  request.set("sourceId", program.sourceId);
  request.set("streamHeaders", program.streamHeaders);
  if (program.catchupUrlTemplate) {
    request.set("catchupUrlTemplate", *program.catchupUrlTemplate);
  } else {
    // Set to null explicitly, so the key is present in every request.
    request.setNull("catchupUrlTemplate");
  }
  request.set("catchupCorrectionSeconds", program.catchupCorrectionSeconds);
  request.set("replayStartEpochSeconds", program.start.millisecondsSinceEpoch() / 1000);
  request.set("replayDurationSeconds", lengthSeconds);
  // Falls back to the listed minutes when the times give no positive length: with equal start and
  // end and 45 minutes listed, 2700 is expected, while replayDurationSeconds stays 0.
  request.set("expectedDurationSeconds",
              lengthSeconds < 1 ? program.durationMinutes * 60 : lengthSeconds);
  return request;
}

void showUnavailable(const LaunchContext& context) {
  // Does nothing once the screen is gone or when no message function was given, so callers need
  // not test for either.
  if (!context.mounted() || !context.showMessage) return;
  context.showMessage(AppLocalizations::instance().failedToLoadCatchup(), kUnavailableDuration);
}

}  // namespace

PlaybackRequest buildCatchupRequest(const CatchupProgram& program,
                                    const std::optional<CatchupProgram>& nextProgram) {
  PlaybackRequest request = replayRequest(program);
  // The next programme's request is built without a successor of its own, so the chain is one
  // programme long.
  request.setNextEpisode(
      nextProgram ? std::make_shared<const PlaybackRequest>(replayRequest(*nextProgram)) : nullptr);
  return request;
}

// The arguments are taken by value because the coroutine can outlive the caller's variables while
// it is suspended.
QCoro::Task<void> navigateToCatchup(LaunchContext context, CatchupProgram program,
                                    std::optional<CatchupProgram> nextProgram) {
  PlaybackRequest request = buildCatchupRequest(program, nextProgram);
  auto pushing = context.pushPlayer(std::move(request));
  co_await std::move(pushing);
}

QCoro::Task<void> navigateToEpgReplay(LaunchContext context, EpgReplayServices services,
                                      Channel channel, EpgProgram program,
                                      std::optional<EpgReplay> givenReplay) {
  std::optional<EpgReplay> replay;
  try {
    // With several variants, a replay passed in is ignored: it is looked up again for the variant
    // that gets chosen.
    if (channel.qualityVariantCount > 1) {
      auto candidatesTask = services.replayCandidates(channel, program);
      const std::map<std::string, EpgProgram> candidates = co_await std::move(candidatesTask);
      if (!context.mounted()) co_return;
      if (candidates.empty()) {
        showUnavailable(context);
        co_return;
      }
      // The filter refers to `candidates`, which must stay alive in this coroutine until the
      // choice has been awaited. Only variants that have the programme are accepted.
      auto variantTask = services.resolveLiveQualityChannel(
          channel, [&candidates](const Channel& c) { return candidates.contains(c.id); });
      const std::optional<Channel> variant = co_await std::move(variantTask);
      // No chosen variant ends the launch without a message.
      if (!variant || !context.mounted()) co_return;
      const auto chosen = candidates.find(variant->id);
      if (chosen == candidates.end()) {
        showUnavailable(context);
        co_return;
      }
      // Uses the programme found for the chosen variant, not the one passed in.
      auto replayTask = services.programReplay(variant->id, chosen->second);
      replay = co_await std::move(replayTask);
    } else if (!givenReplay) {
      auto replayTask = services.programReplay(channel.id, program);
      replay = co_await std::move(replayTask);
    } else {
      replay = std::move(givenReplay);
    }
    if (!context.mounted()) co_return;
    if (!replay) {
      showUnavailable(context);
      co_return;
    }
    // Awaited inside the try block, so a failure while opening the player also reaches the handler
    // below.
    auto playing = navigateToCatchup(context, replay->program);
    co_await std::move(playing);
  } catch (...) {
    showUnavailable(context);
  }
}

}  // namespace ombrix
