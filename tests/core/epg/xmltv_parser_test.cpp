/*
 * Feeds whole XMLTV documents through the streaming parser and checks the rows, counts and errors
 * that come back. A worker sends batches, and each one but the last must be acknowledged before
 * the next arrives. The collect helper does that for most tests and gathers everything into one
 * Parsed value, while the batching and cancelling tests drive the stream by hand. A parse fault is
 * not thrown by the stream: it travels as an exception pointer on the last batch, next to the rows
 * read before it.
 */
#include <gtest/gtest.h>

#include "base/crypto/digest.h"
#include "core/epg/xmltv_parser.h"
#include "core/epg/xmltv_reader.h"
#include "epg_archive_fixture.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;
using test::EpgArchive;

const DateTime kNoon = DateTime::utc(2024, 1, 1, 12);
// Together with kFarFuture this makes a window wide enough that tests not concerned with time keep
// their rows.
const DateTime kFarPast = DateTime::utc(2000, 1, 1);
const DateTime kFarFuture = DateTime::utc(2100, 1, 1);

struct Parsed {
  std::vector<XmltvStreamBatch> batches;
  std::vector<LocalEpgProgramsRowPatch> rows;
  std::string error;
  // Needs at least one batch. Even an empty guide or a failed parse delivers a last one.
  const XmltvStreamBatch& last() const { return batches.back(); }
};

// Drains the stream to its end. An error is rethrown just to read its message, so tests can
// compare plain strings.
QCoro::Task<Parsed> collect(std::unique_ptr<XmltvBatchStream> stream) {
  Parsed out;
  while (auto batch = co_await stream->next()) {
    for (const auto& row : batch->programmes) out.rows.push_back(row);
    if (batch->error) {
      try {
        std::rethrow_exception(batch->error);
      } catch (const std::exception& e) {
        out.error = e.what();
      }
    }
    // Without this the worker would wait and the loop would never see another batch. It has to
    // come before the move below, which empties the batch.
    batch->acknowledge();
    out.batches.push_back(std::move(*batch));
  }
  co_return out;
}

// With the defaults there is no channel filter and no name mapping, so guide channel ids become
// tvg ids unchanged.
Parsed parse(std::string bytes, DateTime from = kFarPast, DateTime to = kFarFuture,
             std::optional<std::unordered_set<std::string>> allowed = std::nullopt,
             std::optional<XmltvLocalNames> names = std::nullopt) {
  auto stream = XmltvParser::parseStreaming(XmltvInput{std::move(bytes)}, "src1", from, to,
                                            std::move(allowed), std::move(names));
  return await(collect(std::move(stream)));
}

std::string programme(const std::string& channel, const std::string& start, const std::string& stop,
                      const std::string& body) {
  return "<programme channel=\"" + channel + "\" start=\"" + start + "\" stop=\"" + stop + "\">" +
         body + "</programme>\n";
}

std::string guide(const std::string& body) {
  return "<?xml version=\"1.0\"?>\n<tv>" + body + "</tv>";
}

std::string titleOf(const LocalEpgProgramsRowPatch& row) { return row.title.value(); }

