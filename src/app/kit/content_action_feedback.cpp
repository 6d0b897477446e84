/*
 * Shows a toast and hides it through one timer, dropping the previous toast's countdown when
 * another replaces it.
 */
#include "app/kit/content_action_feedback.h"

namespace ombrix {

void ContentActionFeedback::show(const QString& text, Millis duration, bool isError) {
  timer_.reset();
  shown_ = true;
  text_ = text;
  isError_ = isError;
  emit changed();
  timer_ = clock_.schedule(duration, [this] {
    shown_ = false;
    emit changed();
  });
}

}  // namespace ombrix
