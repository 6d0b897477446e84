// The home rows of collections: which rows a section shows and their
// titles, the card texts from the preview, the tint, the keys at the row's
// ends and the route a card opens.
#include "app/home/iptv_collections_section_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "providers/home_feed_cells.h"
#include "providers/iptv_collection_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

// Checks how collections become home rows and how one row's cards behave, using plain functions
// and a row model without a scene. Definitions are grouped into rows by section, each row gets a
// title, and the row model then answers keys, opens cards and computes card sizes. homeCollection
// joins section and item into the id, as in a:1, so an expected id also tells which section it
// came from.
IptvCollectionDefinition homeCollection(const std::string& section, const std::string& item,
                                        const std::string& sectionTitle = "") {
  IptvCollectionDefinition d;
  d.id = section + ":" + item;
  d.sectionId = section;
  d.sectionTitle = sectionTitle;
  return d;
}

// Reduces the rows to their ids so that a whole result compares with one ==. A row without
// collections would still leave an empty inner list, so it could not go unnoticed.
std::vector<std::vector<std::string>> rowIds(const std::vector<IptvCollectionRow>& rows) {
  std::vector<std::vector<std::string>> out;
  for (const auto& r : rows) {
    out.emplace_back();
    for (const auto& d : r.collections) out.back().push_back(d.id);
  }
  return out;
}

TEST(IptvCollectionsSection, RowsPerSectionInTheOrderSectionsFirstOccur) {
  // Section a occurs again after b, so a:3 must join the first row and not start a third one.
  const std::vector<IptvCollectionDefinition> visible = {
      homeCollection("a", "1"), homeCollection("b", "2"), homeCollection("a", "3")};
  struct Case {
    IptvCollectionGroup group;
    // Unset keeps all sections, a known id keeps that section's row alone, and an unknown id gives
    // no rows.
    std::optional<std::string> sectionId;
    std::vector<std::vector<std::string>> rows;
  };
  for (const Case& c : std::vector<Case>{
           {IptvCollectionGroup::moods, std::nullopt, {{"a:1", "a:3"}, {"b:2"}}},
           {IptvCollectionGroup::moods, "b", {{"b:2"}}},
           {IptvCollectionGroup::moods, "none", {}},
           {IptvCollectionGroup::genres, std::nullopt, {}},
       }) {
    EXPECT_EQ(rowIds(iptvCollectionRows(visible, c.group, c.sectionId)), c.rows)
        << c.sectionId.value_or("(all)");
  }
  const auto l10n = lookupAppLocalizations({"en", ""});
  const auto rows =
      iptvCollectionRows({homeCollection("a", "1", ""), homeCollection("b", "2", "Picks")},
                         IptvCollectionGroup::moods, std::nullopt);
  // With an empty section title the row falls back to the group's name; the second row keeps its
  // own title.
  EXPECT_EQ(iptvCollectionRowTitle(rows[0], IptvCollectionGroup::moods, *l10n).toStdString(),
            "Moods");
  EXPECT_EQ(iptvCollectionRowTitle(rows[1], IptvCollectionGroup::moods, *l10n).toStdString(),
            "Picks");
}