TEST(XmltvParser, ReadsRowsWithIdsTimesAndDecodedText) {
  const std::string xml =
      "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE tv SYSTEM \"xmltv.dtd\">\n<!-- generated -->\n"
      "<tv generator-info-name=\"x\">\n"
      "<channel id=\"news.fr\"><display-name>News</display-name><icon src=\"a.png\"/></channel>\n"
      "<programme channel=\"news.fr\" start=\"20240101120000 +0100\" stop=\"20240101130000 +0100\""
      " catchup-id=\"c&amp;1\">"
      "<title>Tom &amp; Jerry &#233;&#x263A; &lt;3</title>"
      "<desc lang=\"en\"><![CDATA[Raw <b>&amp;</b>]]></desc>"
      "<category>Kids</category><category lang=\"fr\">Enfants</category>"
      "<icon src=\"\"/><icon src=\"http://i/1.png\"/><icon src=\"http://i/2.png\"/>"
      "<star-rating system=\"IMDB\"><value>7/10</value></star-rating>"
      "<star-rating system=\" imdb\"><value>3,5/5</value></star-rating>"
      "<new/></programme>\n"
      "<programme channel=\"news.fr\" start=\"20240101130000\" stop=\"20240101140000\">"
      "<title>Plain</title><desc></desc></programme>\n"
      "</tv>\n";
  const Parsed p = parse(xml);
  ASSERT_EQ(p.error, "");
  ASSERT_EQ(p.rows.size(), 2u);
  const auto& row = p.rows[0];
  EXPECT_EQ(row.title.value(), "Tom & Jerry \xc3\xa9\xe2\x98\xba <3");
  // CDATA is taken literally, so its &amp; stays, while the one in the title is decoded.
  EXPECT_EQ(row.description.value(), "Raw <b>&amp;</b>");
  // The category marked fr wins over the earlier one without a language.
  EXPECT_EQ(row.category.value(), "Enfants");
  // The first icon has an empty address and is passed over; of the two left, the earlier is taken.
  EXPECT_EQ(row.iconUrl.value(), "http://i/1.png");
  EXPECT_EQ(row.catchupId.value(), "c&1");
  // 7/10 is 0.7, and 3,5/5 read with a decimal comma is 0.7 as well, so the expected value holds
  // whichever of the two ratings is used.
  EXPECT_DOUBLE_EQ(row.starRating.value(), 0.7);
  EXPECT_EQ(row.isPremiere.value(), true);
  // 12:00 at +0100 is 11:00 UTC. Times are compared in UTC from here on.
  EXPECT_EQ(row.startTime.value(), DateTime::utc(2024, 1, 1, 11));
  EXPECT_EQ(row.endTime.value(), DateTime::utc(2024, 1, 1, 12));
  EXPECT_EQ(row.sourceId.value(), "src1");
  EXPECT_EQ(row.tvgId.value(), "news.fr");
  // The id is derived from source, channel and UTC start in milliseconds, so importing the same
  // programme again gives the same id. Changing any part of this string would give stored rows new
  // ids.
  EXPECT_EQ(row.id.value(),
            uuidV5("6ba7b811-9dad-11d1-80b4-00c04fd430c8",
                   "ombrix:epg:src1:news.fr:" +
                       std::to_string(DateTime::utc(2024, 1, 1, 11).millisecondsSinceEpoch())));
  EXPECT_TRUE(row.rowid.isAbsent());

  const auto& plain = p.rows[1];
  // An empty desc counts as missing. Description, category and icon are then absent, whereas
  // catch-up id, rating and premiere are set to an explicit null.
  EXPECT_TRUE(plain.description.isAbsent());
  EXPECT_TRUE(plain.category.isAbsent());
  EXPECT_TRUE(plain.iconUrl.isAbsent());
  EXPECT_TRUE(plain.catchupId.isNull());
  EXPECT_TRUE(plain.starRating.isNull());
  EXPECT_TRUE(plain.isPremiere.isNull());
  EXPECT_EQ(p.last().channelCount, 1);
  EXPECT_EQ(p.last().programmeCount, 2);
}

