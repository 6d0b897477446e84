/*
 * Copies the text first, then runs the notice if one was given.
 */
#include "runtime/platform/share_sheet.h"

namespace ombrix {

void ClipboardShareSheet::share(const QString& text, const QString& /*subject*/) {
  clipboard_.setText(text);
  if (notify_) notify_();
}

}  // namespace ombrix
