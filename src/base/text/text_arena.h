#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

namespace ombrix {

// Texts kept in large blocks, so that views into them stay valid for the
// arena's life (moving the arena included) and no text costs an allocation
// of its own. Not thread-safe; append-only.
class TextArena {
 public:
  TextArena() = default;
  // Blocks of `blockBytes` (a text longer than that gets one of its own size).
  explicit TextArena(size_t blockBytes) : blockBytes_(blockBytes) {}

  std::string_view keep(std::string_view text) {
    char* at = room(text.size());
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    return {at, text.size()};
  }

  // Room for `bytes` in a row, which the caller fills; it stays put as keep
  // does.
  char* room(size_t bytes) {
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < bytes) {
      blocks_.emplace_back().reserve(std::max(blockBytes_, bytes));
    }
    std::string& block = blocks_.back();
    const size_t at = block.size();
    block.resize(at + bytes);  // within capacity: earlier views stay valid
    return block.data() + at;
  }

 private:
  static constexpr size_t kBlockSize = size_t{64} * 1024;
  size_t blockBytes_ = kBlockSize;
  std::deque<std::string> blocks_;
};

}  // namespace ombrix
