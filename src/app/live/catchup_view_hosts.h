#pragma once

#include "app/live/catchup_programs_sheet_model.h"
#include "app/live/programme_details_model.h"

namespace ombrix {

class Router;

// The programme details and the programme sheets of the application over
// `container`: Replay goes to the guide replay navigation (the copy choice
// of the live opening), a sheet's programme to the replay player, both
// pushed on `router`. Both must outlive the hosts.
ProgrammeDetailsServices appProgrammeDetailsServices(state::ProviderContainer& container,
                                                     Router& router);
CatchupProgramsSheetServices appCatchupProgramsSheetServices(state::ProviderContainer& container,
                                                             Router& router);

}  // namespace ombrix
