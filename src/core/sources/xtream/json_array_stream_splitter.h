#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/errors/errors.h"

namespace ombrix {

// A malformed JSON stream, with the absolute byte offset where reading stood.
class JsonStreamFormatException : public FormatException {
 public:
  JsonStreamFormatException(const std::string& message, int64_t offset)
      : FormatException(message), offset_(offset) {}
  int64_t offset() const { return offset_; }

 private:
  int64_t offset_;
};

// One element of a top-level JSON array: absolute offset of its first byte and
// its bytes without surrounding white space.
struct JsonElementBytes {
  int64_t offset = 0;
  std::string bytes;

  friend bool operator==(const JsonElementBytes&, const JsonElementBytes&) = default;
};

// Cuts a top-level JSON array arriving in chunks into its elements without
// decoding them. Holds only the unscanned tail of the input; the scan of an
// element that is not complete yet resumes where it stopped when more bytes
// arrive, so every byte is examined once whatever the element's size.
// Not thread-safe; one instance per stream. Throws JsonStreamFormatException.
class JsonArrayStreamSplitter {
 public:
  // Receives each element's offset and bytes; the view is valid during the call.
  using ElementSink = std::function<void(int64_t offset, std::string_view bytes)>;

  // Appends a chunk and passes on every element completed by it. Chunks
  // after the closing "]" are ignored.
  void feed(std::string_view chunk, const ElementSink& sink);
  // The input ended: passes on a last element or fails when the array is not closed.
  void finish(const ElementSink& sink);
  bool ended() const { return ended_; }
  // How many bytes the element scan has examined so far (about the input's size).
  uint64_t scannedBytes() const { return scanned_; }

  // The whole stream at once (convenience for small inputs and tests).
  static std::vector<JsonElementBytes> splitChunksWithBytes(const std::vector<std::string>& chunks);

 private:
  enum class Step { element, needMore, ended };
  Step scanOne(bool atEnd, const ElementSink& sink);
  void scanAll(bool atEnd, const ElementSink& sink);

  std::string buffer_;
  int64_t bufferOffset_ = 0;  // absolute offset of buffer_[0]
  size_t pos_ = 0;
  bool started_ = false;
  bool ended_ = false;
  bool separatorExpected_ = false;
  // Where the scan of an incomplete element stopped (index into buffer_).
  bool inElement_ = false;
  size_t scanAt_ = 0;
  size_t depth_ = 0;
  bool inString_ = false;
  uint64_t scanned_ = 0;
};

}  // namespace ombrix
