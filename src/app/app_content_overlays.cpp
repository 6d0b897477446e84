/*
 * Creates the hosts of the menus, sheets, dialogs and pickers shown over the pages and wires them
 * to the state container, the router and one another. The container and the router must already
 * exist, because both are dereferenced here. The recording host and the quality picker are made
 * before the objects that take their pointers: a pointer is copied at that moment, so a later
 * assignment to the member would not reach them. One scheduling function serves both the item
 * menus and the programme details.
 */
#include "app/app_content.h"

#include "app/kit/live_channel_quick_actions.h"
#include "app/kit/live_quality_picker.h"
#include "app/kit/snack_bar_host.h"
#include "app/live/live_tab_hosts.h"
#include "app/recordings/recording_schedule_dialog.h"
#include "base/async/clock.h"
#include "providers/announcement_cells.h"
#include "providers/catalogue_configuration_cells.h"
#include "providers/catchup_cells.h"
#include "providers/disclaimer_cells.h"
#include "providers/home_feed_cells.h"
#include "providers/menu_customization_cells.h"
#include "providers/seasonal_theme_cells.h"
#include "providers/watch_history_cells.h"

// The menus, sheets, dialogs and pickers that open over every page.

namespace ombrix {

void AppContent::installOverlays() {
  profileDialogs_ = std::make_unique<ProfileDialogs>(
      *container_, [router = &appRouter_->router()] { router->push("/forgot-password"); },
      [router = &appRouter_->router()](const std::string& path) { router->go(path); });
  recordingDialogs_ = new RecordingDialogHost(this);
  // The schedule dialog of the guide and the item menus; its services are
  // read when it opens.
  auto scheduleRecording = [container = container_.get(), host = recordingDialogs_](
                               Channel channel, EpgProgram programme) {
    // The task goes back to the caller, who decides whether to wait for the dialog's outcome.
    return showRecordingScheduleDialog(host, appRecordingViewServices(*container, host),
                                       std::move(channel), std::move(programme));
  };
  quickActions_ = std::make_unique<ContentQuickActionsHost>(
      QuickActionsServices{.container = container_.get(),
                           .scheduleRecording = scheduleRecording,
                           .navigate = [router = &appRouter_->router()](const std::string& path) {
                             router->push(path);
                           }});
  liveQualityPicker_ = new LiveQualityPicker(this);
  liveAddonStreamPicker_ = new LiveAddonStreamPicker(this);
  liveQuickActions_ = std::make_unique<LiveChannelQuickActionsHost>(
      appLiveChannelQuickActionsServices(*container_, liveQualityPicker_));
  ProgrammeDetailsServices details =
      appProgrammeDetailsServices(*container_, appRouter_->router(), liveQualityPicker_);
  // Set after the services are built, so this hook replaces any value the builder gave it. The
  // wrapper adapts the shared function to the Task<void> expected here: it awaits the scheduling
  // and drops any result.
  details.scheduleRecording = [scheduleRecording](Channel channel,
                                                  EpgProgram programme) -> QCoro::Task<void> {
    co_await scheduleRecording(std::move(channel), std::move(programme));
  };
  programmeDetails_ = std::make_unique<ProgrammeDetailsHost>(std::move(details));
  catchupSheets_ = std::make_unique<CatchupProgramsSheetHost>(
      appCatchupProgramsSheetServices(*container_, appRouter_->router()));
  // The model passes just a text and a duration; the other snack bar options keep their defaults.
  comingSoon_ = std::make_unique<ComingSoonSheetHost>(ComingSoonSheetModel::Services{
      .container = container_.get(), .snackBar = [](const QString& message, Millis duration) {
        SnackBarOptions options;
        options.duration = duration;
        showSnackBar(message, std::move(options));
      }});
}

}  // namespace ombrix
