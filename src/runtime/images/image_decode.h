#pragma once

#include <filesystem>
#include <stdexcept>

#include <QImage>
#include <QSize>

namespace ombrix {

// An image file that could not be read as an image.
class ImageUndecodable : public std::runtime_error {
 public:
  ImageUndecodable() : std::runtime_error("Image could not be decoded") {}
};

// The size an image of `source` pixels is decoded at for a requested size (a
// view's source size, each side 0 or less when not given): one side given →
// that side, the other in proportion; both → the smallest size in proportion
// that covers both; neither → the source size. Never larger than the source,
// never below 1×1.
QSize decodedImageSize(QSize source, QSize requested);

// Reads the image file at `path` and decodes it at decodedImageSize (JPEG
// is scaled while it is decoded). Throws ImageUndecodable. Blocking: call off
// the UI thread.
QImage decodeImageFile(const std::filesystem::path& path, QSize requested);

// The decode width of a network image shown `logicalWidth` wide on a screen
// of `devicePixelRatio`: their product to the nearest whole number, within
// 1 … `maxSourceWidth`.
int imageMemCacheWidth(double logicalWidth, double devicePixelRatio, int maxSourceWidth = 500);

// The decode width of an image of `aspectRatio` (width / height) that
// covers a box `width` × `height` on a screen of `devicePixelRatio`: the
// box's width or the image's width at the box's height, whichever is wider
// (the latter when `width` is not a number), in device pixels to the
// nearest whole number (halves away from zero), within 1 … 1920.
int imageCoverMemCacheWidth(double devicePixelRatio, double aspectRatio, double height,
                            double width);

}  // namespace ombrix