// A title marked fr, in either letter case, comes first, then one without a language. The choice
// is made before the text is checked: an empty fr title drops the programme even though "News"
// follows. Text inside nested markup is left out but the spaces around it stay, hence the double
// space in "Spaced  out".
TEST(XmltvParser, PicksLanguagesAndDropsProgrammesItCannotStore) {
  const struct {
    std::string body;
    std::optional<std::string> title;
  } cases[] = {
      {"<title lang=\"en\">Hello</title><title lang=\"FR\">Bonjour</title>", "Bonjour"},
      {"<title lang=\"en\">Hello</title><title>Hallo</title>", "Hallo"},
      {"<title lang=\"en\">Hello</title><title lang=\"de\">Hallo</title>", "Hello"},
      {"<title lang=\"fr\"/><title>News</title>", std::nullopt},
      {"<title>  </title>", std::nullopt},
      {"<desc>No title</desc>", std::nullopt},
      {"<title>Spaced <i>markup dropped</i> out </title>", "Spaced  out"},
  };
  for (const auto& c : cases) {
    const Parsed p = parse(guide(programme("a", "20240101120000", "20240101130000", c.body)));
    ASSERT_EQ(p.error, "") << c.body;
    if (c.title) {
      ASSERT_EQ(p.rows.size(), 1u) << c.body;
      EXPECT_EQ(titleOf(p.rows[0]), *c.title);
    } else {
      EXPECT_TRUE(p.rows.empty()) << c.body;
    }
  }
  // Rows need a channel and two parsable times; a stop before the start is kept.
  const Parsed p = parse(guide(
      "<programme start=\"20240101120000\" stop=\"20240101130000\"><title>x</title></programme>"
      "<programme channel=\"a\" start=\"202401011200\" "
      "stop=\"20240101130000\"><title>x</title></programme>"
      "<programme channel=\"a\" start=\"20240101120000\"><title>x</title></programme>"
      "<programme channel=\"a\" start=\"20240101120000\" stop=\"20240101130000\"/>" +
      programme("a", "20240101120000", "20240101130000 +0100", "<title>Same</title>")));
  // The first four programmes lack a channel, the seconds in the start, a stop and a title, in
  // that order. The last one stops at 13:00 +0100, which is 12:00 UTC, so it is kept with zero
  // length.
  ASSERT_EQ(p.rows.size(), 1u);
  EXPECT_EQ(p.rows[0].startTime.value(), kNoon);
  EXPECT_EQ(p.rows[0].endTime.value(), kNoon);
}

TEST(XmltvParser, ReadsTimesRatingsAndPremiereFlags) {
  // A day past the month's end rolls over: 31 February 2024 becomes 2 March, as that February has
  // 29 days. Month 13 and hour 24 are refused instead.
  EXPECT_EQ(XmltvReader::parseXmltvTime(" 20240231120000 Z "), DateTime::utc(2024, 3, 2, 12));
  // A negative offset is added to reach UTC: 12:00 + 5:30 is 17:30.
  EXPECT_EQ(XmltvReader::parseXmltvTime("20240101120000 -0530"), DateTime::utc(2024, 1, 1, 17, 30));
  EXPECT_EQ(XmltvReader::parseXmltvTime("20241301120000"), std::nullopt);
  EXPECT_EQ(XmltvReader::parseXmltvTime("20240101240000"), std::nullopt);
  EXPECT_EQ(XmltvReader::parseXmltvTime("20240101120000 CET"), std::nullopt);
  EXPECT_EQ(XmltvReader::parseXmltvTime("20240101120000+01"), std::nullopt);

  // A rating above 1, such as 11/10, is dropped rather than capped. An unreadable value gives way
  // to the next in the same element, so x/10 then 4/8 yields 0.5. Different systems are averaged:
  // (0.5 + 1.0) / 2 is 0.75. A new flag together with previously-shown leaves the premiere
  // unknown.
  const struct {
    std::string body;
    std::optional<double> rating;
    std::optional<bool> premiere;
  } cases[] = {
      {"<star-rating><value>11/10</value></star-rating>", std::nullopt, std::nullopt},
      {"<star-rating><value>5</value></star-rating>", std::nullopt, std::nullopt},
      {"<star-rating><value>1/2/3</value></star-rating>", std::nullopt, std::nullopt},
      {"<star-rating><value>x/10</value><value>4/8</value></star-rating>", 0.5, std::nullopt},
      {"<star-rating system=\"a\"><value>2/4</value></star-rating>"
       "<star-rating system=\"b\"><value>4/4</value></star-rating>",
       0.75, std::nullopt},
      {"<premiere>First</premiere>", std::nullopt, true},
      {"<new/><previously-shown start=\"2020\"/>", std::nullopt, std::nullopt},
      {"<previously-shown/>", std::nullopt, false},
  };
  for (const auto& c : cases) {
    const Parsed p = parse(
        guide(programme("a", "20240101120000", "20240101130000", "<title>T</title>" + c.body)));
    ASSERT_EQ(p.rows.size(), 1u) << c.body;
    EXPECT_EQ(p.rows[0].starRating.optional(), c.rating) << c.body;
    EXPECT_EQ(p.rows[0].isPremiere.optional(), c.premiere) << c.body;
  }
}

