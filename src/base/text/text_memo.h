#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ombrix {

// Values worked out from a text, remembered per text: what a playlist's
// group title says is read once per title rather than once per entry (a
// playlist has few titles, listed in runs that interleave). Holds at most
// `kLimit` texts, then starts afresh. Not thread-safe: one per thread.
template <class V>
class TextMemo {
 public:
  static constexpr size_t kLimit = 4096;

  // The value of `text`, from `compute(text)` the first time.
  template <class Compute>
  const V& get(std::string_view text, Compute&& compute) {
    if (last_ && last_->first == text) return last_->second;
    auto it = values_.find(text);
    if (it == values_.end()) {
      if (values_.size() >= kLimit) values_.clear();
      it = values_.emplace(std::string(text), compute(text)).first;
    }
    last_ = &*it;
    return it->second;
  }

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, V, Hash, std::equal_to<>> values_;
  const std::pair<const std::string, V>* last_ = nullptr;
};

}  // namespace ombrix
