// Artwork for the screens and benchmarks, generated on request: GET
// /images/poster/{id}.jpg (500×750) and /images/backdrop/{id}.jpg (1280×720)
// outside "/api", no sign-in needed, and the avatar service's pictures
// (/9.x/{style}/svg?seed=… and /10.x/…). The same id or seed always gives the
// same picture.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <httplib.h>
#include <jpeglib.h>

#include "backend/routes.h"
#include "backend/standin_backend.h"

namespace ombrix::standin {

namespace {

// Channels stay doubles on a 0 to 255 scale, so several mixes in a row lose nothing until
// channel() cuts them to bytes.
struct Rgb {
  double r, g, b;
};

// Reads the lowest 24 bits, red first: 0x0000ff gives pure red. Callers shift the seed to pick
// other bits.
Rgb tone(uint64_t bits) {
  return {double((bits >> 0) & 0xff), double((bits >> 8) & 0xff), double((bits >> 16) & 0xff)};
}

// t = 0 gives a and t = 1 gives b; t itself is not clamped.
Rgb mix(const Rgb& a, const Rgb& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The clamp has to come before the cast, because converting a double outside the byte's range is
// undefined. Fractions are cut, not rounded: 254.9 becomes 254.
uint8_t channel(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)); }

// A diagonal gradient between two colours of the seed with a soft disc and
// a few bands: enough detail for the encoder to do real work.
std::vector<uint8_t> drawArtwork(uint64_t seed, int width, int height) {
  // The colours take bits 0 to 23, 24 to 47 and 40 to 63 of the seed, so the accent's red equals
  // the bottom colour's blue.
  const Rgb top = tone(seed);
  const Rgb bottom = tone(seed >> 24);
  const Rgb accent = tone((seed >> 40) | (seed << 24));
  // The disc's centre falls at 25 to 74 percent of the width and 20 to 59 percent of the height,
  // so it stays inside the picture.
  const double cx = width * (0.25 + double((seed >> 12) % 50) / 100.0);
  const double cy = height * (0.2 + double((seed >> 20) % 40) / 100.0);
  const double radius = std::min(width, height) * 0.3;
  const int bands = 3 + int((seed >> 30) % 5);
  // Each side is widened to size_t before multiplying. A 500×750 poster takes 1,125,000 bytes,
  // three per pixel with no row padding.
  std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The mean of both relative positions: 0 in the top left corner, just under 1 in the bottom
      // right.
      const double t = (double(x) / width + double(y) / height) / 2.0;
      Rgb c = mix(top, bottom, t);
      const double d = std::hypot(x - cx, y - cy) / radius;
      // The accent's share falls from 0.6 at the centre to 0 at the rim, so the disc has no hard
      // edge.
      if (d < 1.0) c = mix(c, accent, 0.6 * (1.0 - d));
      // Integer division numbers the bands from the top. With 3 bands on 720 rows, rows 240 to 479
      // form band 1 and are darkened. This follows the disc, so bands cross it too.
      if ((y * bands / height) % 2 == 1) c = mix(c, Rgb{0, 0, 0}, 0.12);
      uint8_t* p = &pixels[(size_t(y) * size_t(width) + size_t(x)) * 3];
      p[0] = channel(c.r);
      p[1] = channel(c.g);
      p[2] = channel(c.b);
    }
  }
  return pixels;
}

// libjpeg expects error_exit not to return, and its default handler ends the process. This one
// turns libjpeg's own message into an exception.
void throwJpegError(j_common_ptr info) {
  std::array<char, JMSG_LENGTH_MAX> message{};
  (*info->err->format_message)(info, message.data());
  throw std::runtime_error(message.data());
}

}  // namespace

