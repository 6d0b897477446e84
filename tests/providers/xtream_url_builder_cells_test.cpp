/*
 * Checks that a container hands out one URL builder for as long as its stores stand, and that
 * resolvePlaybackUrl goes through that builder. The counter in the fake credentials provider shows
 * whether the builder used its cache or fetched again.
 */
#include <gtest/gtest.h>

#include <map>

#include "base/errors/errors.h"
#include "providers/xtream_url_builder_cells.h"
#include "support/memory_app_meta.h"
#include "support/test_support.h"

namespace ombrix {
namespace {

using test::await;

using test::MemoryAppMeta;

class CountingCredentials : public XtreamCredentialsProvider {
 public:
  QCoro::Task<nlohmann::json> fetchCredentials(std::string, std::string) override {
    ++calls;
    nlohmann::json answer = {
        {"xtream_host", "http://panel/"}, {"xtream_username", "u"}, {"xtream_password", "p"}};
    co_return answer;
  }
  int calls = 0;
};

TEST(XtreamUrlBuilderCell, OneBuilderPerStoresAndResolvePlaybackUrlUsesIt) {
  auto credentials = std::make_shared<CountingCredentials>();
  auto meta = std::make_shared<MemoryAppMeta>();
  XtreamUrlBuilderStores stores{credentials, meta,
                                [](std::string) -> QCoro::Task<bool> { co_return true; }};
  // The lambda returns copies of the same stores, so the counter carries on when the provider is
  // invalidated.
  state::ProviderContainer container(
      {xtreamUrlBuilderStoresProvider.overrideWith([stores](state::Ref&) { return stores; })});
  auto first = container.read(xtreamUrlBuilderProvider);
  EXPECT_EQ(container.read(xtreamUrlBuilderProvider), first);

  LocalChannel row;
  row.sourceId = "s1";
  row.type = "movie";
  row.xtreamId = 7;
  row.containerExtension = "mkv";
  // The host ends in a slash, yet the URL has a single one before "movie".
  EXPECT_EQ(await(resolvePlaybackUrl(row, "p1", container)), "http://panel/movie/u/p/7.mkv");
  EXPECT_EQ(await(resolvePlaybackUrl(row, "p1", container)), "http://panel/movie/u/p/7.mkv");
  // The second resolve used the cached credentials.
  EXPECT_EQ(credentials->calls, 1);

  // Rebuilt stores give a new builder with an empty credential cache.
  container.invalidate(xtreamUrlBuilderStoresProvider);
  // Invalidating the stores also replaces the builder that depends on them.
  EXPECT_NE(container.read(xtreamUrlBuilderProvider), first);
  await(resolvePlaybackUrl(row, "p1", container));
  EXPECT_EQ(credentials->calls, 2);
}

}  // namespace
}  // namespace ombrix