TEST(XmltvParser, KeepsTheWindowAndTheWantedChannels) {
  const std::string xml = guide(
      "<channel id=\"A1\"><display-name>Alpha</display-name></channel>"
      "<channel id=\"b\"/>" +
      programme("A1", "20240101110000", "20240101120000", "<title>Before</title>") +
      programme("A1", "20240101120000", "20240101130000", "<title>Now</title>") +
      programme("A1", "20240101120001", "20240101130000", "<title>Later</title>") +
      programme("b", "20240101113000", "20240101123000", "<title>B now</title>") +
      programme("c", "20240101113000", "20240101123000", "<title>C now</title>") +
      "<channel id=\"late\"/>");
  // Both window ends are noon, which asks for what is on air at that instant. "Before" ends
  // exactly at noon and is out, "Now" starts exactly then and is in, and "Later" starts one second
  // too late.
  const Parsed onAir = parse(xml, kNoon, kNoon);
  ASSERT_EQ(onAir.rows.size(), 3u);
  EXPECT_EQ(titleOf(onAir.rows[0]), "Now");
  // Counts channel elements, A1, b and late, even when they follow the programmes. Channel c has a
  // programme but no element, so it is not counted.
  EXPECT_EQ(onAir.last().channelCount, 3);

  // A1 is matched by its display name to two local ids; b is allowed as it
  // stands; c is neither.
  const XmltvLocalNames names{{"alpha.fr", {"alpha"}}, {"alpha.hd", {"Alpha"}}, {"b", {}}};
  const Parsed mapped =
      parse(xml, kNoon, kNoon, std::unordered_set<std::string>{"alpha.fr", "alpha.hd", "b"}, names);
  ASSERT_EQ(mapped.rows.size(), 3u);
  EXPECT_EQ(mapped.rows[0].tvgId.value(), "alpha.fr");
  EXPECT_EQ(mapped.rows[1].tvgId.value(), "alpha.hd");
  // One guide programme becomes a row for each local id. The tvg id is part of the row id, which
  // keeps the two copies from overwriting each other.
  EXPECT_NE(mapped.rows[0].id.value(), mapped.rows[1].id.value());
  EXPECT_EQ(mapped.rows[2].tvgId.value(), "b");
  // Counts rows sent, not programmes read: "Now" twice and "B now" once.
  EXPECT_EQ(mapped.last().programmeCount, 3);
}

TEST(XmltvParser, ReadsPrefixedNamesAndRefusesOtherRoots) {
  // Prefixes on elements and attributes are ignored when names are compared, and a name that
  // starts with a colon does not stop the parse.
  const Parsed prefixed = parse(
      "<x:tv xmlns:x=\"urn:x\"><x:programme x:channel=\"a\" start=\"20240101120000\" "
      "stop=\"20240101130000\"><x:title>P</x:title></x:programme><:odd/></x:tv>");
  ASSERT_EQ(prefixed.error, "");
  ASSERT_EQ(prefixed.rows.size(), 1u);
  EXPECT_EQ(prefixed.rows[0].tvgId.value(), "a");

  const Parsed empty = parse("<tv/>");
  EXPECT_EQ(empty.error, "");
  EXPECT_TRUE(empty.rows.empty());
  EXPECT_EQ(empty.last().channelCount, 0);
  EXPECT_TRUE(empty.last().isLast);

  // Empty input gets the same message as a wrong root, so it does not pass for an empty guide.
  for (const std::string bad : {"<tvx></tvx>", "", "plain text", "<html><body/></html>"}) {
    EXPECT_EQ(parse(bad).error, "malformed XMLTV: expected root element <tv>") << bad;
  }
  // In order: a wrong end tag, an end tag too many, input that stops early, an unquoted attribute
  // value and a tag that is never closed. The checks compare the start of the message, as the rest
  // differs by fault.
  for (const std::string broken :
       {"<tv><programme channel=\"a\"></tv>", "<tv></tv></tv>", "<tv><channel id=\"a\">",
        "<tv><channel id=a/></tv>", "<tv><channel id=\"a\"</tv>"}) {
    const Parsed p = parse(broken);
    EXPECT_EQ(p.error.rfind("malformed XMLTV: ", 0), 0u) << broken << " → " << p.error;
    EXPECT_TRUE(p.last().isLast);
  }
}

