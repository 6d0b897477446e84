/*
 * Checks how playlist rows that carry the same show are grouped into variants, and how those
 * variants get labels that a user can tell apart. Rows come from episodeRow and go through the
 * selection functions, whose results are compared by id and in order. The label tests need no
 * rows: they pass quality, language, name and group texts straight in.
 */
#include <gtest/gtest.h>

#include "core/sources/m3u/m3u_episode_variants.h"
#include "core/sources/m3u/variant_labels.h"
#include "models/m3u/m3u_series_episode.h"

namespace ombrix {
namespace {

// Leaves xtreamId unset and fills in an address, as isM3uSeriesEpisode requires; tests then spoil
// one of the two at a time.
LocalChannel episodeRow(std::string id, std::string rawName, std::string quality,
                        std::string source = "s1") {
  LocalChannel row;
  row.id = std::move(id);
  row.sourceId = std::move(source);
  row.type = "series";
  row.rawName = std::move(rawName);
  row.quality = std::move(quality);
  // Reads row.id because the id parameter has already been moved from.
  row.streamUrl = "http://s/" + row.id;
  return row;
}

std::vector<std::string> ids(const std::vector<LocalChannel>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.id);
  return out;
}

TEST(ParseM3uSeriesEpisode, NeedsASeriesNameAndAnEpisode) {
  EXPECT_EQ(parseM3uSeriesEpisode("|FR| Show S2E5 FHD"), (M3uSeriesEpisode{5, 2, "Show"}));
  EXPECT_EQ(parseM3uSeriesEpisode("Show S00E00"), std::nullopt);
  EXPECT_EQ(parseM3uSeriesEpisode("S01E02"), std::nullopt);
  EXPECT_EQ(parseM3uSeriesEpisode("Movie 2019"), std::nullopt);
  EXPECT_EQ(parseM3uSeriesEpisode("Show S00E03"), (M3uSeriesEpisode{3, 0, "Show"}));
}

TEST(M3uSeriesEpisode, RecognisesPlaylistEpisodeRows) {
  EXPECT_FALSE(parseM3uSeriesEpisode("Show S00E00"));
  EXPECT_FALSE(parseM3uSeriesEpisode("S01E02"));
  EXPECT_EQ(parseM3uSeriesEpisode("|FR| Show S2E5 FHD"), (M3uSeriesEpisode{5, 2, "Show"}));

  EXPECT_TRUE(isM3uSeriesEpisode(episodeRow("a", "Show S01E01", "1080p")));
  auto xtream = episodeRow("b", "Show S01E01", "1080p");
  xtream.xtreamId = 7;
  EXPECT_FALSE(isM3uSeriesEpisode(xtream));
  auto noUrl = episodeRow("c", "Show S01E01", "1080p");
  noUrl.streamUrl = "";
  EXPECT_FALSE(isM3uSeriesEpisode(noUrl));
}

TEST(M3uSeriesEpisode, RepresentativesCollapseEpisodesPerSourceQualityAndLanguage) {
  const std::vector<LocalChannel> rows = {
      episodeRow("1", "Show S01E01", "1080p"), episodeRow("2", "Show S01E02", "1080p"),
      episodeRow("3", "Show S01E03", "1080p"), episodeRow("4", "Show S01E01", "720p"),
      episodeRow("5", "Show S01E02", "720p")};
  // The chosen row stands for its own 1080p group, so "2" wins over the earlier "1". The 720p
  // group gives its first row, "4", although "5" has the same episode number as the chosen row.
  EXPECT_EQ(ids(m3uSeriesVariantRepresentatives(rows, rows[1])),
            (std::vector<std::string>{"2", "4"}));

  // Playback matches the episode instead: S01E01 exists as "1" in 1080p and "4" in 720p.
  const auto playback = m3uEpisodePlaybackVariants(rows, rows[0]);
  EXPECT_EQ(ids(playback), (std::vector<std::string>{"1", "4"}));
  // A row with an xtreamId is not matched against playlist rows, so it comes back alone.
  auto xtream = episodeRow("9", "Show", "");
  xtream.xtreamId = 1;
  EXPECT_EQ(ids(m3uEpisodePlaybackVariants({rows[0], xtream}, xtream)),
            (std::vector<std::string>{"9"}));
}

TEST(VariantLabels, RefineOnlyCollidingLabels) {
  EXPECT_EQ(buildVariantLabels({{"1080p", "VF", "A", ""}, {"1080p", "VOSTFR", "A", ""}}),
            (std::vector<std::string>{"1080p · VF", "1080p · VOSTFR"}));
  // The names differ just in quality tags, which add nothing to a label, so the two stay equal.
  EXPECT_EQ(buildVariantLabels(
                {{"1080p", std::nullopt, "TF1 HD", ""}, {"1080p", std::nullopt, "TF1 FHD", ""}}),
            (std::vector<std::string>{"1080p", "1080p"}));
  // "TF1" and "HD" drop out and the city is left. The 720p label is unique already, so Marseille
  // is not added.
  EXPECT_EQ(buildVariantLabels({{"1080p", std::nullopt, "TF1 HD Paris", ""},
                                {"1080p", std::nullopt, "TF1 HD Lyon", ""},
                                {"720p", std::nullopt, "TF1 Marseille", ""}}),
            (std::vector<std::string>{"1080p · Paris", "1080p · Lyon", "720p"}));
  EXPECT_EQ(
      buildVariantLabels({{"", std::nullopt, "X", "Sports"}, {"", std::nullopt, "Y", "News"}}),
      (std::vector<std::string>{"Sports", "News"}));
  // The group text replaces the shared quality here; the result is not "HD · Sports".
  EXPECT_EQ(
      buildVariantLabels({{"HD", std::nullopt, "A", "Sports"}, {"HD", std::nullopt, "B", "News"}}),
      (std::vector<std::string>{"Sports", "News"}));
}

TEST(VariantLabels, LongResiduesAreCut) {
  // "Common" is dropped because the other name has it too. The 24 characters left are cut to 19
  // plus the ellipsis, 20 in all.
  const std::string residue = _rawNameResidue("Common abcdefghij klmnopqrstuvw",
                                              {"Common abcdefghij klmnopqrstuvw", "Common"});
  EXPECT_EQ(residue, "abcdefghij klmnopqr\u2026");
  EXPECT_EQ(_rawNameResidue("Only", {"Only"}), "");
}

}  // namespace
}  // namespace ombrix
