#pragma once

#include <functional>

#include <QString>

#include "runtime/platform/clipboard.h"

namespace ombrix {

// Hands a text with its subject to whatever the platform shares with;
// nothing is reported back. Called on the UI thread.
class ShareSheet {
 public:
  virtual ~ShareSheet() = default;
  virtual void share(const QString& text, const QString& subject) = 0;
};

// The desktop's form: a Linux desktop has no share sheet, so the text goes
// on the clipboard and `notify` tells the user (the subject is not used).
class ClipboardShareSheet final : public ShareSheet {
 public:
  ClipboardShareSheet(Clipboard& clipboard, std::function<void()> notify)
      : clipboard_(clipboard), notify_(std::move(notify)) {}
  void share(const QString& text, const QString& subject) override;

 private:
  Clipboard& clipboard_;
  std::function<void()> notify_;
};

}  // namespace ombrix
