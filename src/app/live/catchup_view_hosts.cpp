/*
 * Fills the service structs of the programme details and the programme sheets with the
 * application's container, router and platform state. The callbacks run long after these functions
 * return and hold the container and router by reference, so both must outlive the structs.
 */
#include "app/live/catchup_view_hosts.h"

#include "app/kit/playback_launch.h"
#include "app/live/live_tab_hosts.h"
#include "core/recordings/recording_availability.h"
#include "providers/catchup_cells.h"
#include "providers/live_tv_navigation_cells.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/router/router.h"

namespace ombrix {

ProgrammeDetailsServices appProgrammeDetailsServices(state::ProviderContainer& container,
                                                     Router& router, LiveQualityPicker* picker) {
  ProgrammeDetailsServices services;
  services.container = &container;
  services.recording = &RecordingAvailability::platform();
  services.tv = PlatformUtils::isTVCached();
  // The launch context is built per call, since the view differs from one replay to the next. The
  // same context serves the copy choice and the navigation.
  services.replay = [&container, &router, picker](
                        QObject* view, std::optional<std::string> liveCategoryId, Channel channel,
                        EpgProgram programme, std::optional<EpgReplay> chosen) {
    const LaunchContext context = appLaunchContext(view, router);
    EpgReplayServices replay = epgReplayServices(
        container, context, liveQualityServices(container, appLiveQualityPicker(picker)),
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
  // Read once here, so the sheets keep this value for as long as the struct is used.
  services.tv = PlatformUtils::isTVCached();
  services.play = [&router](QObject* view, CatchupProgram program,
                            std::optional<CatchupProgram> next) {
    return navigateToCatchup(appLaunchContext(view, router), std::move(program), std::move(next));
  };
  // Asks the router at the time of the call, so admit sees the route as it is when a sheet is
  // requested.
  services.playerInFront = [&router] { return router.state().name == "player"; };
  return services;
}

}  // namespace ombrix
