/*
 * Checks the rules that turn a stored avatar value into something to show: an address to fetch, a
 * bundled asset, or a coloured icon tile picked by a stable hash. The byte-level tests cover what
 * follows a download, namely telling SVG from other formats, refusing SVG that refers to outside
 * resources, and scaling raster images down. The PIN format rule for profiles is tested here as
 * well. Most tests are tables of an input and its expected result.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "core/profiles/avatar_bytes.h"
#include "core/profiles/avatar_values.h"
#include "core/profiles/profile_pin.h"

namespace ombrix {
namespace {

// What a value is fetched from ("" for none: own avatars and icon tiles).
TEST(AvatarValues, AddressOfEachValueForm) {
  const std::string base = "https://avatars.test";
  // The base address is shared by the whole process, so the previous one is kept and put back at
  // the end for the tests that run later.
  const std::string built = diceBearBaseUrl();
  setDiceBearBaseUrl(base);
  struct Case {
    std::optional<std::string> value;
    std::string fetched;
  };
  // The style decides the API version in the path, and the seed is everything after the second
  // colon, so "a:b" stays whole and is percent-encoded. The "dicebear:" prefix is case-sensitive
  // while the http scheme is not, and an http address without a host is rejected.
  const Case cases[] = {
      {"dicebear:lorelei:Felix", base + "/9.x/lorelei/svg?seed=Felix"},
      {"dicebear:thumbs:Zoe", base + "/9.x/thumbs/svg?seed=Zoe"},
      {"dicebear:clay:Max", base + "/10.x/clay/svg?seed=Max"},
      {"dicebear:moods:a:b", base + "/10.x/moods/svg?seed=a%3Ab"},
      {"dicebear:moods:", base + "/10.x/moods/svg?seed="},
      {"dicebear:sprouts:Zoë & co/1", base + "/10.x/sprouts/svg?seed=Zo%C3%AB%20%26%20co%2F1"},
      {"dicebear:critters:it's(ok)!~*", base + "/10.x/critters/svg?seed=it's(ok)!~*"},
      {"DiceBear:moods:x", ""},
      {"dicebear:unknown:x", ""},
      {"dicebear:moods", ""},
      {" https://h/x.png ", "https://h/x.png"},
      {"HTTP://h/x.png", "HTTP://h/x.png"},
      {"ftp://h/x", ""},
      {"http://", ""},
      {"https:///x.png", ""},
      {"ombrix:pirate", ""},
      {"person", ""},
      {std::nullopt, ""},
  };
  for (const Case& c : cases) {
    const auto url = c.value ? avatarImageUrl(*c.value) : std::nullopt;
    EXPECT_EQ(url.value_or(""), c.fetched) << c.value.value_or("<absent>");
  }
  EXPECT_EQ(ombrixAvatarAsset("ombrix:monster"), "assets/images/avatar_ombrix_monster.svg");
  EXPECT_FALSE(ombrixAvatarAsset("ombrix:dragon"));
  const auto seeded = parseDiceBear("dicebear:moods:a:b");
  ASSERT_TRUE(seeded);
  // The aggregate holds the seed first and the style second, the reverse of their order in the
  // text.
  EXPECT_EQ(*seeded, (DiceBearAvatar{"a:b", "moods"}));
  setDiceBearBaseUrl(built);
}

TEST(AvatarValues, IconTileOptionsAndColours) {
  EXPECT_EQ(profileAvatarOptionForValue("person", "Ann").id, "person");
  EXPECT_EQ(profileAvatarOptionForValue("person", "Ann").colorArgb, 0xFF2196F3u);
  EXPECT_EQ(profileAvatarOptionForValue("face_6", std::nullopt).colorArgb, 0xFFE91E63u);
  // Unknown values: the name's option, the same in every run (FNV-1a).
  EXPECT_EQ(stableTextHash(""), 2166136261u);
  EXPECT_EQ(stableTextHash("a"), 0xE40C292Cu);
  const auto& byName = profileAvatarOptionForValue("dicebear:x:y", "Ann");
  EXPECT_EQ(byName.id, profileAvatarOptions[stableTextHash("Ann") % 10].id);
  // Compares addresses: two different unknown values with the same name must lead to the very same
  // option object.
  EXPECT_EQ(&profileAvatarOptionForValue("other", "Ann"), &byName);
  // Without a name the value itself is hashed. With neither, the hash of empty text is used, and
  // 2166136261 % 10 picks index 1.
  EXPECT_EQ(profileAvatarOptionForValue("zzz", std::nullopt).id,
            profileAvatarOptions[stableTextHash("zzz") % 10].id);
  EXPECT_EQ(profileAvatarOptionForValue(std::nullopt, std::nullopt).id,
            profileAvatarOptions[2166136261u % 10].id);
  // Tiles: 42 % toward white; kids profiles always from the kids colour.
  EXPECT_EQ(profileTileColor("person", "Ann", false), 0xFF7EC2F8u);
  EXPECT_EQ(profileTileColor("person", "Ann", true), 0xFFEFC4CEu);
  EXPECT_EQ(profileTileColor("face_6", "Bo", true), profileTileColor(std::nullopt, "Ann", true));
}

TEST(AvatarValues, PresetOrder) {
  const auto& presets = avatarPresets();
  ASSERT_EQ(presets.size(), 61u);
  EXPECT_EQ(presets[0], "dicebear:lorelei:Felix");
  // Index 8 has the seed of index 0 under another style, so the seeds of one style are listed
  // together before the next style begins.
  EXPECT_EQ(presets[8], "dicebear:notionists:Felix");
  EXPECT_EQ(presets[55], "dicebear:sprouts:Lily");
  // The bundled avatars follow the 56 generated ones and fill indexes 56 to 60.
  EXPECT_EQ(presets[56], "ombrix:classic");
  EXPECT_EQ(presets[60], "ombrix:monster");
}

// Outer whitespace is trimmed, inner is not. "-123" and "+123" are four characters long and parse
// as numbers, so the rule has to test characters instead of converting the text.
TEST(ProfilePinRule, OnlyFourAsciiDigits) {
  const std::pair<std::string, bool> cases[] = {
      {" 1234 ", true},    {"0000", true},
      {"\t9876\n", true},  {"12 34", false},
      {"123", false},      {"12345", false},
      {"-123", false},     {"+123", false},
      {"", false},         {"\u0661\u0662\u0663\u0664", false},  // Arabic-Indic digits
      {"１２３４", false}, {"12a4", false},
  };
  for (const auto& [text, valid] : cases) EXPECT_EQ(isValidProfilePin(text), valid) << text;
}

TEST(AvatarBytes, SvgIsRecognisedInTheFirstKilobyteOnly) {
  const std::string declaration = "<?xml version=\"1.0\"?>";
  const std::string padding(1100, ' ');
  // The whole tag opening must lie within the first 1,024 bytes. 1,019 spaces plus "<svg>" end
  // exactly there, while 1,020 bytes before it push the ">" just outside. The name must also end
  // after "svg", so "<svgx>" is no match.
  const std::vector<std::pair<std::string, bool>> cases = {
      {declaration + "<SVG xmlns=\"http://www.w3.org/2000/svg\"/>", true},
      {"<svg>", true},
      {"<svg\n width='1'/>", true},
      {"<svgx>", false},
      {"\x89PNG\r\n", false},
      {declaration + std::string(1020 - declaration.size(), ' ') + "<svg>", false},
      {declaration + padding + "<svg>", false},
      {std::string(1019, ' ') + "<svg>", true},
  };
  for (const auto& [bytes, svg] : cases) {
    EXPECT_EQ(isSvgAvatarBytes(bytes), svg) << bytes.substr(0, 40) << " … " << bytes.size();
  }
}

TEST(AvatarBytes, SvgReferringOutsideIsNotDrawn) {
  const std::string head =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" "
      "xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 10 10\">";
  // References to a fragment of the same document and data: addresses are allowed. Network, file
  // and relative references are refused, with or without the xlink prefix. Entries 0 and 3 are
  // used by index below, so keep their positions.
  const std::pair<std::string, bool> cases[] = {
      {head + "<rect width=\"10\" height=\"10\" fill=\"red\"/></svg>", true},
      {head + "<defs><circle id=\"c\" r=\"2\"/></defs><use href=\"#c\"/></svg>", true},
      {head + "<image xlink:href=\"data:image/png;base64,AAAA\"/></svg>", true},
      {head + "<image href=\"https://tracker.example/p.png\"/></svg>", false},
      {head + "<image xlink:href=\"file:///etc/passwd\"/></svg>", false},
      {head + "<use href=\"other.svg#c\"/></svg>", false},
      {head + "<rect", false},  // does not parse
  };
  for (const auto& [bytes, drawable] : cases) {
    EXPECT_EQ(isDrawableSvg(bytes), drawable) << bytes;
  }
  const QImage drawn = renderSvgAvatar(std::get<0>(cases[0]), QSize(48, 48));
  ASSERT_FALSE(drawn.isNull());
  // The red rectangle fills the whole view box, so the centre of the 48 × 48 image must be red.
  EXPECT_EQ(drawn.pixelColor(24, 24), QColor(Qt::red));
  // Drawing applies the same rule: the result is a null image, not the picture with the outside
  // part left out.
  EXPECT_TRUE(renderSvgAvatar(std::get<0>(cases[3]), QSize(48, 48)).isNull());
}

// Encodes a plain image of the given size in memory, so the decoder gets real PNG bytes and the
// size is the one thing that varies.
std::string pngOf(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return data.toStdString();
}

TEST(AvatarBytes, FirstFrameFitsIn512WithoutEnlarging) {
  // The longer side is brought down to 512 and the proportions kept: 2048 × 1024 shrinks by 4 to
  // 512 × 256. Smaller images, and one of exactly 512, keep their size.
  const std::pair<QSize, QSize> cases[] = {
      {QSize(100, 40), QSize(100, 40)},
      {QSize(2048, 1024), QSize(512, 256)},
      {QSize(600, 1200), QSize(256, 512)},
      {QSize(512, 512), QSize(512, 512)},
  };
  for (const auto& [own, decoded] : cases) {
    EXPECT_EQ(decodeFirstAvatarFrame(pngOf(own)).size(), decoded) << own.width();
  }
  EXPECT_THROW(decodeFirstAvatarFrame("not an image"), AvatarDecodeFailed);
}

}  // namespace
}  // namespace ombrix
