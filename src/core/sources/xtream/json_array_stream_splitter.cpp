#include "core/sources/xtream/json_array_stream_splitter.h"

#include <algorithm>

namespace ombrix {

namespace {

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Scans an element from `i` on, in `depth` containers and in a string or
// not (both carried over from the last chunk); its end (past a closing
// bracket or quote, else at the separator), or npos when `buffer` ends first.
// `i` is left where the scan stopped; `offset` is the buffer's place in the
// stream, for the error of a "}" at depth 0.
size_t elementEnd(const std::string& buffer, size_t& i, size_t& depth, bool& inString,
                  int64_t offset) {
  const size_t n = buffer.size();
  while (i < n) {
    const char c = buffer[i];
    if (inString) {
      if (c == '\\') {
        i += 2;
        continue;
      }
      if (c == '"') {
        inString = false;
        if (depth == 0) return i + 1;
      }
      ++i;
      continue;
    }
    if (depth == 0 && (c == ',' || c == ']')) return i;
    if (c == '}' && depth == 0) {
      const int64_t at = offset + static_cast<int64_t>(i);
      throw JsonStreamFormatException("Unexpected \"}\" at depth 0, position " + std::to_string(at),
                                      at);
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      --depth;
      if (depth == 0) return i + 1;
    }
    ++i;
  }
  return std::string::npos;
}

// The stream ended inside the element that starts at `at`.
[[noreturn]] void throwUnterminatedElement(size_t depth, bool inString, int64_t at) {
  if (depth > 0) {
    throw JsonStreamFormatException(
        "Unterminated JSON array: EOF reached with unclosed container (depth " +
            std::to_string(depth) + ")",
        at);
  }
  if (inString) {
    throw JsonStreamFormatException("Unterminated JSON array: EOF reached inside a string", at);
  }
  throw JsonStreamFormatException("Unterminated JSON array: missing closing \"]\"", at);
}

}  // namespace

void JsonArrayStreamSplitter::feed(std::string_view chunk, const ElementSink& sink) {
  if (ended_) return;
  buffer_.append(chunk);
  scanAll(false, sink);
}

void JsonArrayStreamSplitter::finish(const ElementSink& sink) {
  if (ended_) return;
  scanAll(true, sink);
}

void JsonArrayStreamSplitter::scanAll(bool atEnd, const ElementSink& sink) {
  while (true) {
    const Step step = scanOne(atEnd, sink);
    if (step != Step::element) break;
  }
  buffer_.erase(0, pos_);
  bufferOffset_ += static_cast<int64_t>(pos_);
  if (inElement_) scanAt_ -= pos_;
  pos_ = 0;
  if (ended_) buffer_.clear();
}

JsonArrayStreamSplitter::Step JsonArrayStreamSplitter::scanOne(bool atEnd,
                                                               const ElementSink& sink) {
  const size_t n = buffer_.size();
  auto absolute = [&](size_t i) { return bufferOffset_ + static_cast<int64_t>(i); };
  auto streamEnded = [&](size_t i) -> Step {
    throw JsonStreamFormatException("Unterminated JSON array: stream ended before closing \"]\"",
                                    absolute(i));
  };

  if (!started_) {
    while (pos_ < n && isJsonSpace(buffer_[pos_])) ++pos_;
    if (pos_ >= n) return atEnd ? streamEnded(pos_) : Step::needMore;
    if (buffer_[pos_] != '[') {
      throw JsonStreamFormatException("Expected JSON array starting with \"[\", got byte " +
                                          std::to_string(static_cast<unsigned char>(buffer_[pos_])),
                                      absolute(pos_));
    }
    started_ = true;
    ++pos_;
  }

  while (pos_ < n && isJsonSpace(buffer_[pos_])) ++pos_;
  if (pos_ >= n) return atEnd ? streamEnded(pos_) : Step::needMore;

  const char first = buffer_[pos_];
  if (first == ']') {
    ended_ = true;
    ++pos_;
    return Step::ended;
  }
  if (first == ',') {
    if (!separatorExpected_) {
      throw JsonStreamFormatException(
          "Unexpected \",\" before any element at position " + std::to_string(absolute(pos_)),
          absolute(pos_));
    }
    separatorExpected_ = false;
    ++pos_;
    return Step::element;  // go on scanning
  }
  if (separatorExpected_) {
    throw JsonStreamFormatException(
        "Expected \",\" or \"]\" between elements at position " + std::to_string(absolute(pos_)),
        absolute(pos_));
  }

  // An element starts here (or its scan goes on where the last chunk ended).
  const size_t start = pos_;
  if (!inElement_) {
    inElement_ = true;
    scanAt_ = start;
    depth_ = 0;
    inString_ = false;
  }
  size_t depth = depth_;
  bool inString = inString_;
  size_t i = scanAt_;
  const size_t scanFrom = i;
  const size_t end = elementEnd(buffer_, i, depth, inString, bufferOffset_);

  if (i > scanFrom) scanned_ += std::min(i, n) - scanFrom;
  if (end == std::string::npos) {
    if (!atEnd) {
      scanAt_ = i;
      depth_ = depth;
      inString_ = inString;
      return Step::needMore;
    }
    inElement_ = false;
    throwUnterminatedElement(depth, inString, absolute(start));
  }

  inElement_ = false;
  size_t a = start;
  size_t b = end;
  while (a < b && isJsonSpace(buffer_[a])) ++a;
  while (b > a && isJsonSpace(buffer_[b - 1])) --b;
  pos_ = end;
  separatorExpected_ = true;
  sink(absolute(a), std::string_view(buffer_).substr(a, b - a));
  return Step::element;
}

std::vector<JsonElementBytes> JsonArrayStreamSplitter::splitChunksWithBytes(
    const std::vector<std::string>& chunks) {
  std::vector<JsonElementBytes> out;
  JsonArrayStreamSplitter splitter;
  const ElementSink sink = [&out](int64_t offset, std::string_view bytes) {
    out.push_back({offset, std::string(bytes)});
  };
  for (const auto& chunk : chunks) splitter.feed(chunk, sink);
  splitter.finish(sink);
  return out;
}

}  // namespace ombrix
