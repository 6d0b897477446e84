#pragma once

#include <QString>

namespace ombrix {

// Plain-text clipboard. Called on the UI thread.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual void setText(const QString& text) = 0;
  virtual QString text() const = 0;

  // The desktop clipboard of the running QGuiApplication.
  static Clipboard& system();
};

// The desktop clipboard (QGuiApplication::clipboard()).
class SystemClipboard final : public Clipboard {
 public:
  void setText(const QString& text) override;
  QString text() const override;
};

// An in-memory clipboard for tests.
class MemoryClipboard final : public Clipboard {
 public:
  void setText(const QString& text) override { text_ = text; }
  QString text() const override { return text_; }

 private:
  QString text_;
};

}  // namespace ombrix
