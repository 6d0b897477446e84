/*
 * Turns a folder of short MPEG-TS segments into a feed that has no end. The constructor loads the
 * segments into memory, checks them and works out how far timestamps and continuity counters move
 * per pass through the loop. After that the stored bytes stay as they are: segment() and run()
 * copy packets and patch the copies through rewrite(). segment() builds one whole segment, while
 * run() describes a span of segments whose bytes are computed from their offset. The media folder
 * class opens its feeds once and otherwise looks up clip files.
 */
#include "panel_media.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace ombrix::tools {

namespace {

constexpr size_t kPacket = 188;
// Presentation times and the PCR base have 33 bits, so shifted values are reduced modulo 2^33,
// about 26.5 hours at 90 kHz.
constexpr int64_t kTimestampWrap = int64_t(1) << 33;

std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Rounds towards minus infinity, where the built-in division rounds towards zero. Segment numbers
// below zero thus still fall into the loop: with 4 segments, -1 is segment 3 of loop -1.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

// A 33-bit PES timestamp at `p` (5 bytes with marker bits).
int64_t readTimestamp(const uint8_t* p) {
  // The bits come in groups of 3, 15 and 15, each followed by a marker bit that the right shifts
  // drop.
  return (int64_t(p[0] >> 1) & 0x07) << 30 | int64_t(p[1]) << 22 | int64_t(p[2] >> 1) << 15 |
         int64_t(p[3]) << 7 | int64_t(p[4] >> 1);
}

void writeTimestamp(uint8_t* p, int64_t value) {
  p[0] = uint8_t((p[0] & 0xF1) | ((value >> 29) & 0x0E));
  p[1] = uint8_t(value >> 22);
  p[2] = uint8_t(((value >> 14) & 0xFE) | 0x01);
  p[3] = uint8_t(value >> 7);
  p[4] = uint8_t(((value << 1) & 0xFE) | 0x01);
}

struct PacketView {
  uint8_t* p;
  int pid() const { return (p[1] & 0x1F) << 8 | p[2]; }
  bool unitStart() const { return p[1] & 0x40; }
  bool hasAdaptation() const { return p[3] & 0x20; }
  bool hasPayload() const { return p[3] & 0x10; }
  int counter() const { return p[3] & 0x0F; }
  void setCounter(int c) { p[3] = uint8_t((p[3] & 0xF0) | (c & 0x0F)); }
  // The adaptation field's length byte does not count itself: a length of 7 puts the payload at
  // byte 12. A bad length can point past the packet, so callers compare the result with kPacket
  // before they read.
  size_t payloadOffset() const { return hasAdaptation() ? 5 + size_t(p[4]) : 4; }
};

}  // namespace

