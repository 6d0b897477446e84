// The route payload codec: plain values, tagged trees, episode chains, the
// shapes the player's readers take back, and the router's use of it.
#include <gtest/gtest.h>

#include "base/errors/errors.h"
#include "base/time/date_time.h"
#include "core/player/channel_route_extra_codec.h"
#include "core/player/playback_request.h"
#include "models/channel.h"
#include "models/stremio_subtitle.h"
#include "runtime/router/router.h"

namespace ombrix {
namespace {

using json = nlohmann::json;

// The id also goes into the name and the stream address, so two channels built from different ids
// can be told apart after a round trip. The creation time is fixed at the epoch, which encodes as
// "1970-01-01T00:00:00.000Z". The channel list test below searches the encoded text for these very
// values, so a change here makes its edits miss their target.
Channel routeChannel(const std::string& id) {
  return Channel{.id = id,
                 .sourceId = "src-a",
                 .name = "Channel " + id,
                 .streamUrl = "http://panel.test/live/" + id + ".ts",
                 .type = "live",
                 .createdAt = DateTime::fromMillisecondsSinceEpoch(0, true)};
}

// The JSON text inside an envelope.
std::string envelopeText(const json& plain) {
  // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void and
  // this one returns the text.
  EXPECT_TRUE(plain.is_array() && plain.size() == 3);
  EXPECT_EQ(plain[0], "ombrix.route.v2");
  EXPECT_EQ(plain[1], "json");
  return plain[2].get<std::string>();
}

// Turns an expected exception into text that can be compared. The prefix keeps the two kinds
// apart, so a FormatException with the right words still fails a case that expects a TypeError.
// Any other exception passes through and fails the test by itself.
template <typename Fn>
std::string failureOf(Fn&& fn) {
  try {
    fn();
  } catch (const FormatException& e) {
    return std::string("format: ") + e.what();
  } catch (const TypeError& e) {
    return std::string("type: ") + e.what();
  }
  return "no failure";
}

// Scalars need no envelope, since JSON already tells text, whole numbers, fractions and booleans
// apart. An empty std::any and JSON null stand for each other in both directions.
TEST(RouteExtraCodec, PlainValuesPassThroughUnwrapped) {
  EXPECT_TRUE(ChannelRouteExtraCodec::encode(std::any()).is_null());
  EXPECT_EQ(ChannelRouteExtraCodec::encode(std::string("abc")), json("abc"));
  EXPECT_EQ(ChannelRouteExtraCodec::encode(int64_t{42}), json(42));
  EXPECT_EQ(ChannelRouteExtraCodec::encode(2.5), json(2.5));
  EXPECT_EQ(ChannelRouteExtraCodec::encode(true), json(true));
  EXPECT_FALSE(ChannelRouteExtraCodec::decode(json()).has_value());
  EXPECT_EQ(std::any_cast<std::string>(ChannelRouteExtraCodec::decode(json("abc"))), "abc");
  // any_cast matches the stored type exactly: if the codec gave back an int here, the cast would
  // throw although the number is right.
  EXPECT_EQ(std::any_cast<int64_t>(ChannelRouteExtraCodec::decode(json(42))), 42);
  EXPECT_EQ(std::any_cast<double>(ChannelRouteExtraCodec::decode(json(2.5))), 2.5);
  EXPECT_TRUE(std::any_cast<bool>(ChannelRouteExtraCodec::decode(json(true))));
}

// The trees are compared as text, not as parsed JSON, because the order of keys is part of what is
// checked. Map keys come out sorted, while the fields of a subtitle keep a fixed order that is not
// alphabetical (url, lang, id, label, addonName), and its unset fields are written as null.
TEST(RouteExtraCodec, TreesEncodeToTheirExactTaggedText) {
  struct Case {
    const char* what;
    std::any payload;
    std::string text;
  };
  // Filled with "b" before "a", so the expected text, which has "a" first, cannot come from
  // insertion order.
  RouteExtraMap ordered;
  ordered["b"] = int64_t{1};
  ordered["a"] = std::string("x");
  // The empty containers matter most here. An empty channel list, an empty plain list and an empty
  // subtitle list would all be [] without their tag, and the reader could not rebuild the right
  // C++ type.
  const std::vector<Case> cases = {
      {"empty map", RouteExtraMap{}, R"(["ombrix.route.v1","map",{}])"},
      {"keys sorted", ordered, R"(["ombrix.route.v1","map",{"a":"x","b":1}])"},
      {"empty channel list", std::vector<Channel>{}, R"(["ombrix.route.v1","channels",[]])"},
      {"empty list", std::vector<std::any>{}, R"(["ombrix.route.v1","list",[]])"},
      {"empty subtitles", std::vector<StremioSubtitle>{},
       R"(["ombrix.route.v1","stremioSubtitles",[]])"},
      {"headers", std::map<std::string, std::string>{{"User-Agent", "x"}},
       R"(["ombrix.route.v1","map",{"User-Agent":"x"}])"},
      {"subtitle", StremioSubtitle{.url = "u", .lang = "fr"},
       R"(["ombrix.route.v1","stremioSubtitle",{"url":"u","lang":"fr","id":null,"label":null,"addonName":null}])"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(envelopeText(ChannelRouteExtraCodec::encode(c.payload)), c.text) << c.what;
  }
  // Shows the whole envelope once: the v2 array carries the v1 tree as a string in its third
  // place, not as nested JSON.
  EXPECT_EQ(ChannelRouteExtraCodec::encode(RouteExtraMap{}),
            json::array({"ombrix.route.v2", "json", R"(["ombrix.route.v1","map",{}])"}));
  // The casts are checks too. They throw if an empty container comes back as another type, for
  // example a list of std::any in place of a channel vector.
  EXPECT_TRUE(std::any_cast<RouteExtraMap>(
                  ChannelRouteExtraCodec::decode(ChannelRouteExtraCodec::encode(RouteExtraMap{})))
                  .empty());
  EXPECT_TRUE(
      std::any_cast<std::vector<Channel>>(
          ChannelRouteExtraCodec::decode(ChannelRouteExtraCodec::encode(std::vector<Channel>{})))
          .empty());
}

// Mixes the value types a request can carry in one map: text, flag, numbers, channels, subtitles,
// headers, a list of strings and an explicit null. Each has to come back as a type that the
// request's readers accept.
TEST(RouteExtraCodec, ALiveRequestRoundTripsWithChannelsAndSubtitles) {
  PlaybackRequest request;
  request.set("streamUrl", std::string("http://panel.test/live/1.ts"));
  request.set("isLive", true);
  request.set("liveChannels", std::vector<Channel>{routeChannel("1"), routeChannel("2")});
  request.set("liveInitialIndex", int64_t{1});
  request.set("stremioSubtitles",
              std::vector<StremioSubtitle>{{.url = "https://subs.test/a.srt", .lang = "en"}});
  request.set("streamHeaders", std::map<std::string, std::string>{{"Referer", "r"}});
  request.set("seriesEpisodeKeys", std::vector<std::string>{"1:1", "1:2"});
  request.set("volume", 0.5);
  // A key set to null is not the same as a missing key. After the round trip contains() must still
  // be true while hasValue() is false.
  request.setNull("liveCategoryId");

  const json plain = ChannelRouteExtraCodec::encode(request);
  const std::any back = ChannelRouteExtraCodec::decode(plain);
  const std::optional<PlaybackRequest> read = PlaybackRequest::fromExtra(back);
  ASSERT_TRUE(read);
  // The first encode started from a PlaybackRequest, this one from the decoded value. A type or
  // field lost on the way would change the second text, so equality also covers the keys not read
  // one by one below.
  EXPECT_EQ(ChannelRouteExtraCodec::encode(back), plain) << "equal trees";
  ASSERT_EQ(read->liveChannels().size(), 2u);
  EXPECT_EQ(read->liveChannels()[1].id, "2");
  EXPECT_EQ(read->liveChannels()[1].streamUrl, "http://panel.test/live/2.ts");
  EXPECT_EQ(read->integer("liveInitialIndex"), 1);
  ASSERT_TRUE(read->get<std::vector<StremioSubtitle>>("stremioSubtitles"));
  EXPECT_EQ(read->get<std::vector<StremioSubtitle>>("stremioSubtitles")->front().lang, "en");
  EXPECT_EQ(read->streamHeaders().at("Referer"), "r");
  EXPECT_EQ(read->textList("seriesEpisodeKeys"), (std::vector<std::string>{"1:1", "1:2"}));
  EXPECT_TRUE(read->contains("liveCategoryId"));
  EXPECT_FALSE(read->hasValue("liveCategoryId"));
  EXPECT_TRUE(read->isLive());
}

// A chain is written as a flat list of maps instead of maps nested in maps. Here the first map
// loses its "nextEpisode" key, since its place in the list already says what follows, and becomes
// {"a":1}. The last map has no successor, so its null link stays as an ordinary value:
// {"b":2,"nextEpisode":null}.
TEST(RouteExtraCodec, EpisodeChainsFlattenAndComeBackNested) {
  // {"a": 1, "nextEpisode": {"b": 2, "nextEpisode": null}}
  RouteExtraMap second;
  second["b"] = int64_t{2};
  // An empty std::any stores the key with a null value. It ends the chain, yet the key itself has
  // to survive.
  second["nextEpisode"] = std::any();
  RouteExtraMap first;
  first["a"] = int64_t{1};
  first["nextEpisode"] = second;
  const json plain = ChannelRouteExtraCodec::encode(first);
  EXPECT_EQ(envelopeText(plain),
            R"(["ombrix.route.v1","episodeChain",[["ombrix.route.v1","map",{"a":1}],)"
            R"(["ombrix.route.v1","map",{"b":2,"nextEpisode":null}]]])");
  const std::optional<PlaybackRequest> back =
      PlaybackRequest::fromExtra(ChannelRouteExtraCodec::decode(plain));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->integer("a"), 1);
  ASSERT_TRUE(back->nextEpisode());
  EXPECT_EQ(back->nextEpisode()->integer("b"), 2);
  EXPECT_TRUE(back->nextEpisode()->contains("nextEpisode"));
  // The length counts the episodes after the head: two maps give 1, and the three requests further
  // down give 2.
  EXPECT_EQ(back->chainLength(), 1u);

  // Requests linked by their links; equal contents are no cycle.
  auto third = std::make_shared<PlaybackRequest>();
  // The three requests carry the same title on purpose. Cycle detection has to go by the identity
  // of a request, because comparing contents would refuse this valid chain.
  third->set("title", std::string("same"));
  auto fourth = std::make_shared<PlaybackRequest>();
  fourth->set("title", std::string("same"));
  third->setNextEpisode(fourth);
  PlaybackRequest head;
  head.set("title", std::string("same"));
  head.setNextEpisode(third);
  const std::optional<PlaybackRequest> chain = PlaybackRequest::fromExtra(
      ChannelRouteExtraCodec::decode(ChannelRouteExtraCodec::encode(head)));
  ASSERT_TRUE(chain);
  EXPECT_EQ(chain->chainLength(), 2u);

  // A chain that comes back to a request already visited.
  fourth->setNextEpisode(third);
  // The links now run head, third, fourth and back to third. Flattening has to stop at the second
  // visit, or the list would grow without end.
  EXPECT_EQ(failureOf([&] { ChannelRouteExtraCodec::encode(head); }),
            "format: Cyclic episode route extra");
  fourth->setNextEpisode(nullptr);  // the cycle would outlive the test
}

// Two kinds of failure are kept apart. A broken envelope, an unknown tag or an unsupported value
// is a format error, while a known tag whose body has the wrong shape is a type error.
TEST(RouteExtraCodec, BadPayloadsAndPlainFormsFailWithTheirMessage) {
  RouteExtraMap withTime;
  // A time is accepted as a field of a channel but not as a value of its own in the map. The
  // message names the C++ type that was refused.
  withTime["at"] = DateTime::fromMillisecondsSinceEpoch(0, true);
  EXPECT_EQ(failureOf([&] { ChannelRouteExtraCodec::encode(withTime); }),
            "format: Unsupported route extra: ombrix::DateTime");
  struct Case {
    json plain;
    std::string failure;
  };
  const std::vector<Case> cases = {
      {json::array({"ombrix.route.v2", "json", 5}), "format: Invalid route extra envelope"},
      {json::array({"ombrix.route.v2", "xml", "[]"}), "format: Invalid route extra envelope"},
      {json::array({"ombrix.route.v1", "film", json::object()}),
       "format: Unknown route extra type: film"},
      {json::array({"ombrix.route.v1", "channels", json::object()}),
       "type: Route extra channels is not a list"},
      {json::array({"ombrix.route.v1", "channels", json::array({1})}),
       "type: Route extra channels holds a value that is not a channel"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureOf([&] { ChannelRouteExtraCodec::decode(c.plain); }), c.failure)
        << c.plain.dump();
  }
  // This array has three elements like an envelope, so length alone must not decide. Its first
  // element is no known marker, and it decodes as an ordinary list of strings.
  const std::any itself = ChannelRouteExtraCodec::decode(json::array({"a", "b", "c"}));
  EXPECT_EQ(std::any_cast<std::vector<std::string>>(itself),
            (std::vector<std::string>{"a", "b", "c"}));
}

// What decoding an envelope text gives: the re-encoded value or the failure.
std::string outcomeOf(const std::string& text) {
  // Declared outside the lambda because failureOf drops whatever the lambda returns. It stays
  // empty if decoding or encoding throws, and then the failure text is the outcome.
  std::string encoded;
  const std::string failure = failureOf([&] {
    encoded = ChannelRouteExtraCodec::encode(
                  ChannelRouteExtraCodec::decode(json::array({"ombrix.route.v2", "json", text})))
                  .dump();
  });
  return failure == "no failure" ? encoded : failure;
}

// Each text is decoded twice, as it is and behind a byte order mark, and both outcomes must agree,
// whether that is a value or an error message. A case therefore states no expected result of its
// own; it only has to be a text on which two readers could differ.
TEST(RouteExtraCodec, ChannelListsReadAsTheJsonLibraryReadsThem) {
  // Sets fields that routeChannel leaves alone, so that the edits below find real values to
  // replace, such as "tmdbRating":7.0 or the two genres.
  Channel rich = routeChannel("1");
  rich.tmdbRating = 7.0;
  rich.tmdbGenres = std::vector<int64_t>{28, 12};
  rich.streamHeaders = {{"Referer", "r"}};
  rich.epg = ChannelEpg{};
  rich.qualityVariantCount = 3;
  rich.tvArchive = true;
  const std::string base =
      envelopeText(ChannelRouteExtraCodec::encode(std::vector<Channel>{rich, routeChannel("2")}));
  // Replaces the first match only. In a text of two channels that changes the first one and leaves
  // the second intact behind it, which shows whether reading goes on properly after the odd value.
  // A pattern that is not found is reported, since the case would otherwise quietly repeat the
  // base text.
  const auto edited = [&](const std::string& from, const std::string& to) {
    std::string text = base;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  // The cases cover escapes, unknown and repeated keys, numbers of another form, missing or null
  // fields, wrong nesting, channel lists inside other values, and broken syntax. For example,
  // 725e-2 is 7.25 written with an exponent, and 12345678901234567890 is above the int64 maximum
  // of 9223372036854775807 but still fits an unsigned 64-bit number.
  const std::vector<std::string> texts = {
      base,
      json::parse(base).dump(1),  // spaces, line breaks, keys in another order
      edited(R"("name":"Channel 1")", R"("name":"Cha\u006enel \"1\" é")"),
      edited(R"({"id":"1")", R"({"extra":[1,{"a":null}],"id":"1")"),
      edited(R"({"id":"1")", R"({"id":"0","id":"1")"),
      edited(R"("tmdbId":null)", R"("tmdbId":"12")"),
      edited(R"("tmdbId":null)", R"("tmdbId":12345678901234567890)"),
      edited(R"("tmdbId":null)", R"("tmdbId":-0)"),
      edited(R"("tmdbRating":7.0)", R"("tmdbRating":725e-2)"),
      edited(R"("tmdbGenres":[28,12])", R"("tmdbGenres":[28,1.5])"),
      edited(R"("streamUrl":"http://panel.test/live/1.ts",)", ""),
      edited(R"("type":"live")", R"("type":null)"),
      edited(R"("createdAt":"1970-01-01T00:00:00.000Z")", R"("createdAt":"yesterday")"),
      edited(R"("epg":{"current_program":null,"past_programs":[],"future_programs":[]})",
             R"("epg":[1])"),
      edited(R"("epg":{"current_program":null)", R"("epg":{"current_program":null,"x":[)"
                                                 R"("ombrix.route.v1","channels",[]])"),
      edited(R"("epg":{"current_program":null,"past_programs":[])",
             R"("epg":{"current_program":null,"past_programs":{})"),
      edited(R"("Referer":"r")", R"("Referer":"r","Referer":"s")"),
      edited(R"("Referer":"r")", R"("Referer":1)"),
      edited(R"("tvArchive":true)", R"("tvArchive":null)"),
      edited(R"("qualityVariantCount":3)", R"("qualityVariantCount":3.0)"),
      edited(
          R"(["ombrix.route.v1","channel",{"id":"1")",
          R"(["ombrix.route.v1","channel",{"id":"1"},1],["ombrix.route.v1","channel",{"id":"1")"),
      R"(["ombrix.route.v1","stremioSubtitle",{"url":)" + base + "}]",
      edited(R"("tvgId":null)", R"("tvgId":)" + base),
      R"(["ombrix.route.v1","list",[)" + base + "," + base + "]]",
      edited(R"("tmdbYear":null,)", R"("tmdbYear":null,,)"),
      base + " ",
      base + "]",
      "",
  };
  for (const std::string& text : texts) {
    // The library skips a leading byte order mark: the same text read by it.
    EXPECT_EQ(outcomeOf(text), outcomeOf("\xEF\xBB\xBF" + text)) << text;
  }
  // The loop would also pass if both readings failed alike. This pins the unedited text to a
  // successful decode that encodes to the same envelope again.
  EXPECT_EQ(outcomeOf(base), json::array({"ombrix.route.v2", "json", base}).dump());
}

// The router encodes the extra while navigating, so a payload that cannot be encoded fails at the
// call that supplied it.
TEST(RouteExtraCodec, TheRouterKeepsThePlainFormAndRefusesWhatTheCodecRefuses) {
  RouterConfig config;
  config.routes = {RouteDef{.path = "/home", .name = "home", .page = "home"},
                   RouteDef{.path = "/player", .name = "player", .page = "player"}};
  config.initialLocation = "/home";
  // The codec reaches the router through this function alone. It has to be set before the config
  // is moved into the router on the next line.
  config.encodeExtra = [](const std::any& extra) { return ChannelRouteExtraCodec::encode(extra); };
  Router router(std::move(config));
  RouteExtraMap request;
  request["isLive"] = true;
  router.push("/player", request);
  ASSERT_EQ(router.stack().size(), 2u);
  EXPECT_EQ(envelopeText(router.state().plainExtra),
            R"(["ombrix.route.v1","map",{"isLive":true}])");
  RouteExtraMap bad;
  bad["at"] = DateTime::fromMillisecondsSinceEpoch(0, true);
  // The exception leaves push() before the new page is added, so the caller can catch it and still
  // have a valid stack of two pages.
  EXPECT_EQ(failureOf([&] { router.push("/player", bad); }),
            "format: Unsupported route extra: ombrix::DateTime");
  EXPECT_EQ(router.stack().size(), 2u) << "no stack change";
  // go() has to encode before it touches the stack as well: had it moved first, the current page
  // would now be "home".
  EXPECT_EQ(failureOf([&] { router.go("/home", bad); }),
            "format: Unsupported route extra: ombrix::DateTime");
  EXPECT_EQ(router.state().page, "player");
}

}  // namespace
}  // namespace ombrix
