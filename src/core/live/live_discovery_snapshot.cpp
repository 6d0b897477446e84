/*
 * Turns the candidate channels and their guide rows into the discovery rails: now, tonight, recent
 * and one per topic. `buildLiveDiscoverySnapshot` runs a `Builder` once: `gather` reads the
 * channels into ranks, fallbacks and topic groups, then `DiverseOrder` or the fallback sorts order
 * them and `Rail` drops repeated channels. Drafts and ranks hold pointers and views into the
 * inputs and the builder's own tables, so both must stay in place until the rails are made. The
 * public functions at the end apply the same evening, band, occasion and affinity rules to single
 * values.
 */
#include "core/live/live_discovery_snapshot.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <string_view>

#include "base/text/search_fold.h"
#include "core/live/live_programme_occasion.h"
#include "data/local/repositories/local_epg_repository.h"

namespace ombrix {

namespace {

using Topic = LiveDiscoveryTopic;
using std::chrono::minutes;

// Compared whole with text from `foldedTrimmed`, so an entry must be written as `searchFold`
// leaves it or it would match nothing. A title that merely contains one of them still counts as a
// listing.
constexpr std::array<std::string_view, 7> kNoListingTitles = {
    "pas de diffusion",       "fin des programmes",       "off air", "programme indetermine",
    "no program information", "no programme information", "no epg"};
// `gather` keeps a channel with one of these titles out of the fallbacks, while one showing "no
// epg" may still enter them. The check is reached once `entry` has refused the programme, so a
// title added here must also stand in `kNoListingTitles`.
constexpr std::array<std::string_view, 3> kOffAirTitles = {"pas de diffusion", "fin des programmes",
                                                           "off air"};

bool isBlankChar(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlankChar(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlankChar(text.back())) text.remove_suffix(1);
  return text;
}

// `trimmed` gives a view into the folded text, so the result is copied into its own string before
// that text can go away.
std::string foldedTrimmed(std::string_view text) { return std::string(trimmed(searchFold(text))); }

template <size_t N>
bool oneOf(const std::array<std::string_view, N>& list, std::string_view text) {
  return std::find(list.begin(), list.end(), text) != list.end();
}

// The distance of a tonight candidate from prime time; none for a
// programme that is not one.
std::optional<Duration> tonightDistance(const EpgProgram& p, DateTime now,
                                        const LiveDiscoveryEvening& evening) {
  const DateTime& prime = evening.primeTime;
  // The comparison with `now` is strict: a programme starting at this very moment is already
  // current and does not count as tonight's.
  if (!(p.startTime > now && p.startTime < evening.end)) return std::nullopt;
  const bool acrossPrime = p.startTime <= prime && p.endTime > prime;
  // A start before the evening is accepted when the programme runs over prime time. With 18:00 and
  // 21:00 as bounds, asked at 17:00, a programme from 17:30 to 21:15 passes with distance 0, while
  // one from 17:30 to 19:00 does not.
  if (!(p.startTime >= evening.start || acrossPrime)) return std::nullopt;
  if (acrossPrime) return Duration(0);
  return p.startTime > prime ? p.startTime.difference(prime) : prime.difference(p.startTime);
}

// 20:00 on the evening's day, where its long programmes begin.
DateTime eveningCore(const LiveDiscoveryEvening& evening) {
  const DateTime local = evening.primeTime.toLocal();
  return DateTime::local(local.year(), local.month(), local.day(), 20);
}

// Band 0 is the best and 2 the last. With prime time at 21:00, a start at 21:20 gets 0, a
// programme from 20:30 to 21:00 gets 1 because its 30 minutes lie before prime time, and one from
// 18:30 to 19:30 stays at 2.
LiveDiscoveryTonightSlot tonightSlot(const EpgProgram& p, Duration distance,
                                     const LiveDiscoveryEvening& evening, DateTime coreStart,
                                     int occasion) {
  const DateTime& prime = evening.primeTime;
  LiveDiscoveryTonightSlot slot{distance, 2, occasion, false};
  if (distance == Duration(0) || (p.startTime >= prime && distance <= minutes(30))) {
    slot.band = 0;
  } else if (distance <= minutes(60)) {
    slot.band = 1;
  }
  // A negative occasion costs one band, so such a programme running across prime time falls from 0
  // to 1. Band 2 is the floor.
  if (occasion < 0 && slot.band < 2) ++slot.band;
  // All three tests must hold. With prime time at 21:00, 20:50 to 21:40 is a feature; 20:50 to
  // 21:25 is not, being 35 minutes long and ending before 21:30.
  slot.feature = p.startTime >= coreStart && p.endTime.difference(p.startTime) >= minutes(45) &&
                 p.endTime >= prime.add(minutes(30));
  return slot;
}

// What the builder knows of one candidate channel.
struct ChannelFacts {
  const std::shared_ptr<const Channel>* channel;
  const std::string* categoryId;
  const std::optional<std::string>* playbackCategoryId;
  std::optional<Topic> bouquetTopic;
  std::string_view name;  // the raw name, or the channel's name
  // The outer optional tells whether the name has been read, the inner one whether it gave a
  // topic, so a name without a topic is not classified again.
  std::optional<std::optional<Topic>> nameTopic{};
  std::optional<std::string> foldedName{};
  std::optional<std::string> foldedTitle{};

