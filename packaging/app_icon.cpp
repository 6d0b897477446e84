// Writes the application's icons from its mark: the scalable SVG and a PNG
// of the given size. No display is needed.
//   ombrix_app_icon <svg out> <png out> <side in pixels>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <cstdio>

#include "app/kit/app_mark.h"

namespace {

bool prepareFolder(const QString& file) { return QDir().mkpath(QFileInfo(file).absolutePath()); }

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fputs("usage: ombrix_app_icon <svg out> <png out> <side in pixels>\n", stderr);
    return 2;
  }
  const QString svgPath = QString::fromLocal8Bit(argv[1]);
  const QString pngPath = QString::fromLocal8Bit(argv[2]);
  bool number = false;
  const int side = QString::fromLatin1(argv[3]).toInt(&number);
  if (!number || side <= 0) {
    std::fputs("ombrix_app_icon: the side must be a positive number\n", stderr);
    return 2;
  }
  QSaveFile svg(svgPath);
  if (!prepareFolder(svgPath) || !svg.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      svg.write(ombrix::app_mark::svg()) < 0 || !svg.commit()) {
    std::fprintf(stderr, "ombrix_app_icon: cannot write %s\n", argv[1]);
    return 1;
  }
  if (!prepareFolder(pngPath) || !ombrix::app_mark::image(side).save(pngPath, "PNG")) {
    std::fprintf(stderr, "ombrix_app_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
