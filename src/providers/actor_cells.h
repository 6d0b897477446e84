#pragma once

#include <QCoro/QCoroTask>

#include "models/actor_profile.h"
#include "runtime/state/state.h"

namespace ombrix {

// A person page: GET "/profiles/<id>/actors/<person id>" with "lang" and,
// when the profile has no active source but an enabled add-on streams films
// or series, "include_unowned" = "1". The filmography is, then, every title
// of a type an add-on streams (repeats kept, opening their TMDB pages);
// otherwise the titles the profile's sources hold (each once, opening the
// local copy); when that leaves none, the answer's "filmography" items.
// Items of hidden channels are removed and, on a kids profile, those that
// fail its filter. Fails with the request or a malformed answer.
QCoro::Task<ActorProfile> loadActorProfile(state::Ref& ref, ActorProfileParams params);

extern const state::Family<state::FutureProvider<ActorProfile>, ActorProfileParams>
    actorProfileProvider;

}  // namespace ombrix
