#pragma once

// The paged channels of one category (`categoryPageProvider`) and the paging
// the merged live category pages share with it.
//
// Thread affinity: the UI thread; the reads run on the database's workers.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "models/category_page.h"
#include "runtime/state/state.h"

namespace ombrix {

// Pages of 60 channels, appended one by one, with the programmes on air
// attached to live channels and kept current as the guide revision moves.
//
// Every build starts again at page 1 under a new generation; a load that
// finishes under an earlier generation (or after the cell is gone) is
// dropped, never cancelled.
class ChannelPagesNotifier : public state::AsyncNotifier<CategoryPage> {
 public:
  static constexpr int64_t kPageSize = 60;

  // Appends the next page. Does nothing while another one loads, before the
  // first page or after the last; a failure becomes the error state when
  // this load is still current.
  QCoro::Task<void> loadMore();
  // Attaches the programmes on air again to the loaded channels; the state
  // changes only when some channel did (failures leave it as it is).
  QCoro::Task<void> refreshEpg();

 protected:
  // Page 1 under a new generation.
  void beginBuild();
  // Runs `refreshEpg` on every new guide revision while this build lives.
  void refreshOnGuideRevisions(state::Ref& ref);
  uint64_t generation() const { return generation_; }
  void setPageNumber(int64_t page) { page_ = page; }
  // Expires with the notifier or with its container, whichever goes first: a
  // disposed container hands its cells to a graveyard, so a cell can outlive
  // the container it would read.
  struct Lifetime {
    std::weak_ptr<int> cell;
    std::weak_ptr<bool> container;
    bool gone() const { return cell.expired() || container.expired(); }
  };
  Lifetime lifetime() const;
  // Throws once `alive` is gone: a page read resumed after its cell or its
  // container went stops there instead of reading either (the callers drop
  // the answer of a gone cell).
  static void stopIfGone(const Lifetime& alive);

 private:
  // One page, alone: its channels only.
  virtual QCoro::Task<CategoryPage> _fetch(int64_t page) = 0;

  int64_t page_ = 1;
  uint64_t generation_ = 0;
  bool loadingMore_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

// A category page's key: the category id and its channel type ("live",
// "movie", "series" or none).
struct CategoryPageKey {
  std::string categoryId;
  std::optional<std::string> channelType;
  friend bool operator==(const CategoryPageKey&, const CategoryPageKey&) = default;
};

}  // namespace ombrix

template <>
struct std::hash<ombrix::CategoryPageKey> {
  size_t operator()(const ombrix::CategoryPageKey& k) const {
    return std::hash<std::string>{}(k.categoryId) * 31 +
           std::hash<std::string>{}(k.channelType.value_or(std::string(1, '\0')));
  }
};

namespace ombrix {

// The channels of one local category, page by page: live categories one
// channel per live group in source order (hidden channels left out, the
// programmes on air attached), other categories in the chosen sort (newest
// first at start), with the profile's kids rule. A hidden category gives an
// empty page with total 0. Rebuilt (from page 1, keeping the sort) when the
// hidden channels, the profile or its kids age change, and for live
// categories the separate-channels setting; a live page waits for the
// channel user-state sync first (its failure is ignored).
class CategoryPageNotifier : public ChannelPagesNotifier {
 public:
  explicit CategoryPageNotifier(CategoryPageKey key);
  QCoro::Task<CategoryPage> build(state::Ref& ref) override;
  // Reads page 1 in another sort, showing the loaded page meanwhile; nothing
  // for live categories or an unchanged sort.
  QCoro::Task<void> setSort(std::string sortId);

 private:
  QCoro::Task<CategoryPage> _fetch(int64_t page) override;
  bool live() const { return key_.channelType == "live"; }

  CategoryPageKey key_;
  std::string sortId_;
};

extern const state::Family<state::AsyncNotifierProvider<CategoryPageNotifier>, CategoryPageKey>
    categoryPageProvider;

}  // namespace ombrix
