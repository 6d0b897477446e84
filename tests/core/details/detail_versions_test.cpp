/*
 * These tests build a title's own row and its quality copies by hand, turn them into a
 * TitleVersions with titleVersionsOf, and check the functions that read that value. They follow
 * one path: which version was launched, which one reopens later, which sources can list all
 * versions of a series, and which rows the version selector shows. The own row is not a
 * QualityVariant, so results mark it apart, by an ownRow flag or an empty option value. Labels
 * come out of the row names, which is why the names carry words such as "1080p" or "VF".
 */
#include "core/details/detail_versions.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace ombrix {
namespace {

// The own row sits in "src-a" and reads as 720p through its name. The type matters: as a "series"
// the title can offer "All versions", as a "movie" it cannot.
Channel versionsTitle(std::string type = "movie") {
  Channel c;
  c.id = "own";
  c.sourceId = "src-a";
  c.type = std::move(type);
  c.name = "Title 720p";
  c.streamUrl = "http://own.test/title";
  c.tmdbId = 42;
  return c;
}

QualityVariant versionsCopy(std::string id, std::string source, std::string name,
                            std::optional<std::string> tag = std::nullopt) {
  QualityVariant v;
  v.channelId = std::move(id);
  v.sourceId = std::move(source);
  v.name = std::move(name);
  v.streamUrl = "http://copy.test/" + v.channelId;
  v.languageTag = std::move(tag);
  return v;
}

TEST(DetailVersions, LaunchedVersionIsRememberedWithItsEnrichedLabel) {
  const TitleVersions versions = titleVersionsOf(
      versionsTitle(),
      {versionsCopy("c1", "src-b", "Title 1080p", "VF"), versionsCopy("c2", "src-b", "Title")},
      std::nullopt, {});
  // No version was chosen explicitly, so the URL finds the copy. Its label joins the quality read
  // from the name with the language tag: "Title 1080p" and "VF" give "1080p · VF".
  EXPECT_EQ(launchedVersion(versions, std::nullopt, "http://copy.test/c1", "c1"),
            (RememberedVersion{"c1", "1080p \u00B7 VF"}));
  // The own row by its URL; the chosen version before any copy.
  EXPECT_EQ(launchedVersion(versions, std::nullopt, "http://own.test/title", "x"),
            (RememberedVersion{"own", "720p"}));
  // The name "Title" holds no quality and the copy has no tag, so the label is empty. The version
  // is still remembered, by its id.
  EXPECT_EQ(launchedVersion(versions, versions.variants[1], "http://copy.test/c2", "c2"),
            (RememberedVersion{"c2", ""}));
  // A URL that belongs to neither the own row nor a copy gives no result, so nothing is remembered
  // under a wrong id.
  EXPECT_EQ(launchedVersion(versions, std::nullopt, "http://other.test", "other"), std::nullopt);
}

TEST(DetailVersions, WatchedQualityChoice) {
  const std::vector<QualityVariant> copies = {
      versionsCopy("b-4k", "src-b", "Title 4K"),
      versionsCopy("a-1080-vo", "src-a", "Title 1080p", "VO"),
      versionsCopy("a-1080-vf", "src-a", "Title 1080p", "VF")};
  const TitleVersions versions = titleVersionsOf(versionsTitle(), copies, std::nullopt, {});
  // The smaller number comes first, so "src-a" goes before "src-b" even though "src-b" holds the
  // 4K copy.
  const std::map<std::string, int64_t> priorities = {{"src-a", 0}, {"src-b", 1}};
  struct Case {
    const char* what;
    WatchedQualityInputs inputs;
    std::string expected;  // channel id, "own" for the own row
  };
  // The cases run from no memory to the strongest hint. With priorities alone, "src-a" offers
  // 720p, 1080p VO and 1080p VF, and VF breaks the tie. A remembered id beats that ranking; when
  // the id is gone, the remembered label "4K" still finds "b-4k" in the lower source. A history id
  // works in the same way as a label hint. "720p" matches only the own row.
  const Case cases[] = {
      {"first source by priority, best quality, VF on a tie",
       {.sourcePriorities = priorities},
       "a-1080-vf"},
      {"no priorities: best overall", {}, "b-4k"},
      {"remembered id",
       {.lastVariantId = "a-1080-vo", .sourcePriorities = priorities},
       "a-1080-vo"},
      {"stale id, remembered label",
       {.lastQuality = "4K", .lastVariantId = "gone", .sourcePriorities = priorities},
       "b-4k"},
      {"label from history", {.historyIds = {"b-4k"}, .sourcePriorities = priorities}, "b-4k"},
      {"own row wins in its source",
       {.lastQuality = "720p", .sourcePriorities = priorities},
       "own"},
  };
  for (const Case& c : cases) {
    const auto choice = redirectToWatchedQuality(versions, c.inputs);
    ASSERT_TRUE(choice) << c.what;
    // ownRow has to be tested first, because version is dereferenced only when the choice is a
    // copy.
    EXPECT_EQ(choice->ownRow ? std::string("own") : choice->version->channelId, c.expected)
        << c.what;
  }
  // With no copies there is nothing to redirect to, so the result is absent instead of naming the
  // own row.
  EXPECT_EQ(redirectToWatchedQuality(titleVersionsOf(versionsTitle(), {}, std::nullopt, {}), {}),
            std::nullopt);
}

TEST(DetailVersions, AllVersionsSourcesAndTheirOptions) {
  const std::vector<QualityVariant> copies = {versionsCopy("a2", "src-a", "Show S01 VF"),
                                              versionsCopy("b1", "src-b", "Show"),
                                              versionsCopy("b2", "src-b", "Show VO")};
  TitleVersions versions = titleVersionsOf(versionsTitle("series"), copies, std::nullopt, {});
  // The own row counts towards its source: "src-a" holds it together with "a2", and "src-b" holds
  // "b1" and "b2".
  EXPECT_EQ(allVersionsSources(versions), (std::vector<std::string>{"src-a", "src-b"}));
  EXPECT_TRUE(
      allVersionsSources(titleVersionsOf(versionsTitle(), copies, std::nullopt, {})).empty());
  // The first list sets the order and the second says what is available, so "src-b" wins here. An
  // empty order falls back to the available list, while an empty available list gives nothing.
  EXPECT_EQ(firstLoadAllVersionsCandidate({"src-b", "src-a"}, {"src-a", "src-b"}), "src-b");
  EXPECT_EQ(firstLoadAllVersionsCandidate({}, {"src-a"}), "src-a");
  EXPECT_EQ(firstLoadAllVersionsCandidate({"src-a"}, {}), std::nullopt);
  // In "src-b" the plain "Show" is picked over "Show VO". For "src-a", the own row's source, no
  // copy is returned.
  EXPECT_EQ(allVersionsActiveVariant(versions, "src-b")->channelId, "b1");
  EXPECT_EQ(allVersionsActiveVariant(versions, "src-a"), std::nullopt);

  // Two named sources: one option each, in priority order, with the name.
  const std::map<std::string, std::string> names = {{"src-a", "Alpha"}, {"src-b", "Beta"}};
  // The labels are built with "src-a" first, but sourcePositions gives "src-b" position 0, and the
  // options follow the positions.
  VersionSelectorInputs inputs{
      .versions = versions,
      .allVersionsLabels = allVersionsLabels({"src-a", "src-b"}, names, true),
      .sourceNames = names,
      .sourcePositions = {{"src-a", 1}, {"src-b", 0}}};
  std::vector<VersionOption> options = buildVersionOptions(inputs);
  ASSERT_GE(options.size(), 2U);
  EXPECT_EQ(versionOptionText(options[0], "All versions"), "All versions \u00B7 Beta");
  // The value carries the source id after a fixed prefix, so that the two "All versions" options
  // stay distinct when selected.
  EXPECT_EQ(options[0].value, "__all_versions_option__:src-b");
  EXPECT_EQ(versionOptionText(options[1], "All versions"), "All versions \u00B7 Alpha");

  // One source holding the series twice: "All versions" alone.
  versions = titleVersionsOf(versionsTitle("series"), {copies[0]}, std::nullopt, {});
  inputs = VersionSelectorInputs{.versions = versions,
                                 .allVersionsLabels = allVersionsLabels(
                                     allVersionsSources(versions), {{"src-a", "Alpha"}}, false),
                                 .sourceNames = {{"src-a", "Alpha"}}};
  options = buildVersionOptions(inputs);
  ASSERT_FALSE(options.empty());
  EXPECT_EQ(versionOptionText(options[0], "All versions"), "All versions");
  // The count guards against a second "All versions" row further down, which the check of the
  // first option would miss.
  EXPECT_EQ(
      std::ranges::count_if(
          options, [](const VersionOption& o) { return o.kind == VersionOptionKind::allVersions; }),
      1);
}

TEST(DetailVersions, SelectorRowsBySourceQualityAndLanguage) {
  const std::vector<QualityVariant> copies = {
      versionsCopy("b-sd", "src-b", "Title SD"),
      versionsCopy("a-1080-vo", "src-a", "Title 1080p", "VO"),
      versionsCopy("a-1080-vf", "src-a", "Title 1080p", "VF"),
      versionsCopy("a-dup", "src-a", "Title 1080p", "VF"),
      versionsCopy("c-1080", "unnamed-src-9999", "Title 1080p")};
  VersionSelectorInputs inputs{
      .versions = titleVersionsOf(versionsTitle(), copies, std::nullopt, {}),
      .addonNames = {{"addon-1", "Addon One"}},
      .sourceNames = {{"src-a", "Alpha"}, {"src-b", "Beta"}},
      .sourcePositions = {{"src-a", 0}, {"src-b", 1}, {"unnamed-src-9999", 2}}};
  // Rows sort by source position, then by quality, then by language. "src-a" gives 1080p VF, 1080p
  // VO and the own 720p row, whose value is the empty string; "src-b" and the unnamed source
  // follow, and the addon closes the list.
  const std::vector<VersionOption> options = buildVersionOptions(inputs);
  std::vector<std::string> values;
  std::vector<std::string> labels;
  for (const VersionOption& o : options) {
    values.push_back(o.value);
    labels.push_back(o.label);
  }
  // The duplicate label of one source appears once; the unnamed source gets
  // the end of its id.
  EXPECT_EQ(values, (std::vector<std::string>{"a-1080-vf", "a-1080-vo", "", "b-sd", "c-1080",
                                              "__extension__:addon-1"}));
  EXPECT_EQ(labels.back(), "Addon One");
  // Index 4 is the copy from "unnamed-src-9999", which has no entry in sourceNames.
  EXPECT_EQ(labels[4], "1080p \u00B7 9999");
  EXPECT_EQ(labels[2], "720p \u00B7 Alpha");
}

}  // namespace
}  // namespace ombrix