TEST(XmltvParser, ReadsPackedGuides) {
  const std::string xml =
      guide(programme("a", "20240101120000", "20240101130000", "<title>P</title>"));
  // The archive lists notes.txt first, so the reader has to pass over it to reach the guide.
  for (const std::string& packed : {EpgArchive::gzip(xml), EpgArchive::xz(xml),
                                    EpgArchive::zip({{"notes.txt", "x"}, {"guide.xml", xml}})}) {
    const Parsed p = parse(packed);
    EXPECT_EQ(p.error, "");
    EXPECT_EQ(p.rows.size(), 1u);
  }
  // A member still packed inside the archive is not unpacked again: it reads
  // as malformed. (Which fault the parser meets first depends on the packed
  // bytes, which hold the packing time.)
  const Parsed stillPacked = parse(EpgArchive::zip({{"guide.xml.gz", EpgArchive::gzip(xml)}}));
  EXPECT_EQ(stillPacked.error.rfind("malformed XMLTV: ", 0), 0u) << stillPacked.error;
  EXPECT_TRUE(stillPacked.rows.empty());
}

// Channel and start together are unique: i = 1439 is c1439 on day 01 and i = 1440 is c0 on day 02.
// Keep count at or below 44'640 (31 * 1440), beyond which the day would exceed 31.
std::string programmes(int count) {
  std::string body;
  for (int i = 0; i < count; ++i) {
    const std::string start =
        "202401" + std::string(i / 1440 < 9 ? "0" : "") + std::to_string(i / 1440 + 1) + "000000";
    body += "<programme channel=\"c" + std::to_string(i % 1440) + "\" start=\"" + start +
            "\" stop=\"20240201000000\"><title>P" + std::to_string(i) + "</title></programme>\n";
  }
  return body;
}

TEST(XmltvParser, SendsBatchesOfAThousandOnlyAfterEachAcknowledgement) {
  auto stream = XmltvParser::parseStreaming(XmltvInput{guide(programmes(2500))}, "s", kFarPast,
                                            kFarFuture, std::nullopt, std::nullopt);
  auto first = await(stream->next());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->programmes.size(), 1000u);
  EXPECT_FALSE(first->isLast);
  ASSERT_TRUE(first->ackPort);
  // Unacknowledged, the worker sends nothing more.
  auto second = stream->next();
  // The request is already waiting while events are processed for 150 ms, so a batch sent too
  // early would make it ready.
  EXPECT_FALSE(
      test::processEventsUntil([&] { return second.isReady(); }, std::chrono::milliseconds(150)));
  first->acknowledge();
  first->acknowledge();  // counts once
  auto secondBatch = await(std::move(second));
  ASSERT_TRUE(secondBatch);
  EXPECT_EQ(secondBatch->programmes.size(), 1000u);
  // A running total over the batches so far, not the size of this one.
  EXPECT_EQ(secondBatch->programmeCount, 2000);
  secondBatch->acknowledge();
  auto last = await(stream->next());
  ASSERT_TRUE(last);
  EXPECT_EQ(last->programmes.size(), 500u);
  EXPECT_TRUE(last->isLast);
  // The last batch needs no answer, so it carries no port, and the stream then ends with an empty
  // result.
  EXPECT_FALSE(last->ackPort);
  EXPECT_FALSE(await(stream->next()));
}

TEST(XmltvParser, AnErrorArrivesOnTheLastBatchWithTheRowsReadSince) {
  // The 1500 good programmes fill one batch and half of a second. The faulty one adds no row, and
  // the 500 rows already read are delivered together with the error.
  const Parsed p =
      parse(guide(programmes(1500) + "<programme channel=\"x\" start=\"1\"><title>x</desc>"));
  ASSERT_EQ(p.batches.size(), 2u);
  EXPECT_EQ(p.batches[0].programmes.size(), 1000u);
  EXPECT_FALSE(p.batches[0].error);
  EXPECT_EQ(p.batches[1].programmes.size(), 500u);
  EXPECT_TRUE(p.batches[1].isLast);
  EXPECT_EQ(p.error.rfind("malformed XMLTV: expected </title> but found </desc>", 0), 0u)
      << p.error;
}

