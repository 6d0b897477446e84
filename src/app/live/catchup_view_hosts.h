#pragma once

#include "app/live/catchup_programs_sheet_model.h"
#include "app/live/programme_details_model.h"

namespace ombrix {

class LiveQualityPicker;
class Router;

// The programme details and the programme sheets of the application over
// `container`: Replay goes to the guide replay navigation (the copy choice
// of the live opening, asking `picker` when several copies hold the
// programme), a sheet's programme to the replay player, both pushed on
// `router`. All must outlive the hosts.
ProgrammeDetailsServices appProgrammeDetailsServices(state::ProviderContainer& container,
                                                     Router& router, LiveQualityPicker* picker);
CatchupProgramsSheetServices appCatchupProgramsSheetServices(state::ProviderContainer& container,
                                                             Router& router);

}  // namespace ombrix