LiveFeed::LiveFeed(const std::filesystem::path& dir) {
  std::istringstream playlist(readFile(dir / "index.m3u8"));
  std::string line;
  double total = 0;
  std::vector<double> durations;
  while (std::getline(playlist, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("#EXTINF:", 0) == 0) {
      durations.push_back(std::stod(line.substr(8)));
    } else if (!line.empty() && line[0] != '#') {
      std::string bytes = readFile(dir / line);
      if (bytes.empty() || bytes.size() % kPacket != 0 || bytes[0] != 0x47)
        throw std::runtime_error("not a transport stream: " + (dir / line).string());
      segments_.push_back(std::move(bytes));
    }
  }
  // The equal count pairs each segment with its duration, and a non-empty list keeps the later
  // divisions by the segment count valid.
  if (segments_.empty() || durations.size() != segments_.size())
    throw std::runtime_error("unreadable feed playlist in " + dir.string());
  for (double d : durations) total += d;
  segmentSeconds_ = total / double(durations.size());
  loopTicks_ = std::llround(total * 90000.0);

  // Continuity: each PID's counter steps once per packet with payload; a loop
  // moves it on by (last + 1 - first) so the next loop continues it.
  std::array<int, 8192> first, last;
  first.fill(-1);
  last.fill(-1);
  uint64_t offset = 0;
  for (auto& segment : segments_) {
    offsets_.push_back(offset);
    offset += segment.size();
    for (size_t at = 0; at + kPacket <= segment.size(); at += kPacket) {
      PacketView packet{reinterpret_cast<uint8_t*>(segment.data() + at)};
      if (!packet.hasPayload()) continue;
      const int pid = packet.pid();
      if (first[pid] < 0) first[pid] = packet.counter();
      last[pid] = packet.counter();
    }
  }
  // A PID whose counters run from 3 to 9 gets a step of 7, so the next loop starts at 10. PIDs
  // without payload keep 0.
  for (int pid = 0; pid < 8192; ++pid)
    if (first[pid] >= 0) ccStep_[pid] = uint8_t((last[pid] + 1 - first[pid]) & 0x0F);

  // A loop lasts as long as its longest stream: encoded audio frames rarely
  // end exactly with the picture, and the next loop must not overlap them.
  std::map<int, std::vector<int64_t>> stamps;  // per PID: presentation times
  for (const auto& segment : segments_) {
    for (size_t at = 0; at + kPacket <= segment.size(); at += kPacket) {
      const auto* p = reinterpret_cast<const uint8_t*>(segment.data() + at);
      PacketView packet{const_cast<uint8_t*>(p)};
      const size_t payload = packet.payloadOffset();
      // The 14 bytes are the nine fixed bytes of the PES header and the five of the first
      // timestamp.
      if (!packet.unitStart() || !packet.hasPayload() || payload + 14 > kPacket) continue;
      const uint8_t* pes = p + payload;
      if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1 || (pes[3] < 0xC0 && pes[3] != 0xBD)) continue;
      if (pes[7] & 0x80) stamps[packet.pid()].push_back(readTimestamp(pes + 9));
    }
  }
  for (auto& [pid, times] : stamps) {
    // Pictures are sent in decoding order, so their presentation times may go back and need
    // sorting before gaps are measured.
    std::sort(times.begin(), times.end());
    int64_t step = 0;
    for (size_t i = 1; i < times.size(); ++i)
      if (times[i] > times[i - 1] && (step == 0 || times[i] - times[i - 1] < step))
        step = times[i] - times[i - 1];
    // Last minus first leaves out the final frame, so the smallest gap is added for it: times 0,
    // 3600 and 7200 last 10800 ticks.
    loopTicks_ = std::max(loopTicks_, times.back() - times.front() + step);
  }
}

void LiveFeed::rewrite(char* data, size_t length, int64_t loop) const {
  // The shift is never negative, even for a negative loop, so a plain % is enough for the sums
  // below.
  const int64_t shift = floorMod(loop * loopTicks_, kTimestampWrap);
  for (size_t at = 0; at + kPacket <= length; at += kPacket) {
    PacketView packet{reinterpret_cast<uint8_t*>(data + at)};
    uint8_t* p = packet.p;
    const int pid = packet.pid();
    if (packet.hasPayload()) packet.setCounter(int(packet.counter() + loop * ccStep_[pid]));
    // A length of 7 covers the flags byte and the six PCR bytes.
    if (packet.hasAdaptation() && p[4] >= 7 && (p[5] & 0x10)) {  // PCR
      const int64_t base = int64_t(p[6]) << 25 | int64_t(p[7]) << 17 | int64_t(p[8]) << 9 |
                           int64_t(p[9]) << 1 | int64_t(p[10] >> 7);
      const int64_t moved = (base + shift) % kTimestampWrap;
      p[6] = uint8_t(moved >> 25);
      p[7] = uint8_t(moved >> 17);
      p[8] = uint8_t(moved >> 9);
      p[9] = uint8_t(moved >> 1);
      // The lowest bit of the base shares this byte with reserved bits and the extension. Those
      // stay, because the shift is a whole number of base ticks.
      p[10] = uint8_t((p[10] & 0x7F) | ((moved & 1) << 7));
    }
    const size_t payload = packet.payloadOffset();
    if (!packet.unitStart() || !packet.hasPayload() || payload + 19 > kPacket) continue;
    uint8_t* pes = p + payload;
    if (pes[0] != 0 || pes[1] != 0 || pes[2] != 1) continue;
    const uint8_t streamId = pes[3];
    if (streamId < 0xC0 && streamId != 0xBD) continue;  // audio, video, private 1 only
    // 2 means a presentation time alone, 3 means a decoding time follows it.
    const int flags = pes[7] >> 6;
    if (flags & 0x2) writeTimestamp(pes + 9, (readTimestamp(pes + 9) + shift) % kTimestampWrap);
    if (flags == 0x3) writeTimestamp(pes + 14, (readTimestamp(pes + 14) + shift) % kTimestampWrap);
  }
}

