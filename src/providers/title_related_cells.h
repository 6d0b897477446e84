#pragma once

// What a title's detail record says of related titles and outside scores:
// its similar titles and its collection, limited to what the profile can
// play (and, on a kids profile, may see), and its outside-rating objects.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "models/channel.h"
#include "models/detail_key.h"
#include "runtime/state/state.h"

namespace ombrix {

// Related titles as a cell holds them. Items have no equality: every new
// list notifies its readers.
struct RelatedTitles {
  std::vector<Channel> items;
};

// A film collection: its TMDB id (0 when the record names none), its name
// and the films of it the profile can play, in the record's order.
struct CollectionPayload {
  int64_t id = 0;
  std::string name;
  std::vector<Channel> parts;
};

// The similar titles of a TMDB title: the usable entries of the record's
// "similar_items" when it lists any (then "similar" is not read), else the
// titles of the "similar" ids through their own detail records (those that
// fail are dropped), limited as `filterRelatedTitles` says. Fails with the
// backend record, or with a field of the wrong kind.
QCoro::Task<RelatedTitles> loadDetailSimilar(state::Ref& ref, DetailKey key);
extern const state::Family<state::FutureProvider<RelatedTitles>, DetailKey> detailSimilarProvider;

// The similar titles of a catalogue row through its stored TMDB id (no
// resolution); empty without a row or a TMDB id.
QCoro::Task<RelatedTitles> loadSimilarChannels(state::Ref& ref, std::string channelId);
extern const state::Family<state::FutureProvider<RelatedTitles>, std::string>
    similarChannelsProvider;

// The record's collection, also when none of its parts is left; none when
// the record has no "collection".
QCoro::Task<std::optional<CollectionPayload>> loadDetailCollection(state::Ref& ref, DetailKey key);
extern const state::Family<state::FutureProvider<std::optional<CollectionPayload>>, DetailKey>
    detailCollectionProvider;

// The outside-rating objects of a title (a JSON list, possibly empty): the
// backend record's whenever it answers with a list; with a personal TMDB
// credential the personal detail's stand in when the backend cannot. Fails
// only without a personal detail, with the detail record.
QCoro::Task<nlohmann::json> loadDetailRatings(state::Ref& ref, DetailKey key);
extern const state::Family<state::FutureProvider<nlohmann::json>, DetailKey> detailRatingsProvider;

// The titles among `channels` the profile can play now
// (`filterPlayableDiscoveryChannels`) and, on a kids profile, whose first
// local row of their TMDB id and type passes the kids filter (a title
// without such a row is dropped), in input order.
QCoro::Task<std::vector<Channel>> filterRelatedTitles(state::Ref& ref,
                                                      std::vector<Channel> channels);

}  // namespace ombrix