std::string generatedArtworkJpeg(std::string_view seed, int width, int height) {
  // A negative side would turn into a huge size_t when the pixel buffer is sized.
  if (width <= 0 || height <= 0) throw std::invalid_argument("empty artwork");
  // drawArtwork takes values from all over the 64 bits, so the hash is multiplied, wrapping on
  // overflow, to spread it into the high ones.
  const uint64_t bits = std::hash<std::string_view>{}(seed)*0x9E3779B97F4A7C15ULL;
  std::vector<uint8_t> pixels = drawArtwork(bits, width, height);

  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // The error manager must be in place before jpeg_create_compress, which can already report
  // errors. jpeg_std_error fills in every handler, so the override has to follow it.
  info.err = jpeg_std_error(&errors);
  errors.error_exit = throwJpegError;
  // A null buffer with size 0 makes jpeg_mem_dest allocate its own memory and enlarge it as
  // needed.
  unsigned char* out = nullptr;
  unsigned long size = 0;  // NOLINT(google-runtime-int): libjpeg's type
  std::string bytes;
  try {
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &out, &size);
    // jpeg_set_defaults derives its settings from in_color_space, so the input description comes
    // first; the quality then replaces the default tables.
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline itself, which is what ends this loop.
    while (info.next_scanline < info.image_height) {
      JSAMPROW row = &pixels[size_t(info.next_scanline) * size_t(width) * 3];
      jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing flushes the last data and sets the final out and size, so the bytes can be copied
    // only afterwards.
    jpeg_finish_compress(&info);
    bytes.assign(reinterpret_cast<const char*>(out), size);
  } catch (...) {
    jpeg_destroy_compress(&info);
    std::free(out);  // NOLINT(cppcoreguidelines-no-malloc): libjpeg allocates it
    throw;
  }
  // Destroying the compressor does not release the output buffer; that needs its own free.
  jpeg_destroy_compress(&info);
  std::free(out);  // NOLINT(cppcoreguidelines-no-malloc): libjpeg allocates it
  return bytes;
}

namespace {

// Converts hue, a fixed saturation of 0.55 and the lightness to RGB. Hue 0 at lightness 0.78 gives
// parts of 0.901, 0.659 and 0.659, which is "#e5a8a8".
std::string hexColour(uint64_t bits, double lightness) {
  // A saturated hue of the bits, mixed towards white or black.
  const double hue = double(bits % 360);
  const auto part = [&](double n) {
    const double k = std::fmod(n + hue / 30.0, 12.0);
    // The swing shrinks towards both ends of the lightness scale, which keeps each part within 0
    // to 1.
    const double a = 0.55 * std::min(lightness, 1.0 - lightness);
    return lightness - a * std::max(-1.0, std::min({k - 3.0, 9.0 - k, 1.0}));
  };
  // Exactly "#rrggbb" and the terminating zero.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", channel(part(0) * 255), channel(part(8) * 255),
                channel(part(4) * 255));
  return text;
}

}  // namespace

