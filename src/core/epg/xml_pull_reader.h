#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/epg/epg_container.h"

namespace ombrix {

// A streaming XML tokenizer over an EpgByteStream: start elements (name,
// attributes, self-closing), end elements, text and CDATA, read one at a time
// from a window of the input, so a guide of any size is read in a bounded
// amount of memory. Comments, processing instructions, the declaration and
// document types are passed over. Nesting is validated: an end tag that does
// not close the open element, an end tag with nothing open and elements still
// open at the end fail with a FormatException "malformed XMLTV: …".
//
// The window starts at `window` bytes and doubles only while one construct
// (a tag, CDATA section, comment) does not fit, up to kMaxWindow; once what it
// holds fits its first size again, it returns to that size. Text is delivered
// in pieces of at most a window, so a long text needs no room of its own.
//
// Views handed out (names, attribute values, text) stay valid until the next
// call of `next` or `skipElement`.
class XmlPullReader {
 public:
  enum class Event { startElement, endElement, text, cdata, end };

  // The window a reader starts with and returns to.
  static constexpr size_t kInitialWindow = size_t{64} << 10;
  // The longest single construct the reader holds; a longer one fails as
  // malformed instead of growing the window.
  static constexpr size_t kMaxWindow = size_t{64} << 20;

  explicit XmlPullReader(EpgByteStream& input, size_t window = kInitialWindow);

  Event next();

  // The element's name as written (prefix included).
  std::string_view name() const { return name_; }
  bool isSelfClosing() const { return selfClosing_; }
  // The raw (undecoded) value of the first attribute with this local name;
  // false when there is none.
  bool rawAttribute(std::string_view localName, std::string_view& value) const;
  // The decoded value of the attribute, or false when there is none.
  bool attribute(std::string_view localName, std::string& value) const;

  // Text (entities decoded) or CDATA (as it is) appended to `out`.
  void appendText(std::string& out) const;
  // The same, keeping `out` at most `limit` bytes: longer text is cut at a
  // character boundary and later pieces are dropped.
  void appendText(std::string& out, size_t limit) const;

  std::string_view rawText() const { return text_; }

  // After a start element that is not self-closing: reads up to and
  // including its end element, delivering nothing.
  void skipElement();

  // When true, text and CDATA are read over without being delivered.
  void setSkipText(bool skip) { skipText_ = skip; }

  uint64_t offset() const { return consumed_ + pos_; }
  // The bytes the window has room for now.
  size_t windowCapacity() const { return capacity_; }

  // The part of a name after its first ":" that follows the first character.
  static std::string_view localName(std::string_view name);
  // Appends `raw` with the five predefined entities and character references
  // decoded; an unknown reference stays as written.
  static void decodeEntities(std::string_view raw, std::string& out);

 private:
  enum class Parse { done, incomplete };
  bool fill();
  // Moves the bytes held into a window of `capacity` bytes (left unwritten
  // past them).
  void resizeWindow(size_t capacity);
  [[noreturn]] void fail(const std::string& what) const;
  Parse parseStartTag();
  Parse parseEndTag();
  // Advances past `terminator` searched from `from`; incomplete when absent.
  Parse skipPast(size_t from, std::string_view terminator, size_t& after);
  Parse skipDeclaration(size_t& after);
  void push(std::string_view n);
  std::string_view top() const;

  EpgByteStream& input_;
  size_t initialWindow_;
  size_t capacity_;
  std::unique_ptr<char[]> buf_;
  size_t pos_ = 0;
  size_t end_ = 0;
  uint64_t consumed_ = 0;
  bool eof_ = false;
  bool skipText_ = false;
  bool collectAttributes_ = true;

  std::string_view name_;
  bool selfClosing_ = false;
  std::vector<std::pair<std::string_view, std::string_view>> attributes_;
  std::string_view text_;
  bool textIsCdata_ = false;

  std::string openNames_;
  std::vector<uint32_t> openOffsets_;
};

}  // namespace ombrix
