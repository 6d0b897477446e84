#pragma once

#include "runtime/state/provider_id.h"

namespace ombrix {

// The cells that show catalogue content, or rails and lists made from it:
// a cell joins by its declaration (`.refreshedWith(catalogueRefreshGroup)`)
// and is rebuilt whenever the catalogue under it changes: a sync publishes a
// catalogue (in the foreground or the background), a source is linked or
// added, a push-only start-up hands the user catalogue to the backend, an
// orphan purge removes a source's rows, or the TMDB matching ends.
inline const state::RefreshGroup catalogueRefreshGroup{"catalogue"};

// The cells that read preferences synced with the profile: rebuilt when a
// pull from the backend changed any of them.
inline const state::RefreshGroup syncedPreferencesRefreshGroup{"synced preferences"};

// The cells that show live channel rows as the active profile sees them
// (its renames, hidden channels and custom order): rebuilt when the
// profile's channel state changed the rows.
inline const state::RefreshGroup liveChannelRowsRefreshGroup{"live channel rows"};

// The cells derived from the profile's hidden categories (the backend list
// and the sets made from it): rebuilt after every hide or unhide.
inline const state::RefreshGroup hiddenCategoriesRefreshGroup{"hidden categories"};

// The recommendation lists (with and without a type): rebuilt after a
// dismissal or its undoing.
inline const state::RefreshGroup recommendationsRefreshGroup{"recommendations"};

}  // namespace ombrix
