#pragma once

// A title's credits: its directors, then the rest of its cast.

#include <string>
#include <vector>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include "models/cast_member.h"
#include "models/detail_key.h"
#include "runtime/state/state.h"

namespace ombrix {

// Directors, then the cast without the directors' ids (a person credited as
// both appears once, as a director), each list in the given order. `record`
// holds "directors" (optional) and "cast"; entries that are not objects are
// skipped when `skipOthers`, else they throw TypeError, as does a record
// without a "cast" list when `castRequired`.
std::vector<CastMember> creditsOf(const nlohmann::json& record, bool skipOthers, bool castRequired);

// The personal TMDB detail's credits when there is one and they read; else
// the backend's (GET "/profiles/<id>/tmdb/<type>/<tmdb id>/credits"). Never
// fails: a failing backend path gives an empty list.
QCoro::Task<std::vector<CastMember>> loadDetailCredits(state::Ref& ref, DetailKey key);
extern const state::Family<state::FutureProvider<std::vector<CastMember>>, DetailKey>
    detailCreditsProvider;

// The credits of a catalogue row with a TMDB id; empty otherwise. Fails only
// when the row cannot be read.
QCoro::Task<std::vector<CastMember>> loadCredits(state::Ref& ref, std::string channelId);
extern const state::Family<state::FutureProvider<std::vector<CastMember>>, std::string>
    creditsProvider;

}  // namespace ombrix
