/*
 * Checks a splitter that cuts a JSON array into its top-level elements while the text is still
 * arriving. Small inputs go through split(), which feeds one chunk and returns each element with
 * its byte offset; failure() does the same for malformed input and returns the error. The later
 * tests vary where chunks end and measure how many bytes are examined, which is where state
 * carried between chunks matters.
 */
#include <gtest/gtest.h>

#include "core/sources/xtream/json_array_stream_splitter.h"

namespace ombrix {
namespace {

std::vector<JsonElementBytes> split(const std::string& text) {
  return JsonArrayStreamSplitter::splitChunksWithBytes({text});
}

// The message and offset of the failure of splitting `text`.
std::pair<std::string, int64_t> failure(const std::string& text) {
  // Input that splits without an error gives "no failure" and -1, so an unexpected success shows
  // up as a message mismatch.
  try {
    split(text);
  } catch (const JsonStreamFormatException& e) {
    return {e.what(), e.offset()};
  }
  return {"no failure", -1};
}

TEST(JsonArrayStreamSplitter, FindsElementsWithTheirOffsets) {
  EXPECT_TRUE(split("[]").empty());
  EXPECT_TRUE(split("  [ ]  trailing").empty());
  // Offsets count from the first byte of the text, blanks included: 1 is at 3, the object at 7 and
  // the string at 23. The comma, bracket and escaped quote inside the string must not end it, and
  // text after the closing bracket is ignored.
  const std::string text = R"( [ 1 , {"a": [1, 2]} , "x,]\"y" ] garbage)";
  const auto elements = split(text);
  ASSERT_EQ(elements.size(), 3u);
  EXPECT_EQ(elements[0], (JsonElementBytes{3, "1"}));
  EXPECT_EQ(elements[1], (JsonElementBytes{7, R"({"a": [1, 2]})"}));
  EXPECT_EQ(elements[2], (JsonElementBytes{23, R"("x,]\"y")"}));
}

TEST(JsonArrayStreamSplitter, ReportsMalformedArrays) {
  // An offset of -1 means the row leaves it unchecked. When the input ends inside an element, the
  // reported offset is where that element began, so "[12" gives 1 and not 3.
  const struct {
    const char* text;
    const char* message;
    int64_t offset;
  } cases[] = {
      {R"([{"a":1} {"b":2}])", R"(Expected "," or "]" between elements at position 9)", 9},
      {"[,1]", R"(Unexpected "," before any element at position 1)", 1},
      {"{}", R"(Expected JSON array starting with "[", got byte 123)", 0},
      {"[1}", R"(Unexpected "}" at depth 0, position 2)", 2},
      {R"([{"a":1})", R"(Unterminated JSON array: stream ended before closing "]")", -1},
      {"[12", R"(Unterminated JSON array: missing closing "]")", 1},
      {R"([{"a":1)", "Unterminated JSON array: EOF reached with unclosed container (depth 1)", 1},
      {R"(["abc)", "Unterminated JSON array: EOF reached inside a string", 1},
      {"[1,", R"(Unterminated JSON array: stream ended before closing "]")", -1},
      {"", R"(Unterminated JSON array: stream ended before closing "]")", -1},
  };
  for (const auto& c : cases) {
    const auto [message, offset] = failure(c.text);
    EXPECT_EQ(message, c.message) << c.text;
    if (c.offset >= 0) {
      EXPECT_EQ(offset, c.offset) << c.text;
    }
  }
  // Two numbers with only a blank between them form one element.
  const auto joined = split("[1 2]");
  // The splitter looks for boundaries and does not validate the values between them.
  ASSERT_EQ(joined.size(), 1u);
  EXPECT_EQ(joined[0].bytes, "1 2");
}

TEST(JsonArrayStreamSplitter, FindsEveryElementWholeWhereverChunksSplit) {
  const std::string text =
      R"([{"name":"a\"b\\","list":[1,{"x":"]}"}]}, "s\\\"t" ,42,{"k":"v,\"w"}])";
  const auto whole = split(text);
  ASSERT_EQ(whole.size(), 4u);
  // The first cut visits every position, so chunks also end inside strings and between a backslash
  // and the character it escapes. Equal or outermost cuts give empty chunks, which must change
  // nothing. Offsets are compared as well, so they have to count across chunks.
  for (size_t cut1 = 0; cut1 <= text.size(); ++cut1) {
    for (size_t cut2 = cut1; cut2 <= text.size(); cut2 += 7) {
      const auto parts = JsonArrayStreamSplitter::splitChunksWithBytes(
          {text.substr(0, cut1), text.substr(cut1, cut2 - cut1), text.substr(cut2)});
      ASSERT_EQ(parts, whole) << cut1 << " " << cut2;
    }
  }
  // One byte at a time.
  std::vector<std::string> bytes;
  for (const char c : text) bytes.emplace_back(1, c);
  EXPECT_EQ(JsonArrayStreamSplitter::splitChunksWithBytes(bytes), whole);
}

TEST(JsonArrayStreamSplitter, OneHugeElementIsScannedOnce) {
  // A 64 MiB object arriving in 64 KiB chunks: each byte is examined once, not
  // once per chunk that arrives while the element is still open.
  const size_t chunk = size_t{64} << 10;
  const size_t filler = size_t{64} << 20;
  JsonArrayStreamSplitter splitter;
  std::vector<size_t> sizes;
  // Keeps sizes alone, so the test does not hold a second copy of the huge element.
  const JsonArrayStreamSplitter::ElementSink sink = [&](int64_t, std::string_view bytes) {
    sizes.push_back(bytes.size());
  };
  splitter.feed(R"([{"a":"x\"y","b":[)", sink);
  const std::string piece(chunk, '7');
  std::string body;
  for (size_t sent = 0; sent < filler; sent += chunk) {
    body = piece;
    // The comma ends the run of digits, so the pieces form one long list of numbers inside the
    // open object.
    body.back() = ',';
    splitter.feed(body, sink);
  }
  splitter.feed("1]},2]", sink);
  splitter.finish(sink);
  ASSERT_EQ(sizes.size(), 2u);
  // The extra 20 bytes are the 17 of the opening {"a":"x\"y","b":[ and the 3 of the closing 1]}.
  EXPECT_EQ(sizes[0], filler + 20);
  EXPECT_EQ(sizes[1], 1u);
  // The whole input is filler plus 24 bytes. Starting over for each of the 1024 chunks would
  // examine about 32 GiB instead.
  EXPECT_LE(splitter.scannedBytes(), filler + 64);
}

}  // namespace
}  // namespace ombrix