  // The topic the channel's name names, read once for all its tiles.
  std::optional<Topic> topicOfName() {
    if (!nameTopic) nameTopic = liveDiscoveryTopicForChannelName(name);
    return *nameTopic;
  }
};

// A tile while the rails are ranked; it points into the inputs and becomes
// a `LiveDiscoveryEntry` only when a rail keeps it.
struct Draft {
  const std::shared_ptr<const Channel>* channel = nullptr;
  const std::string* categoryId = nullptr;
  const std::optional<std::string>* playbackCategoryId = nullptr;
  // Null when the channel has no usable listing; the tile then shows the channel alone.
  const EpgProgram* programme = nullptr;
  std::optional<Topic> ownTopic;
  // The channel whose name gives the topic when neither the programme nor
  // the bouquet does. Names are read only for the tiles whose topic is
  // used: most tonight tiles never reach a rail.
  ChannelFacts* namedBy = nullptr;

  const Channel& ch() const { return **channel; }
  // May classify the channel's name on first use and store the result in the shared facts, so
  // `namedBy` must still exist whenever a topic is asked for.
  std::optional<Topic> topic() const { return namedBy ? namedBy->topicOfName() : ownTopic; }
  // The entry shares ownership of the channel and copies the rest, so it can outlive the inputs
  // and tables the draft points into.
  LiveDiscoveryEntry materialise() const {
    LiveDiscoveryEntry e{*channel, *categoryId, *playbackCategoryId, std::nullopt, topic()};
    if (programme) e.programme = *programme;
    return e;
  }
};

// One programme on one channel, with the values its rail is ordered by. `entry.programme` must be
// set, since `stableScheduleOrder` and `hasSynopsis` read it unchecked.
struct Rank {
  int affinity = 0;
  int band = 0;
  int detail = 0;
  Draft entry;
  bool feature = false;
  int guideSignal = 0;
  bool mainstream = false;
  int occasion = 0;
  // Time since the start on the now rail, distance from prime time on the tonight rail; in both
  // the smaller goes first.
  Duration timing{0};
  std::string_view title;  // held by the build's title table
  int viewingDays = 0;
  const LiveDiscoveryStation* station = nullptr;
  // The place among the rail's ranks: the last tie-break, which keeps the
  // order of equal ranks as they were found.
  size_t found = 0;

  // What may lead the now rail on a cold start: one of the two better bands together with a sign
  // of interest or prominence. A single viewing day is not enough.
  bool strong() const {
    return band <= 1 && (affinity == 2 || viewingDays > 1 || mainstream || occasion > 0);
  }

  // Whether the programme's description says more than its title. Read only
  // when two tonight tiles tie that far, so that most descriptions are never
  // touched.
  bool hasSynopsis() const {
    // Cached in a mutable field, as comparisons see const ranks. With a title of 10 bytes, a
    // description above 33 bytes is accepted without folding; a shorter one is folded and
    // compared.
    if (!synopsis_) {
      synopsis_ = false;
      if (const std::optional<std::string>& text = entry.programme->description) {
        const std::string_view description = trimmed(*text);
        // Folding shrinks a text at most threefold (one byte for a
        // three-byte letter), so a much longer description differs.
        synopsis_ = !description.empty() &&
                    (description.size() > 3 * title.size() + 3 || searchFold(description) != title);
      }
    }
    return *synopsis_;
  }

