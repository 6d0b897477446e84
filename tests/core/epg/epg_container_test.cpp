/*
 * Tests how guide data is recognised by its leading bytes and then unpacked, both from memory and
 * as a stream from a file. Archives are packed on the spot and must come back as the same XML. The
 * rest fixes the limits: which formats are refused, what damaged input does, and where the size
 * cap lies.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/epg/epg_container.h"
#include "epg_archive_fixture.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::EpgArchive;

const std::string kXml = "<?xml version=\"1.0\"?>\n<tv><channel id=\"a\"/></tv>\n";

// Reads in binary mode so that the comparison is byte for byte; a file that can't be opened gives
// an empty string.
std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(EpgContainerDetection, RecognisesContainersByTheirFirstBytes) {
  // Lengths are passed explicitly where bytes are raw, because a plain literal would end at the
  // first zero byte, as in the xz case. An HTML error page counts as xml too: detection looks past
  // a byte order mark and whitespace to the opening "<" and doesn't judge the document.
  const struct {
    std::string bytes;
    EpgContainer expected;
  } cases[] = {
      {std::string("\x1f\x8b\x08", 3), EpgContainer::gzip},
      {std::string("\x1f", 1), EpgContainer::unknown},  // too short for gzip
      {std::string("\xfd\x37\x7a\x58\x5a\x00\x01", 7), EpgContainer::xz},
      {std::string("PK\x03\x04", 4), EpgContainer::zip},
      {std::string("\x37\x7a\xbc\xaf\x27\x1c", 6), EpgContainer::sevenZip},
      {"\xef\xbb\xbf\n<?xml version=\"1.0\"?><tv/>", EpgContainer::xml},
      {" \t\r\n<html><body>502</body></html>", EpgContainer::xml},
      {"   ", EpgContainer::unknown},
      {"", EpgContainer::unknown},
      {"{\"error\":true}", EpgContainer::unknown},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(detectEpgContainer(c.bytes), c.expected) << toString(c.expected);
  }
}

TEST(EpgUnpacking, GzipAndXzGiveTheXmlAndPlainBytesPassUnchanged) {
  EXPECT_EQ(decompressEpgBytes(EpgArchive::gzip(kXml)), kXml);
  EXPECT_EQ(decompressEpgBytes(EpgArchive::xz(kXml)), kXml);
  // An empty payload is a valid result, not an error.
  EXPECT_EQ(decompressEpgBytes(EpgArchive::gzip("")), "");
  const std::string withBom = "\xef\xbb\xbf\n" + kXml;
  EXPECT_EQ(decompressEpgBytes(withBom), withBom);
  EXPECT_EQ(decompressEpgBytes(std::string("\x1f", 1)), std::string("\x1f", 1));
  EXPECT_EQ(decompressEpgBytes(""), "");
}

TEST(EpgUnpacking, ZipGivesItsFirstXmlFileElseItsFirstFile) {
  // The text file comes first but is passed over, and "guide.XML" shows that the extension is
  // matched without regard to case.
  EXPECT_EQ(decompressEpgBytes(EpgArchive::zip(
                {{"readme.txt", "read me"}, {"guide.XML", kXml}, {"other.xml", "<tv/>"}})),
            kXml);
  EXPECT_EQ(decompressEpgBytes(EpgArchive::zip({{"folder/", "", true}, {"readme.txt", "read me"}})),
            "read me");
  // Only the zip layer is removed; a gzip file inside comes out still packed.
  const std::string packed = EpgArchive::gzip(kXml);
  EXPECT_EQ(decompressEpgBytes(EpgArchive::zip({{"guide.xml.gz", packed}})), packed);
  try {
    decompressEpgBytes(EpgArchive::zip({{"folder/", "", true}}));
    FAIL() << "no error";
  } catch (const FormatException& e) {
    EXPECT_STREQ(e.what(), "zip archive has no files");
  }
}

TEST(EpgUnpacking, RefusesSevenZipAndCorruptStreams) {
  try {
    decompressEpgBytes(std::string("\x37\x7a\xbc\xaf\x27\x1c\x00\x04", 8));
    FAIL() << "no error";
  } catch (const FormatException& e) {
    EXPECT_STREQ(e.what(), "7-Zip EPG archives are not supported; use the .zip or .xml.gz variant");
  }
  std::string corrupt = EpgArchive::gzip(kXml + kXml + kXml);
  // Half the stream keeps the gzip signature, so the data is still recognised and the failure
  // comes from decoding it.
  corrupt.resize(corrupt.size() / 2);
  EXPECT_ANY_THROW(decompressEpgBytes(corrupt));
  std::string garbled = EpgArchive::xz(kXml);
  // The first 12 bytes are the xz stream header; leaving them whole keeps the format recognisable
  // while the content is ruined.
  for (size_t i = 12; i < garbled.size() - 8; ++i)
    garbled[i] = static_cast<char>(garbled[i] ^ 0x5a);
  EXPECT_ANY_THROW(decompressEpgBytes(garbled));
}

TEST(EpgUnpacking, StopsAtTheSizeCapInsteadOfExhaustingMemory) {
  // 64 MiB of zeros packs into a few dozen kilobytes: a small bomb.
  const std::string bomb = EpgArchive::gzip(std::string(64 << 20, '\0'));
  // The packed data must be smaller than the 1 MiB cap, or the next check could pass on input size
  // without testing the output.
  ASSERT_LT(bomb.size(), 1u << 20);
  EXPECT_THROW(decompressEpgBytes(bomb, 1 << 20), EpgTooLargeException);
  EXPECT_THROW(decompressEpgBytes(EpgArchive::zip({{"g.xml", std::string(3 << 20, 'x')}}), 1 << 20),
               EpgTooLargeException);
  EXPECT_THROW(decompressEpgBytes(std::string(2048, '<'), 1024), EpgTooLargeException);
  // The cap is inclusive: output of exactly that size still passes.
  EXPECT_EQ(decompressEpgBytes(EpgArchive::gzip(kXml), kXml.size()), kXml);
}

TEST(EpgUnpacking, UnpacksFilesAsAStream) {
  test::TempDir dir;
  const auto packed = dir / "guide.xz";
  const auto plain = dir / "guide.xml";
  {
    // The inner scope closes the file, so the bytes are on disk before it is unpacked.
    std::ofstream out(packed, std::ios::binary);
    out << EpgArchive::xz(kXml);
  }
  EXPECT_TRUE(unpackEpgFile(packed, plain));
  EXPECT_EQ(readFile(plain), kXml);
  // False means the file wasn't packed; no target is written, so a caller has to go on with the
  // original.
  EXPECT_FALSE(unpackEpgFile(plain, dir / "again.xml"));
  EXPECT_FALSE(std::filesystem::exists(dir / "again.xml"));

  auto stream = EpgByteStream::fromFile(packed);
  EXPECT_EQ(stream->container(), EpgContainer::xz);
  std::string out(4096, '\0');
  // read() returns the number of bytes delivered, and the buffer is cut to it; the short XML fits
  // into one read of 4096.
  out.resize(stream->read(out.data(), out.size()));
  EXPECT_EQ(out, kXml);
}

}  // namespace
}  // namespace ombrix
