#include "app/live/catchup_view_hosts.h"

#include "app/playback_launch.h"
#include "core/recordings/recording_availability.h"
#include "providers/catchup_cells.h"
#include "providers/live_tv_navigation_cells.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

namespace {

// No quality picker is shown over the pages yet: a replay of a channel with
// several copies ends as a dismissed choice.
QCoro::Task<std::optional<QualityVariant>> noCatchupQualityPicker(LiveQualityPickerRequest) {
  co_return std::nullopt;
}

}  // namespace

ProgrammeDetailsServices appProgrammeDetailsServices(state::ProviderContainer& container,
                                                     Router& router) {
  ProgrammeDetailsServices services;
  services.container = &container;
  services.recording = &RecordingAvailability::platform();
  services.tv = PlatformUtils::isTVCached();
  services.replay = [&container, &router](QObject* view, std::optional<std::string> liveCategoryId,
                                          Channel channel, EpgProgram programme,
                                          std::optional<EpgReplay> chosen) {
    const LaunchContext context = appLaunchContext(view, router);
    EpgReplayServices replay = epgReplayServices(
        container, context, liveQualityServices(container, &noCatchupQualityPicker),
        std::move(liveCategoryId));
    return navigateToEpgReplay(context, std::move(replay), std::move(channel), std::move(programme),
                               std::move(chosen));
  };
  return services;
}

CatchupProgramsSheetServices appCatchupProgramsSheetServices(state::ProviderContainer& container,
                                                             Router& router) {
  CatchupProgramsSheetServices services;
  services.container = &container;
  services.tv = PlatformUtils::isTVCached();
  services.play = [&router](QObject* view, CatchupProgram program,
                            std::optional<CatchupProgram> next) {
    return navigateToCatchup(appLaunchContext(view, router), std::move(program), std::move(next));
  };
  return services;
}

}  // namespace ombrix
