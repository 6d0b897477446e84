#pragma once

#include <optional>
#include <string>

#include <QCoro/QCoroTask>
#include <QObject>

#include "models/channel.h"

namespace ombrix {

// Opens the quick actions of a live channel from the view `view` (a tile
// or a card of the live home): its item actions with "Change quality" when
// it has several copies (counted here first when
// `resolveUncountedQualityVariants`), and the catch-up programmes of the
// copy chosen after "Replay". Ends silently when `view` goes away.
QCoro::Task<void> showLiveChannelQuickActions(QObject* view,
                                              std::optional<std::string> liveCategoryId,
                                              Channel channel,
                                              bool resolveUncountedQualityVariants = false);

}  // namespace ombrix
