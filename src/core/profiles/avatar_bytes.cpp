/*
 * Tells SVG avatars from raster ones and turns either kind into a QImage, and downloads the bytes
 * they are made from. The SVG path sniffs the leading bytes, parses the XML for references that
 * leave the document, and hands the bytes to the SVG renderer only after that check has passed.
 * The raster path decodes one frame and bounds its size. A failed SVG gives a null image, while a
 * failed raster decode throws, so callers must handle the two differently.
 */
#include "core/profiles/avatar_bytes.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include "runtime/images/bounded_download.h"

namespace ombrix {

namespace {

// Takes an unsigned char because 0xA0, the no-break space of Latin-1, would be negative in a
// signed char and never match.
bool isSvgSpace(unsigned char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0xA0; }

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Wraps the bytes without copying them, so the memory behind the view must outlive the returned
// array and whatever reads from it.
QByteArray viewBytes(std::string_view bytes) {
  return QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

bool isSvgAvatarBytes(std::string_view bytes) {
  const std::string_view head = bytes.substr(0, std::min(bytes.size(), kSvgSniffBytes));
  // The byte after "<svg" must also lie inside the head. With 1,024 bytes the last start tried is
  // 1019, whose following byte is 1023; a tag name cut off by the limit does not count.
  for (size_t i = 0; i + 4 < head.size(); ++i) {
    if (head[i] != '<' || lowerAscii(head[i + 1]) != 's' || lowerAscii(head[i + 2]) != 'v' ||
        lowerAscii(head[i + 3]) != 'g') {
      continue;
    }
    const auto next = static_cast<unsigned char>(head[i + 4]);
    if (next == '>' || isSvgSpace(next)) return true;
  }
  return false;
}

bool svgRefersOutside(std::string_view bytes) {
  QXmlStreamReader reader(viewBytes(bytes));
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement) continue;
    for (const QXmlStreamAttribute& attribute : reader.attributes()) {
      // name() is the local name without its prefix, so this one comparison covers both href and
      // xlink:href.
      if (attribute.name() != QLatin1String("href")) continue;
      const QString target = attribute.value().toString().trimmed();
      if (target.startsWith(QLatin1Char('#'))) continue;
      if (target.startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) continue;
      return true;
    }
  }
  // atEnd() is also true after a parse error, so the loop can stop early with elements unread; the
  // error must then count as a reference outside.
  return reader.hasError();
}

bool isDrawableSvg(std::string_view bytes) {
  if (svgRefersOutside(bytes)) return false;
  QSvgRenderer renderer(viewBytes(bytes));
  return renderer.isValid();
}

QImage renderSvgAvatar(std::string_view bytes, QSize pixels) {
  if (pixels.isEmpty() || svgRefersOutside(bytes)) return {};
  QSvgRenderer renderer(viewBytes(bytes));
  if (!renderer.isValid()) return {};
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, which would show wherever the drawing leaves gaps.
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
  renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
  return image;
}

QImage decodeFirstAvatarFrame(std::string_view bytes) {
  QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize own = reader.size();
  // The size comes from the image header where the format offers it, so a large picture can be
  // scaled while decoding: 1024 × 256 is read as 512 × 128. An invalid size skips this step.
  if (own.isValid() && (own.width() > kMaxAvatarFrameSide || own.height() > kMaxAvatarFrameSide)) {
    reader.setScaledSize(own.scaled(kMaxAvatarFrameSide, kMaxAvatarFrameSide, Qt::KeepAspectRatio));
  }
  QImage frame = reader.read();
  if (frame.isNull()) throw AvatarDecodeFailed("Avatar image cannot be decoded");
  // Catches frames whose size was not known before decoding.
  if (frame.width() > kMaxAvatarFrameSide || frame.height() > kMaxAvatarFrameSide) {
    frame = frame.scaled(kMaxAvatarFrameSide, kMaxAvatarFrameSide, Qt::KeepAspectRatio,
                         Qt::SmoothTransformation);
  }
  return frame;
}

http::HttpClient& avatarHttpClient() {
  // Built on the first call and then shared; the language makes that first construction happen
  // once even with several threads.
  static http::HttpClient client([] {
    http::HttpClientOptions options;
    options.idleConnectionSeconds = 1;
    return options;
  }());
  return client;
}

QCoro::Task<std::string> loadAvatarBytes(http::HttpClient& client, std::string url,
                                         AvatarDownloadOptions options) {
  BoundedDownloadOptions download;
  download.maxBytes = kMaxAvatarBytes;
  download.tooLargeMessage = "Avatar image is too large";
  download.refusedMessage = "Avatar request failed";
  download.timeouts = options.timeouts;
  // The task is held in a named variable so that it lives in this coroutine's frame until the
  // download ends. The client is held by reference and must outlive it too.
  auto downloading = downloadBounded(client, std::move(url), std::move(download));
  co_return co_await downloading;
}

}  // namespace ombrix
