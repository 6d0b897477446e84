#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "models/channel.h"

namespace ombrix {

// Appends the compact JSON text of `channel.toRouteSnapshot()`, exactly what
// dumping that snapshot gives, without building the tree (a zapping list
// holds thousands of snapshots). Throws as that dump does (a text that is not
// UTF-8).
void appendChannelRouteSnapshotText(std::string& out, const Channel& channel);

// A reader of JSON text that takes only the plain form a compact dump gives
// and leaves everything else to the JSON library: each read either gives
// what parsing the text with the library would give or fails (returns
// false / none). A failed read may have moved the position; callers that
// retry set it back. Texts with escapes or non-ASCII bytes and numbers with
// a fraction or exponent are handed to the library piece by piece.
class JsonTextCursor {
 public:
  explicit JsonTextCursor(std::string_view text) : text_(text) {}
  virtual ~JsonTextCursor() = default;
  JsonTextCursor(const JsonTextCursor&) = delete;
  JsonTextCursor& operator=(const JsonTextCursor&) = delete;

  std::string_view text() const { return text_; }
  size_t pos() const { return pos_; }
  void setPos(size_t pos) { pos_ = pos; }

  void skipSpace();
  // The next character after any space, or '\0' at the end; not consumed.
  char peek();
  // Consumes `ch` after any space when it is next.
  bool consume(char ch);
  bool atEnd();

  bool readText(std::string& out);
  // Consumes the text `plain` (no escapes) when it is written plainly next.
  bool consumeText(std::string_view plain);
  // A number without fraction or exponent of at most 18 digits.
  bool readInt(int64_t& out);
  bool readNumber(nlohmann::json& out);
  // Any value, as the library's parse would give it.
  bool readValue(nlohmann::json& out);

 protected:
  // Reads a list at '['; overridable to read some lists another way.
  virtual bool readList(nlohmann::json& out);
  bool readMap(nlohmann::json& out);

 private:
  std::string_view numberToken();

  std::string_view text_;
  size_t pos_ = 0;
};

// Reads the route snapshot object at the cursor straight into `out`, a
// channel as built with only its required fields, as
// `Channel::fromRouteSnapshot` of the parsed object would. Takes only the
// plain form (every key known and given once, each value of its kind);
// anything else gives false, `out` in no particular state and the cursor
// where it was, for the caller to read the object as a tree.
bool readChannelRouteSnapshotText(JsonTextCursor& cursor, Channel& out);

}  // namespace ombrix
