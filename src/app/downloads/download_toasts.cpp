#include "app/downloads/download_toasts.h"

#include "app/kit/snack_bar_host.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {

void AppDownloadHooks::showToast(DownloadToast kind, const std::optional<QString>& title,
                                 const QString& message) {
  SnackBar bar;
  bar.content = title ? *title + QLatin1Char('\n') + message : message;
  bar.duration = Millis(3000);
  const QString icon =
      lucide::glyph(kind == DownloadToast::completion ? lucide::circleCheck : lucide::circleAlert);
  ToastMessenger::showToast(&SnackBarHost::instance(), bar, icon);
}

}  // namespace ombrix