 private:
  mutable std::optional<bool> synopsis_;
};

template <typename T>
int cmp(const T& a, const T& b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// True first.
int firstWhen(bool a, bool b) { return a == b ? 0 : (a ? -1 : 1); }

int stableChannelOrder(const Channel& a, const Channel& b) {
  if (const int c = a.sourceId.compare(b.sourceId)) return c;
  return a.id.compare(b.id);
}

// Reads texts alone, so ranks with equal scores keep their relation however the inputs are
// ordered. It gives 0 when title, channel and programme id all agree; `DiverseOrder::before` then
// goes by `found`.
int stableScheduleOrder(const Rank& a, const Rank& b) {
  if (const int c = a.title.compare(b.title)) return c;
  if (const int c = stableChannelOrder(a.entry.ch(), b.entry.ch())) return c;
  return a.entry.programme->id.compare(b.entry.programme->id);
}

// The opening keys must match `DiverseOrder::groupKey`: strong when cold, then the band. Groups
// are taken in key order without comparing ranks across them, so a key placed ahead of these must
// be added there too.
int compareNow(const Rank& a, const Rank& b, bool cold) {
  if (cold) {
    if (const int c = firstWhen(a.strong(), b.strong())) return c;
  }
  if (const int c = cmp(a.band, b.band)) return c;
  if (const int c = firstWhen(a.affinity == 2, b.affinity == 2)) return c;
  if (const int c = cmp(b.viewingDays, a.viewingDays)) return c;
  if (const int c = cmp(b.affinity, a.affinity)) return c;
  if (const int c = cmp(b.occasion, a.occasion)) return c;
  if (const int c = cmp(b.detail, a.detail)) return c;
  if (const int c = cmp(b.guideSignal, a.guideSignal)) return c;
  if (const int c = cmp(a.timing, b.timing)) return c;
  return stableScheduleOrder(a, b);
}

// One viewing day adds nothing and the gain stops at 4, so 1, 2, 3 and 9 days give 0, 2, 3 and 4.
// A favourite with detail 6, 5 viewing days, a mainstream station and signal 1 scores 12 + 3 + 4 +
// 2 + 1 = 22.
int eveningPriority(const Rank& r) {
  const int days = r.viewingDays < 2 ? 0 : std::min(r.viewingDays, 4);
  return 2 * r.detail + (r.affinity == 2 ? 3 : 0) + days + (r.mainstream ? 2 : 0) + r.guideSignal;
}

// The first four keys are those of `DiverseOrder::groupKey` in the same order and must change
// together with it. The same comparison also picks a channel's best programme in `tonightOf`.
int compareTonight(const Rank& a, const Rank& b) {
  if (const int c = cmp(a.band, b.band)) return c;
  if (const int c = firstWhen(a.feature && a.occasion >= 0, b.feature && b.occasion >= 0)) {
    return c;
  }
  if (const int c = cmp(b.occasion, a.occasion)) return c;
  if (const int c = firstWhen(a.detail >= 4, b.detail >= 4)) return c;
  if (const int c = cmp(eveningPriority(b), eveningPriority(a))) return c;
  if (const int c = cmp(a.timing, b.timing)) return c;
  if (const int c = cmp(b.affinity, a.affinity)) return c;
  if (const int c = firstWhen(a.hasSynopsis(), b.hasSynopsis())) return c;
  return stableScheduleOrder(a, b);
}

// The sorted ranks tier by tier, each tier's first rank per topic (or source)
// first, then its repeats, then the ranks whose title came before in it.
std::vector<const Rank*> diverseSchedule(const std::vector<const Rank*>& sorted, bool byOccasion,
                                         bool cold) {
  std::vector<const Rank*> out;
  out.reserve(sorted.size());
  const auto sameTier = [&](const Rank& a, const Rank& b) {
    if (a.band != b.band) return false;
    if (byOccasion && (a.occasion != b.occasion || a.feature != b.feature ||
                       (a.detail >= 4) != (b.detail >= 4))) {
      return false;
    }
    return !cold || a.strong() == b.strong();
  };
  std::vector<const Rank*> repeats;
  std::vector<const Rank*> duplicates;
  std::unordered_set<std::string_view> titles;
  uint32_t topics = 0;
  std::unordered_set<std::string_view> sources;
  // The input must be sorted: a tier is a run of neighbours that match the run's first rank, so
  // scattered ranks would form several tiers. With distinct titles and the topics sports, sports,
  // movies, a tier comes out as sports, movies, sports.
  for (size_t begin = 0; begin < sorted.size();) {
    size_t end = begin + 1;
    while (end < sorted.size() && sameTier(*sorted[begin], *sorted[end])) ++end;
    repeats.clear();
    duplicates.clear();
    titles.clear();
    topics = 0;
    sources.clear();
    for (size_t i = begin; i < end; ++i) {
      const Rank& r = *sorted[i];
      // The run is sorted, so the first rank met with a title is its best. Later ones go last and
      // leave the topic and source marks untouched.
      if (!titles.insert(r.title).second) {
        duplicates.push_back(&r);
        continue;
      }
      // The diversity key: the topic, or the source of a tile without one.
      bool first = false;
      if (const std::optional<Topic> topic = r.entry.topic()) {
        // One bit per topic in a 32-bit mask, so the topics' enum values must stay below 32.
        const uint32_t bit = 1U << static_cast<unsigned>(*topic);
        first = (topics & bit) == 0;
        topics |= bit;
      } else {
        first = sources.insert(r.entry.ch().sourceId).second;
      }
      if (first) {
        out.push_back(&r);
      } else {
        repeats.push_back(&r);
      }
    }
    out.insert(out.end(), repeats.begin(), repeats.end());
    out.insert(out.end(), duplicates.begin(), duplicates.end());
    begin = end;
  }
  return out;
}

// The ranks of the now or tonight rail in their sorted order made diverse
// tier by tier (see `diverseSchedule`), worked out only as far as the rail
// reads them: a rail keeps 18 tiles of some hundreds of ranks.
//
// The ranks fall into groups by the leading keys of their order (the band,
// and what else opens it), taken in that order and each sorted only when
// reached. Where a group is one tier, as it is unless its tonight programmes
// are repeats or bulletins, its order is chosen rather than sorted: each
// title's best rank, each topic's (or source's) best first rank, then the
// rest sorted as far as they are read.
class DiverseOrder {
 public:
  // Keeps pointers to the ranks, so the vector must neither grow nor go away while the order is in
  // use.
  DiverseOrder(const std::vector<Rank>& ranks, bool tonight, bool cold)
      : tonight_(tonight), cold_(cold) {
    for (const Rank& r : ranks) groups_[groupKey(r)].push_back(&r);
    next_ = groups_.begin();
  }

  // The `i`th rank of the order, or null past its end.
  const Rank* at(size_t i) {
    // Ranks given out stay in `out_`, so an index can be asked for again, as `nowRail` does when
    // it counts the strong ranks first and then starts over.
    while (out_.size() <= i) {
      if (!pull()) return nullptr;
    }
    return out_[i];
  }

 private:
  using Key = std::array<int, 4>;

  // The map walks its keys upwards, so the preferred side of a test is 0 and the occasion is
  // negated: 2 becomes -2 and comes before 0.
  Key groupKey(const Rank& r) const {
    if (tonight_) {
      return {r.band, r.feature && r.occasion >= 0 ? 0 : 1, -r.occasion, r.detail >= 4 ? 0 : 1};
    }
    return {cold_ && r.strong() ? 0 : 1, r.band, 0, 0};
  }
  // Whether one group's ranks make one tier: the keys that split tiers all
  // open the order, except a tonight programme's being a feature when its
  // occasion is below 0.
  bool oneTier(const Key& key) const { return !tonight_ || key[2] <= 0; }

  // `found` differs between the ranks of one rail, so two of them never tie. The unstable sorts
  // and the walk over a hash map in `open` therefore give the same result whatever order they work
  // in.
  bool before(const Rank* a, const Rank* b) const {
    const int c = tonight_ ? compareTonight(*a, *b) : compareNow(*a, *b, cold_);
    return c != 0 ? c < 0 : a->found < b->found;
  }

  // A part of a group's order, sorted as far as it is read.
  struct Part {
    // `read` stays at or below `sorted`. The ranks beyond `sorted` are in no order, but none of
    // them belongs before those in front.
    std::vector<const Rank*> ranks;
    size_t sorted = 0;
    size_t read = 0;
  };

  bool pull() {
    while (part_ < parts_.size() && parts_[part_].read == parts_[part_].ranks.size()) ++part_;
    if (part_ == parts_.size()) {
      if (next_ == groups_.end()) return false;
      // A group holds at least one rank, so after opening it the recursive call finds one to give.
      open(next_->first, std::move(next_->second));
      ++next_;
      return pull();
    }
    Part& part = parts_[part_];
    if (part.read == part.sorted) {
      // The sorted front grows to 24, 48, 96 and so on, up to the part's size. It already holds
      // the smallest ranks, so sorting within the remainder is enough and the ranks already given
      // out keep their places.
      const size_t end =
          std::min(part.ranks.size(), part.sorted + std::max<size_t>(part.sorted, 24));
      std::partial_sort(part.ranks.begin() + static_cast<std::ptrdiff_t>(part.sorted),
                        part.ranks.begin() + static_cast<std::ptrdiff_t>(end), part.ranks.end(),
                        [this](const Rank* a, const Rank* b) { return before(a, b); });
      part.sorted = end;
    }
    out_.push_back(part.ranks[part.read++]);
    return true;
  }

  // Replaces the parts of the group read before. A group of one tier becomes three parts, firsts,
  // repeats and duplicates, in the order `diverseSchedule` would give that tier.
  void open(const Key& key, std::vector<const Rank*> group) {
    parts_.clear();
    part_ = 0;
    // For an occasion below 0 the key does not tell features from other programmes, yet
    // `diverseSchedule` splits tiers by that. Such a group is sorted whole and cut into tiers
    // there.
    if (!oneTier(key)) {
      std::sort(group.begin(), group.end(),
                [this](const Rank* a, const Rank* b) { return before(a, b); });
      Part all{diverseSchedule(group, tonight_, cold_)};
      // Marked as fully sorted so that `pull` does not sort it again by `before`, which would undo
      // the diversity.
      all.sorted = all.ranks.size();
      parts_.push_back(std::move(all));
      return;
    }
    // Each title's best rank; then, of those, each topic's or source's best.
    std::unordered_map<std::string_view, const Rank*> byTitle;
    byTitle.reserve(group.size());
    for (const Rank* r : group) {
      auto [it, added] = byTitle.try_emplace(r->title, r);
      if (!added && before(r, it->second)) it->second = r;
    }
    // Indexed by the topic's enum value, which must therefore be below the number of listed
    // topics.
    std::array<const Rank*, kLiveDiscoveryTopics.size()> byTopic{};
    std::unordered_map<std::string_view, const Rank*> bySource;
    for (const auto& [title, r] : byTitle) {
      const std::optional<Topic> topic = r->entry.topic();
      const Rank** best =
          topic ? &byTopic[static_cast<size_t>(*topic)] : &bySource[r->entry.ch().sourceId];
      if (!*best || before(r, *best)) *best = r;
    }
    Part firsts;
    Part repeats;
    Part duplicates;
    for (const Rank* r : group) {
      if (byTitle.at(r->title) != r) {
        duplicates.ranks.push_back(r);
        continue;
      }
      const std::optional<Topic> topic = r->entry.topic();
      const Rank* best =
          topic ? byTopic[static_cast<size_t>(*topic)] : bySource.at(r->entry.ch().sourceId);
      (best == r ? firsts : repeats).ranks.push_back(r);
    }
    parts_.push_back(std::move(firsts));
    parts_.push_back(std::move(repeats));
    parts_.push_back(std::move(duplicates));
  }

  bool tonight_;
  bool cold_;
  std::map<Key, std::vector<const Rank*>> groups_;
  std::map<Key, std::vector<const Rank*>>::iterator next_;
  std::vector<Part> parts_;
  size_t part_ = 0;
  std::vector<const Rank*> out_;
};

// One rail: at most 18 tiles, no channel twice.
class Rail {
 public:
  explicit Rail(bool separate) : separate_(separate) {}

  bool full() const { return out_.size() >= LiveDiscoverySnapshot::kRailLimit; }

  // A channel is refused when one of its keys is already kept, and a refused channel leaves no
  // keys behind. `make` runs after that test, so a draft becomes an entry only when it is kept.
  void add(const Channel& channel, const std::string& categoryId,
           const std::function<LiveDiscoveryEntry()>& make) {
    if (full()) return;
    std::vector<std::string> keys = keysOf(channel, categoryId);
    for (const std::string& key : keys) {
      if (kept_.contains(key)) return;
    }
    for (std::string& key : keys) kept_.insert(std::move(key));
    out_.push_back(make());
  }
  void add(const Draft& draft) {
    add(draft.ch(), *draft.categoryId, [&draft] { return draft.materialise(); });
  }
  void add(const LiveDiscoveryEntry& entry) {
    add(*entry.channel, entry.categoryId, [&entry] { return entry; });
  }

  // Moves the tiles out, so it must be the last call on a rail.
  std::vector<LiveDiscoveryEntry> take() { return std::move(out_); }

 private:
  // Two channels count as the same when they share one key; the leading letter keeps the kinds of
  // key apart. With `separate_` the source and channel id alone decide. Otherwise two copies of
  // one stream of a source, listed in different categories, differ in their "c" key but meet in
  // "x" or "u", and the second is dropped.
  std::vector<std::string> keysOf(const Channel& c, const std::string& categoryId) const {
    constexpr char kSep = '\x1f';
    std::vector<std::string> keys;
    if (separate_) {
      keys.push_back("p" + c.sourceId + kSep + c.id);
      return keys;
    }
    keys.push_back("c" + categoryId + kSep + c.effectiveLiveGroupKey());
    const bool hasGroup = c.liveGroupKey && !c.liveGroupKey->empty();
    if (c.tvgId && !c.tvgId->empty() && hasGroup) {
      keys.push_back("g" + c.sourceId + kSep + *c.tvgId + kSep + *c.liveGroupKey);
    }
    if (c.xtreamId) {
      keys.push_back("x" + c.sourceId + kSep + std::to_string(*c.xtreamId));
    } else if (!c.streamUrl.empty()) {
      keys.push_back("u" + c.sourceId + kSep + c.streamUrl);
    }
    return keys;
  }

  bool separate_;
  std::unordered_set<std::string> kept_;
  std::vector<LiveDiscoveryEntry> out_;
};

// Holds the inputs by reference, so it must not outlive them. It serves a single `build`, as what
// `gather` collects is not cleared.
class Builder {
 public:
  explicit Builder(const LiveDiscoveryInputs& in)
      : in_(in), evening_(liveDiscoveryEvening(in.now)), coreStart_(eveningCore(evening_)) {}

  LiveDiscoverySnapshot build();

 private:
  // What the rules read of a programme category, once per distinct text.
  struct CategoryFacts {
    bool adult = false;
    std::optional<Topic> topic;
    bool blank = true;
    std::string occasionText;
  };

  // The reference stays valid while the table grows, since `std::unordered_map` does not move its
  // elements on rehashing. `RowFacts` counts on this, and the title views in `Rank` count on it
  // for `titles_`.
  const CategoryFacts& categoryFacts(const std::optional<std::string>& category) {
    if (!category) return noCategory_;
    const auto it = categories_.find(*category);
    if (it != categories_.end()) return it->second;
    CategoryFacts facts{isAdultLiveDiscoveryLabel(*category), liveDiscoveryTopicForLabel(*category),
                        trimmed(*category).empty(), liveOccasionText(searchFold(*category))};
    return categories_.emplace(*category, std::move(facts)).first->second;
  }

  struct TitleFacts;
  // What the build knows of one guide row's title and category.
  struct RowFacts {
    TitleFacts* title = nullptr;
    const CategoryFacts* category = nullptr;
  };

  // Fills `row` for a programme.
  std::optional<Draft> entry(ChannelFacts& facts, const EpgProgram* programme, RowFacts& row) {
    const CategoryFacts& category = programme ? categoryFacts(programme->category) : noCategory_;
    row.category = &category;
    if (category.adult) return std::nullopt;
    // The programme's own category speaks first, then the bouquet. The channel's name comes last
    // and is left unread here.
    std::optional<Topic> topic = category.topic;
    const bool fromCategory = topic.has_value();
    if (!topic) topic = facts.bouquetTopic;
    if (in_.kidsProfile) {
      if (topic != Topic::kids) return std::nullopt;
      // The bouquet's kids topic is not enough when the programme has a category text that names
      // no topic: the tile is refused. With a blank category or none, the bouquet's topic stands.
      if (!fromCategory && !category.blank) return std::nullopt;
    }
    if (programme) {
      // Set before the usability test, so that `gather` can still tell an off-air title from other
      // missing listings. An unusable row does not cost the channel its tile, just the programme
      // on it.
      row.title = &titleFacts(programme->title);
      const bool usable = row.title->listing && programme->endTime > programme->startTime;
      if (!usable) programme = nullptr;
    }
    // A kids profile has ruled out every tile without a topic by now.
    return Draft{facts.channel, facts.categoryId,        facts.playbackCategoryId, programme,
                 topic,         topic ? nullptr : &facts};
  }

  // A title's folded form and its occasion under each category seen with it
  // (a show keeps its category, so the list is short).
  struct TitleFacts {
    std::string folded;
    std::vector<std::pair<std::optional<std::string>, int>> occasions;
    // Whether the title names a programme rather than the lack of one.
    bool listing = false;
  };

  TitleFacts& titleFacts(const std::string& title) {
    const auto it = titles_.find(title);
    if (it != titles_.end()) return it->second;
    TitleFacts facts{foldedTrimmed(title), {}, false};
    facts.listing = !facts.folded.empty() && !oneOf(kNoListingTitles, facts.folded);
    return titles_.emplace(title, std::move(facts)).first->second;
  }

  // Needs `row` as `entry` filled it for this same programme: the value is stored under
  // `p.category` but worked out from `row.category`. An absent category and an empty one are
  // stored separately.
  int occasion(const EpgProgram& p, const RowFacts& row) {
    TitleFacts& title = *row.title;
    for (const auto& [category, value] : title.occasions) {
      if (category == p.category) return value;
    }
    const int value =
        liveProgrammeOccasion(title.folded, row.category->occasionText, row.category->topic);
    title.occasions.emplace_back(p.category, value);
    return value;
  }

  Rank rank(ChannelFacts& facts, const Draft& draft, const RowFacts& row, int band, Duration timing,
            int affinity, const LiveDiscoveryStation* station, int occasionValue, int viewingDays,
            bool feature) {
    const EpgProgram& p = *draft.programme;
    Rank r;
    r.entry = draft;
    r.band = band;
    r.timing = timing;
    r.affinity = affinity;
    r.mainstream = station != nullptr;
    r.station = station;
    r.occasion = occasionValue;
    r.viewingDays = viewingDays;
    r.feature = feature;
    r.title = row.title->folded;
    const Channel& c = draft.ch();
    if (!facts.foldedName) {
      facts.foldedName = foldedTrimmed(c.name);
      const std::string& shown = c.userRename       ? *c.userRename
                                 : c.tmdbTitle.base ? *c.tmdbTitle.base
                                                    : c.name;
      facts.foldedTitle = &shown == &c.name ? *facts.foldedName : foldedTrimmed(shown);
    }
    // A title that merely repeats the channel's name or shown title tells nothing and earns no
    // points. The 4 points outweigh those for the topic, so a detail of 4 or more means exactly
    // that the title says something.
    const bool saysMore = r.title != *facts.foldedName && r.title != *facts.foldedTitle;
    // The category's topic alone counts here; one taken from the bouquet or the channel's name
    // describes the channel, not this programme.
    const std::optional<Topic> topic = row.category->topic;
    const bool richTopic = topic == Topic::sports || topic == Topic::movies ||
                           topic == Topic::series || topic == Topic::documentaries;
    r.detail = (saysMore ? 4 : 0) + (richTopic ? 2 : topic ? 1 : 0);
    // Ranges from -1 to 2: a premiere adds 1, a row marked as no premiere loses 1 and an absent
    // mark changes nothing. A rating from 0.75 to 1.0 adds 1; one above 1.0 adds nothing.
    r.guideSignal = (p.isPremiere ? (*p.isPremiere ? 1 : -1) : 0) +
                    (p.starRating && *p.starRating >= 0.75 && *p.starRating <= 1.0 ? 1 : 0);
    return r;
  }

  const EpgProgram* currentProgram(const std::string* key) const {
    if (!key) return nullptr;
    // The end is exclusive: at 21:00 sharp, a programme ending then is over and the one starting
    // then is current.
    const auto covers = [this](const EpgProgram& p) {
      return p.startTime <= in_.now && in_.now < p.endTime;
    };
    if (const EpgProgram* p = lookup(in_.preview, *key); p && covers(*p)) return p;
    if (const std::vector<EpgProgram>* rows = lookup(in_.current, *key)) {
      for (const EpgProgram& p : *rows) {
        if (covers(p)) return &p;
      }
    }
    return nullptr;
  }

  template <typename K, typename V>
  static const V* lookup(const std::unordered_map<K, V>& map, const K& key) {
    if (map.empty()) return nullptr;
    const auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
  }

  // A channel without a listing; what the personal order reads is taken
  // once rather than looked up again on every comparison.
  struct Fallback {
    Draft draft;
    const LiveDiscoveryStation* station = nullptr;
    bool favorite = false;
    int viewingDays = 0;
    const DateTime* lastWatchedAt = nullptr;
  };

  // Reads one channel into the ranks, the fallbacks and the topic groups.
  void gather(const LiveDiscoveryCandidate& cand);
  void sortPersonalFallback();
  void sortStationFallback();
  std::vector<LiveDiscoveryEntry> nowRail(bool cold);
  std::vector<LiveDiscoveryEntry> tonightRail();
  void tonightOf(ChannelFacts& facts, const std::string* key, int affinity,
                 const LiveDiscoveryStation* station, int viewingDays);
  std::vector<LiveDiscoveryEntry> recentWithListings();

  const LiveDiscoveryInputs& in_;
  // Declared ahead of `coreStart_`, which is derived from it: members are initialised in the order
  // of their declaration.
  LiveDiscoveryEvening evening_;
  DateTime coreStart_;
  std::unordered_map<std::string, CategoryFacts> categories_;
  std::unordered_map<std::string, TitleFacts> titles_;
  const CategoryFacts noCategory_{};
  std::vector<Rank> nowRanks_;
  std::vector<Rank> tonightRanks_;
  // Drafts point to these elements through `namedBy`, so the vector must not reallocate. `build`
  // reserves a place for every channel before the first is added.
  std::vector<ChannelFacts> facts_;
  std::vector<Fallback> personalFallback_;
  std::vector<Fallback> stationFallback_;
  std::unordered_map<std::string, std::unordered_set<std::string>> marketNames_;
  // Topics in the order `gather` first met them, which becomes the order of the snapshot's groups;
  // the hash map of drafts has no order of its own.
  std::vector<Topic> topicOrder_;
  std::unordered_map<Topic, std::vector<Draft>> groups_;
  size_t personalChannels_ = 0;
};

void Builder::tonightOf(ChannelFacts& facts, const std::string* key, int affinity,
                        const LiveDiscoveryStation* station, int viewingDays) {
  if (!key) return;
  const std::vector<EpgProgram>* rows = lookup(in_.evening, *key);
  if (!rows) return;
  std::optional<Rank> best;
  for (const EpgProgram& p : *rows) {
    const std::optional<Duration> distance = tonightDistance(p, in_.now, evening_);
    if (!distance) continue;
    RowFacts row;
    const std::optional<Draft> draft = entry(facts, &p, row);
    if (!draft || !draft->programme) continue;
    const LiveDiscoveryTonightSlot slot =
        tonightSlot(p, *distance, evening_, coreStart_, occasion(p, row));
    // The band comes first in the order: a worse one cannot win.
    if (best && slot.band > best->band) continue;
    Rank r = rank(facts, *draft, row, slot.band, slot.distance, affinity, station, slot.occasion,
                  viewingDays, slot.feature);
    if (!best || compareTonight(r, *best) < 0) best = r;
  }
  if (best) {
    best->found = tonightRanks_.size();
    tonightRanks_.push_back(*best);
  }
}

std::vector<LiveDiscoveryEntry> Builder::recentWithListings() {
  Rail rail(in_.separate);
  for (const LiveDiscoveryEntry& e : in_.recent) {
    if (rail.full()) break;
    const Channel& c = *e.channel;
    std::optional<std::string> key;
    if (c.tvgId && !c.tvgId->empty()) key = LocalEpgRepository::batchKey(c.sourceId, *c.tvgId);
    const EpgProgram* programme = currentProgram(key ? &*key : nullptr);
    // Without a current programme the entry is kept as it came. With one, `entry` decides anew,
    // and a tile it refuses is left out of the rail.
    if (!programme) {
      rail.add(e);
      continue;
    }
    const std::string* raw = lookup(in_.rawName, LiveChannelPair{c.sourceId, c.id});
    // These facts last for one turn of the loop, which suffices because the rail turns the draft
    // into an entry at once.
    ChannelFacts facts{&e.channel, &e.categoryId, &e.playbackCategoryId, e.topic,
                       raw ? std::string_view(*raw) : std::string_view(c.name)};
    RowFacts row;
    if (const std::optional<Draft> draft = entry(facts, programme, row)) rail.add(*draft);
  }
  return rail.take();
}

LiveDiscoverySnapshot Builder::build() {
  const size_t count = in_.channels.size();
  facts_.reserve(count);
  nowRanks_.reserve(count);
  tonightRanks_.reserve(count);
  for (const LiveDiscoveryCandidate& cand : in_.channels) gather(cand);

  // Read after the loop, when the count is final. Below three personal channels, strong ranks and
  // station fill-ins lead the now rail.
  const bool cold = personalChannels_ < 3;
  // `nowRail` reads the personal fallback when no channel has a current listing, and the station
  // fallback when cold, so other cases skip the sorts.
  if (nowRanks_.empty()) sortPersonalFallback();
  if (cold) sortStationFallback();

  LiveDiscoverySnapshot out;
  out.profileId = in_.profileId;
  out.time = in_.now;
  out.now = nowRail(cold);
  out.tonight = tonightRail();
  out.recent = recentWithListings();
  for (const Topic topic : topicOrder_) {
    const std::vector<Draft>& drafts = groups_[topic];
    Rail rail(in_.separate);
    // Tiles with a programme go first. As the rail drops repeats, a copy of a channel with a
    // listing also wins over one without.
    for (const Draft& d : drafts) {
      if (d.programme) rail.add(d);
    }
    for (const Draft& d : drafts) {
      if (!d.programme) rail.add(d);
    }
    out.groups.emplace_back(topic, rail.take());
  }
  return out;
}

void Builder::gather(const LiveDiscoveryCandidate& cand) {
  const Channel& c = *cand.channel;
  LiveChannelPair pair{c.sourceId, c.id};
  const LiveDiscoveryStation* station = lookup(in_.mainstream, pair);
  const std::string* raw = lookup(in_.rawName, pair);
  const bool favorite = !in_.favorites.empty() && in_.favorites.contains(pair);
  const int* daysOf = lookup(in_.viewingDays, pair);
  const int days = daysOf ? *daysOf : 0;
  const bool personal = favorite || days > 1;
  const DateTime* last = lookup(in_.lastWatchedAt, pair);
  const int affinity = liveDiscoveryAffinity(
      favorite, last ? std::optional<DateTime>(*last) : std::nullopt, in_.now);
  // The guide key is built once and read in the three guide maps.
  std::string guideKey;
  const std::string* key = nullptr;
  if (c.tvgId && !c.tvgId->empty()) {
    guideKey = LocalEpgRepository::batchKey(c.sourceId, *c.tvgId);
    key = &guideKey;
  }
  facts_.push_back(ChannelFacts{&cand.channel, &cand.categoryId, &cand.playbackCategoryId,
                                cand.bouquetTopic,
                                raw ? std::string_view(*raw) : std::string_view(c.name)});
  ChannelFacts& facts = facts_.back();

  const EpgProgram* current = currentProgram(key);
  RowFacts row;
  if (const std::optional<Draft> draft = entry(facts, current, row)) {
    if (personal) ++personalChannels_;
    if (station) marketNames_[station->market].insert(station->name);
    if (!draft->programme) {
      // An off-air row rules the channel out as a fallback; other missing listings do not.
      // `row.title` is set here, because `entry` was given a programme and did not refuse it.
      if (!current || !oneOf(kOffAirTitles, row.title->folded)) {
        const Fallback fallback{*draft, station, favorite, days, last};
        if (personal) personalFallback_.push_back(fallback);
        if (station) stationFallback_.push_back(fallback);
      }
    } else {
      const EpgProgram& p = *draft->programme;
      const Duration elapsed = in_.now.difference(p.startTime);
      const int occasionValue = occasion(p, row);
      const int band = liveDiscoveryNowBand(p, in_.now, occasionValue);
      nowRanks_.push_back(
          rank(facts, *draft, row, band, elapsed, affinity, station, occasionValue, days, false));
      nowRanks_.back().found = nowRanks_.size() - 1;
    }
    // Reached without a programme too, so an off-air channel still enters its topic's group.
    if (const std::optional<Topic> topic = draft->topic()) {
      auto [it, added] = groups_.try_emplace(*topic);
      if (added) topicOrder_.push_back(*topic);
      it->second.push_back(*draft);
    }
  }
  // Outside the branch above, so a channel whose current programme was refused can still have a
  // tile tonight.
  tonightOf(facts, key, affinity, station, days);
}

// Favourites come first, then more viewing days, then a known last viewing before an unknown one,
// and the later of two known ones. Channels equal in all of that go by source and id.
void Builder::sortPersonalFallback() {
  std::stable_sort(personalFallback_.begin(), personalFallback_.end(),
                   [](const Fallback& a, const Fallback& b) {
                     if (a.favorite != b.favorite) return a.favorite;
                     if (a.viewingDays != b.viewingDays) return a.viewingDays > b.viewingDays;
                     const DateTime* lA = a.lastWatchedAt;
                     const DateTime* lB = b.lastWatchedAt;
                     if ((lA != nullptr) != (lB != nullptr)) return lA != nullptr;
                     if (lA && *lA != *lB) return *lA > *lB;
                     return stableChannelOrder(a.draft.ch(), b.draft.ch()) < 0;
                   });
}

void Builder::sortStationFallback() {
  std::stable_sort(stationFallback_.begin(), stationFallback_.end(),
                   [this](const Fallback& a, const Fallback& b) {
                     // `gather` has already entered the market of every station in this list, so
                     // `[]` adds nothing during the sort and the counts stay fixed. The market
                     // with more distinct stations found goes first.
                     const size_t nA = marketNames_[a.station->market].size();
                     const size_t nB = marketNames_[b.station->market].size();
                     if (nA != nB) return nA > nB;
                     if (a.station->order != b.station->order) {
                       return a.station->order < b.station->order;
                     }
                     return stableChannelOrder(a.draft.ch(), b.draft.ch()) < 0;
                   });
}

std::vector<LiveDiscoveryEntry> Builder::nowRail(bool cold) {
  DiverseOrder diversified(nowRanks_, false, cold);
  const auto stationKey = [](const LiveDiscoveryStation& s) { return s.market + '\x1f' + s.name; };
  std::unordered_set<std::string> stations;
  for (const Rank& r : nowRanks_) {
    if (r.station) stations.insert(stationKey(*r.station));
  }
  std::vector<const Draft*> fillIns;
  if (cold) {
    for (const Fallback& f : stationFallback_) {
      // The set already holds the stations that have a rank, so a fill-in is a station without a
      // current listing. Of several channels for one station, the first in the sorted fallback is
      // taken.
      if (stations.insert(stationKey(*f.station)).second) fillIns.push_back(&f.draft);
    }
  }
  size_t leading = 0;
  while (leading < 3 && diversified.at(leading) && diversified.at(leading)->strong()) ++leading;

  Rail rail(in_.separate);
  if (!nowRanks_.empty()) {
    size_t taken = 0;
    if (cold && !fillIns.empty()) {
      for (; taken < leading; ++taken) rail.add(diversified.at(taken)->entry);
    }
    if (cold) {
      // Completes the first three places: one strong rank is followed by two fill-ins, three
      // strong ranks by none.
      for (size_t k = 0; k + taken < 3 && k < fillIns.size(); ++k) rail.add(*fillIns[k]);
    }
    // Starts again at 0; the rail refuses the ranks it already shows by their keys.
    for (size_t i = 0; !rail.full(); ++i) {
      const Rank* r = diversified.at(i);
      if (!r) break;
      rail.add(r->entry);
    }
  } else {
    for (const Fallback& f : personalFallback_) rail.add(f.draft);
    for (const Draft* d : fillIns) rail.add(*d);
  }
  return rail.take();
}

std::vector<LiveDiscoveryEntry> Builder::tonightRail() {
  Rail rail(in_.separate);
  // `cold` is false even on a cold start: with it, `diverseSchedule` would split tiers by
  // `strong`, which `compareTonight` does not sort by.
  DiverseOrder tonight(tonightRanks_, true, false);
  for (size_t i = 0; !rail.full(); ++i) {
    const Rank* r = tonight.at(i);
    if (!r) break;
    rail.add(r->entry);
  }
  return rail.take();
}

}  // namespace

LiveDiscoveryEvening liveDiscoveryEvening(DateTime time) {
  const DateTime local = time.toLocal();
  // The bounds are 18:00, 21:00 and the next midnight of the local day, so at 00:30 this is the
  // evening to come, not the one just past. On a month's last day `day() + 1` exceeds the month,
  // and the code counts on `DateTime::local` to carry it over.
  return {DateTime::local(local.year(), local.month(), local.day(), 18),
          DateTime::local(local.year(), local.month(), local.day(), 21),
          DateTime::local(local.year(), local.month(), local.day() + 1)};
}

// Follows `Builder::occasion` without its caches. The two must read title and category alike, or
// slots worked out here would differ from the rails.
int liveDiscoveryProgrammeOccasion(const EpgProgram& programme) {
  return liveProgrammeOccasion(
      trimmed(searchFold(programme.title)),
      programme.category ? liveOccasionText(searchFold(*programme.category)) : std::string(),
      liveDiscoveryTopicForLabel(programme.category));
}

// A programme from 20:00 to 21:00 has band 0 up to 20:20, 1 after that up to 20:52, and 2 once
// fewer than 8 minutes remain. One shorter than 20 minutes, or with occasion -2, is in band 2
// throughout.
int liveDiscoveryNowBand(const EpgProgram& programme, DateTime now, int occasion) {
  const Duration remaining = programme.endTime.difference(now);
  const Duration length = programme.endTime.difference(programme.startTime);
  const Duration elapsed = now.difference(programme.startTime);
  if (remaining < minutes(8) || length < minutes(20) || occasion == -2) return 2;
  return elapsed > minutes(20) ? 1 : 0;
}

std::optional<LiveDiscoveryTonightSlot> liveDiscoveryTonightSlot(
    const EpgProgram& programme, DateTime now, const LiveDiscoveryEvening& evening) {
  const std::optional<Duration> distance = tonightDistance(programme, now, evening);
  if (!distance) return std::nullopt;
  return tonightSlot(programme, *distance, evening, eveningCore(evening),
                     liveDiscoveryProgrammeOccasion(programme));
}

int liveDiscoveryAffinity(bool favorite, const std::optional<DateTime>& lastWatchedAt,
                          DateTime now) {
  if (favorite) return 2;
  // 604800 seconds are seven days, and a viewing exactly that old still counts. A time later than
  // `now` is ignored.
  if (lastWatchedAt && *lastWatchedAt <= now &&
      now.difference(*lastWatchedAt) <= std::chrono::seconds(604800)) {
    return 1;
  }
  return 0;
}

LiveDiscoverySnapshot buildLiveDiscoverySnapshot(const LiveDiscoveryInputs& inputs) {
  return Builder(inputs).build();
}

}  // namespace ombrix