TEST(IptvCollectionsSection, CountTintKeysAndRoute) {
  const auto l10n = lookupAppLocalizations({"en", ""});
  IptvCollectionPage none{.scopeSignature = "s", .total = 0};
  IptvCollectionPage one{.scopeSignature = "s", .total = 1};
  EXPECT_TRUE(iptvCollectionCountText(none, *l10n).isEmpty());
  // A page that is not there reads like a total of zero: no text, not a zero count.
  EXPECT_TRUE(iptvCollectionCountText(std::nullopt, *l10n).isEmpty());
  // Compared with the localized string itself, so a change of wording does not break the test.
  EXPECT_EQ(iptvCollectionCountText(one, *l10n).toStdString(), l10n->nItemsCount(1).toStdString());
  // The code points' sum modulo 4 picks the tint, wherever the card stands.
  EXPECT_EQ(iptvCollectionTint("d"), QColor(0x21, 0x3E, 0x51));
  // The code of a is 97, and 97 % 4 = 1; b gives 2, c gives 3, and d, at 100, wraps to 0.
  EXPECT_EQ(iptvCollectionTint("a"), QColor(0x48, 0x30, 0x29));
  EXPECT_EQ(iptvCollectionTint("b"), QColor(0x28, 0x3E, 0x3C));
  EXPECT_EQ(iptvCollectionTint("c"), QColor(0x39, 0x33, 0x48));

  std::vector<std::string> pushed;
  int menu = 0;
  IptvCollectionRowModel::Services services;
  services.push = [&](const std::string& route) { pushed.push_back(route); };
  services.moveLeftToMenu = [&] { ++menu; };
  // Three cards give a first, a middle and a last one, and the spaces and colon in the first id
  // exercise the route's encoding.
  IptvCollectionRow row{
      "my section",
      {homeCollection("my section", "a b"), homeCollection("x", "2"), homeCollection("x", "3")}};
  IptvCollectionRowModel model(services, row, "Title", "home_iptvMoods:my section");
  struct Key {
    int row, key;
    bool rtl, taken;
    // A running total across the cases, not a count per key, so their order matters.
    int menu;
  };
  // On card 0 the key towards the reading start is taken and calls the menu: Left, or Right when
  // mirrored. On card 2 the key towards the end is taken without any call, so menu stays at 2.
  // Other keys are left to the caller.
  for (const Key& k : std::vector<Key>{{0, Qt::Key_Left, false, true, 1},
                                       {0, Qt::Key_Right, true, true, 2},
                                       {1, Qt::Key_Left, false, false, 2},
                                       {0, Qt::Key_Right, false, false, 2},
                                       {2, Qt::Key_Right, false, true, 2},
                                       {2, Qt::Key_Left, true, true, 2},
                                       {2, Qt::Key_Down, false, false, 2}}) {
    EXPECT_EQ(model.keyPressed(k.row, k.key, k.rtl), k.taken) << k.row << " " << k.key << k.rtl;
    EXPECT_EQ(menu, k.menu) << k.row << " " << k.key << k.rtl;
  }
  model.activate(0);
  // The id my section:a b travels as one path segment, with spaces as %20 and the colon as %3A.
  EXPECT_EQ(pushed, std::vector<std::string>{"/iptv-collection/my%20section%3Aa%20b"});
  // The accessible name: the label alone without a count.
  EXPECT_EQ(model.data(model.index(0), IptvCollectionRowModel::AccessibleNameRole).toString(),
            model.data(model.index(0), IptvCollectionRowModel::LabelRole).toString());
}

TEST(IptvCollectionsSection, CardLayoutByWidthAndTextSize) {
  const QVariantMap normal = IptvCollectionRowModel::cardLayout(264, 148.5, 1);
  EXPECT_FALSE(normal["compact"].toBool());
  EXPECT_FALSE(normal["largeText"].toBool());
  // The text takes 0.43 of the card's width, here 113.52 of 264.
  EXPECT_DOUBLE_EQ(normal["textWidth"].toDouble(), 264 * 0.43);
  const QVariantMap compact = IptvCollectionRowModel::cardLayout(150, 84, 1);
  EXPECT_TRUE(compact["compact"].toBool());
  EXPECT_EQ(compact["labelSize"].toInt(), 16);
  // Same card size as the first case, so the text scale of 1.5 alone switches to the large text
  // layout.
  const QVariantMap large = IptvCollectionRowModel::cardLayout(264, 148.5, 1.5);
  EXPECT_TRUE(large["largeText"].toBool());
  EXPECT_EQ(large["labelLines"].toInt(), 3);
  EXPECT_DOUBLE_EQ(large["fanWidth"].toDouble(), 264 * 0.48);
}

}  // namespace
}  // namespace ombrix
