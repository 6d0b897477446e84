#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "models/m3u/m3u_identity_list.h"

namespace ombrix {
namespace {

// Every identity comes back as it was added, whatever its reference shares
// with its other texts and however the arena's blocks are filled, in the
// list, its copy and after a move; views taken early stay valid.
TEST(M3uIdentityList, HandsBackEveryIdentityAsAdded) {
  std::vector<M3uIdentity> cases = {
      {"live", "tf1.fr", "http://s/1.ts", "ref-1", "TF1 HD", "HD", false},
      {"live", "m6.fr", "http://s/2.ts", "http://s/2.ts", "M6", "", true},  // ref is the URL
      {"live", "bfm.fr", "http://s/3.ts", "bfm.fr", "BFM", "SD", false},    // ref is the guide id
      {"movie", "", "", "", "", "", false},                                 // every text empty
      {"series", "", "http://s/4.mkv", "m3u:ab12:1", "Show S01E01", "4K", true},
      // Larger than a quarter of a block: a block of its own.
      {"movie", "", "http://s/" + std::string(300 << 10, 'x'), "big", "Big", "", false},
  };
  // Enough ordinary identities to fill several blocks after the large one.
  for (int i = 0; i < 30000; ++i) {
    const std::string n = std::to_string(i);
    cases.push_back({"live", i % 3 ? "" : "id" + n, "http://s/live/" + n + ".ts",
                     i % 2 ? "http://s/live/" + n + ".ts" : "r" + n, "Channel " + n, "",
                     i % 5 == 0});
  }

  M3uIdentityList list;
  list.add(cases[0]);
  const std::string_view early = list.name(0);
  for (size_t i = 1; i < cases.size(); ++i) list.add(cases[i]);
  EXPECT_EQ(early, "TF1 HD");

  const M3uIdentityList copy = list;
  const M3uIdentityList converted(cases);
  M3uIdentityList source(list);
  const std::string_view beforeMove = source.url(5);
  const M3uIdentityList moved(std::move(source));
  EXPECT_EQ(beforeMove, cases[5].url);
  for (const M3uIdentityList* each : {&std::as_const(list), &copy, &converted, &moved}) {
    ASSERT_EQ(each->size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
      ASSERT_EQ(each->at(i), cases[i]) << i;
      ASSERT_EQ(each->ref(i), cases[i].ref) << i;
      ASSERT_EQ(each->reserved(i), cases[i].reserved) << i;
    }
  }
}

}  // namespace
}  // namespace ombrix
