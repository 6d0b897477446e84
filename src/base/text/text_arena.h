#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace ombrix {

// Texts kept in large blocks, so that views into them stay valid for the
// arena's life (moving the arena included) and no text costs an allocation
// of its own. Not thread-safe; append-only.
class TextArena {
 public:
  std::string_view keep(std::string_view text) {
    if (blocks_.empty() || blocks_.back().capacity() - blocks_.back().size() < text.size()) {
      blocks_.emplace_back().reserve(std::max(kBlockSize, text.size()));
    }
    std::string& block = blocks_.back();
    const size_t at = block.size();
    block.append(text);  // within capacity: earlier views stay valid
    return std::string_view(block).substr(at, text.size());
  }

 private:
  static constexpr size_t kBlockSize = size_t{64} * 1024;
  std::deque<std::string> blocks_;
};

}  // namespace ombrix