TEST(XmltvParser, ACancelledParseEndsItsWorker) {
  auto stream = XmltvParser::parseStreaming(XmltvInput{guide(programmes(5000))}, "s", kFarPast,
                                            kFarFuture, std::nullopt, std::nullopt);
  auto first = await(stream->next());
  ASSERT_TRUE(first);
  stream->cancel();  // the worker waits for an acknowledgement that never comes
  // Cancelling ends the stream with an empty result, not with an error, although more rows were
  // due.
  EXPECT_FALSE(await(stream->next()));
  first->acknowledge();  // harmless afterwards
  // Destroys the stream while the first batch, with its port, is still alive.
  stream.reset();
}

TEST(XmltvParser, MalformedUtf8BecomesReplacementCharacters) {
  const Parsed p = parse(
      guide(programme("a", "20240101120000", "20240101130000", "<title>Caf\xe9 \xff</title>")));
  ASSERT_EQ(p.rows.size(), 1u);
  // Each bad byte turns into its own U+FFFD, and the space between them survives. The document as
  // a whole still parses.
  EXPECT_EQ(titleOf(p.rows[0]), "Caf\xef\xbf\xbd \xef\xbf\xbd");
}

TEST(XmltvParser, EnormousFieldsAreCutAndTheReaderStaysSmall) {
  // 40 MiB of "é" as a title packs into a small gzip file; every kept text is
  // cut at 64 KiB on a character boundary, and extra titles are dropped.
  std::string title = "a";
  title.reserve(size_t{40} << 20);
  while (title.size() < (size_t{40} << 20)) title += "\xc3\xa9";
  std::string extraTitles;
  // Each extra title has its own language, none of them fr, so the long title without a language
  // remains the choice.
  for (int i = 0; i < 5000; ++i)
    extraTitles += "<title lang=\"x" + std::to_string(i) + "\">t</title>";
  const std::string xml =
      guide("<channel id=\"a\"><display-name>" + title + "</display-name></channel>" +
            programme("a", "20240101120000", "20240101130000",
                      "<title>" + title + "</title>" + extraTitles + "<desc>" +
                          std::string(size_t{3} << 20, 'd') + "&amp;</desc>"));
  // Gives back the 40 MiB buffer before parsing, since xml already holds two copies of the title.
  title.clear();
  title.shrink_to_fit();
  const Parsed p = parse(EpgArchive::gzip(xml));
  ASSERT_EQ(p.error, "");
  ASSERT_EQ(p.rows.size(), 1u);
  const std::string kept = titleOf(p.rows[0]);
  EXPECT_LE(kept.size(), size_t{64} << 10);
  EXPECT_GE(kept.size(), (size_t{64} << 10) - 3);
  // One byte plus two-byte characters always makes an odd size. The largest odd size within 65'536
  // is 65'535, and a cut through the middle of a character would make it even.
  EXPECT_TRUE(kept.size() % 2 == 1);  // "a" then whole two-byte characters
  // Plain ASCII has no boundary to respect, so the cut lands exactly on the limit and the trailing
  // entity is lost.
  EXPECT_EQ(p.rows[0].description.value().size(), size_t{64} << 10);

  // A construct that does not fit the reader's largest window fails instead.
  const Parsed huge = parse(
      guide(programme("a", "20240101120000", "20240101130000",
                      "<title><![CDATA[" + std::string(size_t{65} << 20, 'c') + "]]></title>")));
  // CDATA has to fit the window whole, unlike ordinary text, which is read in pieces. That is why
  // 65 MiB fails here while the 40 MiB title above was merely cut.
  EXPECT_NE(huge.error.find("construct longer than 64 MiB"), std::string::npos) << huge.error;
}

}  // namespace
}  // namespace ombrix
