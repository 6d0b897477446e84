#pragma once

#include <memory>

#include "providers/download_cells.h"

namespace ombrix {

// The download manager's feedback in the window: its toasts on the
// application's messenger (nothing while none is mounted). The desktop keeps
// no background task and shows no system notification for a finished
// download.
class AppDownloadHooks final : public DownloadHooks {
 public:
  void showToast(DownloadToast kind, const std::optional<QString>& title,
                 const QString& message) override;
};

}  // namespace ombrix
