#include "base/text/search_normalize.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringView>

namespace ombrix {

std::string buildFts5Query(std::string_view text) {
  const std::string trimmed =
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed().toStdString();
  const QString folded = QString::fromStdString(searchFold(trimmed));
  std::string out;
  QString piece;
  auto flush = [&] {
    if (piece.size() >= 2) {
      if (!out.empty()) out += ' ';
      out += piece.toStdString();
      out += '*';
    }
    piece.clear();
  };
  const auto ucs4 = folded.toUcs4();
  for (uint cp : ucs4) {
    if (QChar::isLetterOrNumber(static_cast<char32_t>(cp))) {
      const char32_t one[1] = {static_cast<char32_t>(cp)};
      piece += QString::fromUcs4(one, 1);
    } else {
      flush();
    }
  }
  flush();
  return out;
}

}  // namespace ombrix
