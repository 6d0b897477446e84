#include <gtest/gtest.h>

#include <algorithm>

#include "core/epg/xml_pull_reader.h"

namespace ombrix {
namespace {

constexpr size_t kSmallWindow = size_t{64} << 10;

std::string smallProgrammes(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out +=
        "<programme channel=\"a\" start=\"20240101120000 +0000\" stop=\"20240101130000 +0000\">"
        "<title lang=\"en\">Tom &amp; Jerry " +
        std::to_string(i) + "</title></programme>\n";
  }
  return out;
}

// What one read of a document saw: its text and CDATA (decoded, pieces
// joined), the widest window it used and the window at the last start tag.
struct WindowRead {
  std::string text;
  size_t widest = 0;
  size_t atLastStartTag = 0;
  size_t atEnd = 0;
  size_t longestPiece = 0;
};

WindowRead readAll(std::string xml) {
  auto input = EpgByteStream::fromBytes(std::move(xml));
  XmlPullReader reader(*input);
  reader.setSkipText(false);
  WindowRead read;
  for (;;) {
    const auto event = reader.next();
    read.widest = std::max(read.widest, reader.windowCapacity());
    if (event == XmlPullReader::Event::end) break;
    if (event == XmlPullReader::Event::startElement) read.atLastStartTag = reader.windowCapacity();
    if (event == XmlPullReader::Event::text || event == XmlPullReader::Event::cdata) {
      read.longestPiece = std::max(read.longestPiece, reader.rawText().size());
      reader.appendText(read.text);
    }
  }
  read.atEnd = reader.windowCapacity();
  return read;
}

TEST(XmlPullReaderWindow, GrowsOnlyForAConstructThatNeedsItAndShrinksBackAfterIt) {
  // A small guide, a long text (delivered in pieces, so it needs no room of its
  // own) and a 5 MiB CDATA section followed by 4 MiB of ordinary programmes.
  const std::string longText = [] {
    std::string t;
    while (t.size() < (size_t{3} << 20)) t += "Lena &amp; Mia &#233; ";
    return t;
  }();
  std::string decodedLongText;
  XmlPullReader::decodeEntities(longText, decodedLongText);
  const std::string cdata(size_t{5} << 20, 'c');
  const struct {
    const char* name;
    std::string xml;
    size_t widestAtLeast;
    std::string text;  // empty: not compared
  } cases[] = {
      {"small guide", "<tv>" + smallProgrammes(20) + "</tv>", 0, ""},
      {"long text", "<tv><desc>" + longText + "</desc></tv>", 0, decodedLongText},
      {"long CDATA",
       "<tv><title><![CDATA[" + cdata + "]]></title>" + smallProgrammes(30000) + "</tv>",
       cdata.size(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowRead read = readAll(c.xml);
    if (c.widestAtLeast == 0) {
      EXPECT_LE(read.widest, kSmallWindow);
    } else {
      EXPECT_GE(read.widest, c.widestAtLeast);
      EXPECT_EQ(read.longestPiece, c.widestAtLeast);  // the CDATA arrived whole
    }
    EXPECT_LE(read.atLastStartTag, kSmallWindow);
    EXPECT_LE(read.atEnd, kSmallWindow);
    if (!c.text.empty()) {
      EXPECT_EQ(read.text, c.text);
    }
  }
}

}  // namespace
}  // namespace ombrix
