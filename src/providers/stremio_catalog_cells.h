#pragma once

// The cached catalogue rails of the enabled add-ons, by content type.

#include <string>
#include <vector>

#include <QCoro/QCoroTask>

#include "models/stremio_catalog_rail.h"
#include "runtime/state/provider.h"

namespace ombrix {

// The rails of every catalogue of a type declared by the enabled add-ons
// (collections-only add-ons left out), in add-on order, then manifest
// order; rails without items left out. None until the add-on catalogues
// are read.
inline const auto stremioCatalogsProvider =
    state::FutureProvider<std::vector<StremioCatalogRail>>::family<std::string>(
        [](state::Ref&, std::string) -> QCoro::Task<std::vector<StremioCatalogRail>> {
          co_return {};
        },
        state::autoDispose().named("stremioCatalogsProvider"));

// The rails of the catalogues of a type ("movie" or "series") that the
// enabled add-ons declare with showInHome, in add-on order, then manifest
// order. None until the add-on catalogues are read.
inline const auto stremioHomeCatalogsProvider =
    state::FutureProvider<std::vector<StremioCatalogRail>>::family<std::string>(
        [](state::Ref&, std::string) -> QCoro::Task<std::vector<StremioCatalogRail>> {
          co_return {};
        },
        state::autoDispose().named("stremioHomeCatalogsProvider"));

}  // namespace ombrix
