#pragma once

#include <QString>

class QQuickItem;

namespace ombrix {

// What a tab's content asks of the shell around it for the TV focus: hand
// the focus to the side rail, register the content's entry point for a
// pending move, and whether the shell's page is the current route (false
// while another page or a dialog covers it). The shell's focus object
// implements it; a tab reaches the shell only through it.
class ShellContentFocus {
 public:
  virtual ~ShellContentFocus() = default;
  virtual void moveLeftToMenu() = 0;
  virtual void registerContentEntry(const QString& item, QQuickItem* node) = 0;
  virtual bool routeCurrent() const = 0;
};

}  // namespace ombrix
