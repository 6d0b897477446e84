#pragma once

#include <functional>

#include <QFont>
#include <QString>

namespace ombrix {

// Measures a text as the synopsis lays it out: the number of lines and the
// height of `text` at `maxWidth`, cut after `maxLines` lines with "…".
class SynopsisMeasure {
 public:
  struct Size {
    int lines = 0;
    double height = 0;
  };
  virtual ~SynopsisMeasure() = default;
  virtual double lineHeight() const = 0;
  virtual Size measure(const QString& text, int maxLines, double maxWidth) const = 0;
};

// Lays out with QTextLayout in `font` at a line height factor (1.4 for the
// synopsis). Each measurement makes and releases its own layout.
class TextLayoutSynopsisMeasure : public SynopsisMeasure {
 public:
  TextLayoutSynopsisMeasure(QFont font, double lineHeightFactor)
      : font_(std::move(font)), factor_(lineHeightFactor) {}
  double lineHeight() const override;
  Size measure(const QString& text, int maxLines, double maxWidth) const override;

 private:
  QFont font_;
  double factor_;
};

// The longest run of complete sentences from the start of `text` that fits
// in `maxLines` lines and `maxHeight` at `maxWidth`: the whole text when it
// fits, else up to the last sentence end that fits (a full stop after an
// abbreviation or an initial ends no sentence); the whole text when not even
// the first sentence fits. Lays out one candidate per sentence that fits,
// plus one.
QString fitCompleteSentences(const QString& text, const SynopsisMeasure& measure, int maxLines,
                             double maxHeight, double maxWidth);

// The TV synopsis in a space of `maxHeight`: the lines that fit below the top
// gap of 16, 0 when not even one does (the synopsis then shows nothing).
int synopsisLines(double maxHeight, double lineHeight);

}  // namespace ombrix
