#include "app/devices/tv_login_layout.h"

#include <algorithm>

namespace ombrix {

TvLoginLayout TvLoginLayout::forWidth(qreal available) {
  TvLoginLayout l;
  if (available >= kWideFrom) {
    l.wide = true;
    l.width = available;
    l.gap = kWideGap;
    l.codeColumnWidth = 0.52 * (available - kWideGap);
    l.introWidth = available - kWideGap - l.codeColumnWidth;
    l.logoSize = 44;
    l.instructionSize = 21;
    l.panelInset = 30;
    l.panelMinHeight = 228;
    l.enterCodeSize = 19;
    l.codeTopGap = 14;
    l.statusTopGap = 20;
    l.cellSize = 62;
    l.codeFontSize = 36;
    l.groupGap = 12;
    return l;
  }
  l.width = std::clamp<qreal>(available, 0, kNarrowMaxWidth);
  l.introWidth = l.width;
  l.codeColumnWidth = l.width;
  return l;
}

qreal TvLoginLayout::codeWidth(int first, int rest) const {
  auto strip = [this](int cells) -> qreal {
    if (cells <= 0) return 0;
    return cells * cellSize + (cells - 1) + 2;  // cells, lines between, frame
  };
  qreal w = strip(first) + strip(rest);
  if (rest > 0) w += 2 * groupGap + kDashWidth;
  return w;
}

qreal TvLoginLayout::codeScale(int first, int rest, qreal available) const {
  const qreal natural = codeWidth(first, rest);
  if (natural <= 0 || available >= natural) return 1;
  return std::max<qreal>(0, available / natural);
}

TvCodeGroups tvCodeGroups(const QString& code) { return {code.left(3), code.mid(3)}; }

QString tvCodeSpokenLabel(const QString& code) {
  QString out;
  out.reserve(code.size() * 2);
  for (qsizetype i = 0; i < code.size(); ++i) {
    if (i > 0) out.append(QLatin1Char(' '));
    out.append(code.at(i));
  }
  return out;
}

}  // namespace ombrix