uint64_t LiveFeed::segmentSize(int64_t seq) const {
  return segments_[size_t(floorMod(seq, int64_t(segments_.size())))].size();
}

std::string LiveFeed::segment(int64_t seq) const {
  const int64_t n = int64_t(segments_.size());
  std::string bytes = segments_[size_t(floorMod(seq, n))];
  rewrite(bytes.data(), bytes.size(), floorDiv(seq, n));
  return bytes;
}

int64_t LiveFeed::segmentAt(double unixSeconds) const {
  return int64_t(std::floor(unixSeconds / segmentSeconds_));
}

test::BodySource LiveFeed::run(int64_t first, int64_t count) const {
  // Whole loops have one size: a run is addressed as loops plus a rest.
  const int64_t n = int64_t(segments_.size());
  const uint64_t loopBytes = offsets_.back() + segments_.back().size();
  auto position = [this, n, loopBytes](int64_t seq) {  // bytes before segment `seq`
    // With 3 segments, segment 7 starts two whole loops plus offsets_[1] in.
    return floorDiv(seq, n) * int64_t(loopBytes) + int64_t(offsets_[size_t(floorMod(seq, n))]);
  };
  const int64_t origin = position(first);
  test::BodySource body;
  body.size = uint64_t(position(first + count) - origin);
  // The reader keeps a pointer to this feed, so the feed must outlive the body.
  body.read = [this, loopBytes, origin](uint64_t offset, char* out, size_t length) {
    int64_t at = origin + int64_t(offset);  // absolute byte of the endless feed
    std::string packet(kPacket, '\0');
    while (length > 0) {
      const int64_t loop = floorDiv(at, int64_t(loopBytes));
      const uint64_t within = uint64_t(at - loop * int64_t(loopBytes));
      size_t index =
          size_t(std::upper_bound(offsets_.begin(), offsets_.end(), within) - offsets_.begin() - 1);
      const uint64_t inSegment = within - offsets_[index];
      // rewrite() needs whole packets, so a read from byte 200 loads the packet at 188 and skips
      // 12 bytes of it.
      const uint64_t packetStart = inSegment - inSegment % kPacket;
      std::memcpy(packet.data(), segments_[index].data() + packetStart, kPacket);
      rewrite(packet.data(), kPacket, loop);
      const size_t skip = size_t(inSegment - packetStart);
      const size_t take = std::min(length, kPacket - skip);
      std::memcpy(out, packet.data() + skip, take);
      out += take;
      length -= take;
      at += int64_t(take);
    }
  };
  return body;
}

PanelMedia::PanelMedia(std::filesystem::path dir) : dir_(std::move(dir)) {
  // Numbering starts at 1 and ends at the first gap: without "live-2", a "live-3" is not opened.
  for (int n = 1;; ++n) {
    const auto feedDir = dir_ / ("live-" + std::to_string(n));
    if (!std::filesystem::exists(feedDir / "index.m3u8")) break;
    feeds_.push_back(std::make_unique<LiveFeed>(feedDir));
  }
  for (const char* copy : {"fhd", "hd", "sd"}) {
    const auto copyDir = dir_ / "quality" / copy;
    // Stopping at the first missing copy keeps the vector index equal to the copy number.
    if (!std::filesystem::exists(copyDir / "index.m3u8")) break;
    qualityFeeds_.push_back(std::make_unique<LiveFeed>(copyDir));
  }
}

std::optional<std::filesystem::path> PanelMedia::clip(const std::string& name) const {
  const auto path = dir_ / name;
  if (!std::filesystem::is_regular_file(path)) return std::nullopt;
  return path;
}

std::optional<std::filesystem::path> PanelMedia::film(const std::string& extension) const {
  return clip("film." + extension);
}

std::optional<std::filesystem::path> PanelMedia::episode(const std::string& extension) const {
  return clip("episode." + extension);
}

}  // namespace ombrix::tools
