#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace ombrix {

// The measures of the TV-code page for the width W its form has: wide from
// 850 on (introduction and code column side by side, 52 apart, the column
// 0.52 × (W − 52)); narrow below (one above the other, 24 apart, W clamped
// to 0..524).
struct TvLoginLayout {
  Q_GADGET
  QML_VALUE_TYPE(tvLoginLayout)
  Q_PROPERTY(bool wide MEMBER wide CONSTANT)
  Q_PROPERTY(qreal width MEMBER width CONSTANT)
  Q_PROPERTY(qreal gap MEMBER gap CONSTANT)
  Q_PROPERTY(qreal introWidth MEMBER introWidth CONSTANT)
  Q_PROPERTY(qreal codeColumnWidth MEMBER codeColumnWidth CONSTANT)
  Q_PROPERTY(int logoSize MEMBER logoSize CONSTANT)
  Q_PROPERTY(int instructionSize MEMBER instructionSize CONSTANT)
  Q_PROPERTY(int panelInset MEMBER panelInset CONSTANT)
  Q_PROPERTY(int panelMinHeight MEMBER panelMinHeight CONSTANT)
  Q_PROPERTY(int enterCodeSize MEMBER enterCodeSize CONSTANT)
  Q_PROPERTY(int codeTopGap MEMBER codeTopGap CONSTANT)
  Q_PROPERTY(int statusTopGap MEMBER statusTopGap CONSTANT)
  Q_PROPERTY(int cellSize MEMBER cellSize CONSTANT)
  Q_PROPERTY(int codeFontSize MEMBER codeFontSize CONSTANT)
  Q_PROPERTY(int groupGap MEMBER groupGap CONSTANT)

 public:
  static constexpr qreal kWideFrom = 850;
  static constexpr qreal kNarrowMaxWidth = 524;
  static constexpr qreal kWideGap = 52;
  static constexpr qreal kNarrowGap = 24;
  static constexpr int kDashWidth = 12;

  static TvLoginLayout forWidth(qreal available);

  // The code display's natural width for groups of `first` and `rest`
  // cells: framed strips of cells with one-pixel lines between cells, the
  // dash between the strips.
  Q_INVOKABLE qreal codeWidth(int first, int rest) const;
  // The display's scale to fit `available`: at most 1.
  Q_INVOKABLE qreal codeScale(int first, int rest, qreal available) const;

  bool wide = false;
  qreal width = 0;
  qreal gap = kNarrowGap;
  qreal introWidth = 0;
  qreal codeColumnWidth = 0;
  int logoSize = 36;
  int instructionSize = 17;
  int panelInset = 20;
  int panelMinHeight = 176;
  int enterCodeSize = 16;
  int codeTopGap = 10;
  int statusTopGap = 14;
  int cellSize = 50;
  int codeFontSize = 28;
  int groupGap = 8;

  friend bool operator==(const TvLoginLayout&, const TvLoginLayout&) = default;
};

// The code display's two groups: the first three characters and the rest.
struct TvCodeGroups {
  QString first;
  QString rest;
};
TvCodeGroups tvCodeGroups(const QString& code);
// What a screen reader reads: the characters separated by single spaces.
QString tvCodeSpokenLabel(const QString& code);

}  // namespace ombrix