std::string generatedAvatarSvg(std::string_view style, std::string_view seed) {
  // The newline keeps the two parts apart: "ab" with "c" hashes a different text than "a" with
  // "bc".
  const uint64_t h = std::hash<std::string>{}(std::string(style) + "\n" + std::string(seed)) *
                     0x9E3779B97F4A7C15ULL;
  const std::string background = hexColour(h, 0.78);
  const std::string face = hexColour(h >> 9, style == "bottts-neutral" ? 0.6 : 0.72);
  const std::string accent = hexColour(h >> 18, 0.32);
  // Half the distance between the eyes, 9 to 14, which puts the left eye at x 36 to 41 and the
  // right one at 59 to 64.
  const int eyeGap = 9 + int((h >> 27) % 6);
  const int eyeY = 48 + int((h >> 31) % 6);
  const int smile = int((h >> 35) % 9) - 2;  // the mouth's curve, a frown below 0
  std::string head;
  // The style selects among fixed shapes. Neither its text nor the seed's is written into the
  // markup, so nothing is escaped here.
  if (style == "bottts-neutral" || style == "thumbs") {
    head = "<rect x='22' y='24' width='56' height='58' rx='" +
           std::to_string(style == "thumbs" ? 26 : 10) + "' fill='" + face + "'/>";
  } else {
    head = "<circle cx='50' cy='56' r='30' fill='" + face + "'/>";
  }
  std::string crown;
  switch ((h >> 40) % 4) {
    case 0:  // a fringe
      crown = "<path d='M20 50 Q22 18 50 18 Q78 18 80 50 Q66 32 50 34 Q34 32 20 50Z' fill='" +
              accent + "'/>";
      break;
    case 1:  // two ears
      crown = "<circle cx='24' cy='30' r='10' fill='" + face +
              "'/><circle cx='76' cy='30' r='10' "
              "fill='" +
              face + "'/>";
      break;
    case 2:  // an antenna
      crown = "<line x1='50' y1='26' x2='50' y2='10' stroke='" + accent +
              "' stroke-width='3'/><circle cx='50' cy='9' r='4' fill='" + accent + "'/>";
      break;
    default:  // a cap
      crown = "<path d='M22 40 Q50 8 78 40Z' fill='" + accent + "'/>";
      break;
  }
  const std::string eyes = "<circle cx='" + std::to_string(50 - eyeGap) + "' cy='" +
                           std::to_string(eyeY) + "' r='4' fill='#1b1b1f'/><circle cx='" +
                           std::to_string(50 + eyeGap) + "' cy='" + std::to_string(eyeY) +
                           "' r='4' fill='#1b1b1f'/>";
  // SVG's y axis points down, so a control point below the mouth's ends at y 68 makes a smile:
  // smile 6 gives 80, smile -2 gives 64.
  const std::string mouth = "<path d='M40 68 Q50 " + std::to_string(68 + 2 * smile) +
                            " 60 68' stroke='#1b1b1f' stroke-width='3' fill='none' "
                            "stroke-linecap='round'/>";
  // Later elements cover earlier ones: the head hides the lower part of the crown, and eyes and
  // mouth must follow the head.
  return "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 100 100' width='256' "
         "height='256'><rect width='100' height='100' fill='" +
         background + "'/>" + crown + head + eyes + mouth + "</svg>";
}

// Has to stay in step with the pattern in registerImageRoutes. The id is not checked here, but the
// route takes just 1 to 64 letters, digits, "_" or "-".
std::string standinArtworkPath(ArtworkKind kind, std::string_view id) {
  return std::string(kind == ArtworkKind::poster ? "/images/poster/" : "/images/backdrop/") +
         std::string(id) + ".jpg";
}

void registerImageRoutes(StandinBackend& backend) {
  backend.routeOutsideApi("GET", "/images/(poster|backdrop)/([A-Za-z0-9_-]{1,64})\\.jpg",
                          StandinBackend::Auth::none, [](Call& call) {
                            const bool poster = call.param(1) == "poster";
                            // The kind is part of the seed, so a title's poster and backdrop
                            // differ in more than size.
                            const std::string seed = call.param(1) + ":" + call.param(2);
                            Reply reply = Reply::raw(
                                generatedArtworkJpeg(seed, poster ? 500 : 1280, poster ? 750 : 720),
                                "image/jpeg");
                            reply.headers.emplace_back("Cache-Control", "public, max-age=86400");
                            return reply;
                          });
  // The avatar service's address form (diceBearUrl): a version, a style,
  // "svg" and the seed in the query.
  backend.routeOutsideApi(
      "GET", "/(?:9|10)\\.x/([a-z-]{1,32})/svg", StandinBackend::Auth::none, [](Call& call) {
        // The version is not captured, so both versions draw the same picture. An unknown style
        // gets the round head, and a missing seed is drawn as an empty one.
        Reply reply =
            Reply::raw(generatedAvatarSvg(call.param(1), call.request.get_param_value("seed")),
                       "image/svg+xml");
        reply.headers.emplace_back("Cache-Control", "public, max-age=86400");
        return reply;
      });
}

}  // namespace ombrix::standin
