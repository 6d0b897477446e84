/*
 * Chooses the text shown for a collection or its group, with a title from the configuration taking
 * precedence over the translated built-in names.
 */
#include "core/collections/iptv_collection_localization.h"

#include <string_view>
#include <utility>

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

QString iptvCollectionLabel(const IptvCollectionDefinition& definition,
                            const AppLocalizations& l10n) {
  if (!definition.title.empty()) return QString::fromStdString(definition.title);
  using Message = QString (AppLocalizations::*)() const;
  // The table stores pointers to member functions rather than texts, so it can be constexpr and
  // each call reads the message from the l10n it was given. A new built-in id needs a row here.
  static constexpr std::pair<std::string_view, Message> kBuiltIn[] = {
      {"genre-action", &AppLocalizations::iptvCollectionAction},
      {"genre-adventure", &AppLocalizations::iptvCollectionAdventure},
      {"genre-comedy", &AppLocalizations::iptvCollectionComedy},
      {"genre-drama", &AppLocalizations::iptvCollectionDrama},
      {"genre-fantasy", &AppLocalizations::iptvCollectionFantasy},
      {"genre-animation", &AppLocalizations::iptvCollectionAnimation},
      {"mood-laugh", &AppLocalizations::iptvCollectionLaugh},
      {"mood-thrill", &AppLocalizations::iptvCollectionThrill},
      {"mood-escape", &AppLocalizations::iptvCollectionEscape},
      {"mood-family", &AppLocalizations::iptvCollectionFamily},
  };
  for (const auto& [id, message] : kBuiltIn) {
    if (definition.id == id) return (l10n.*message)();
  }
  // An untitled collection with an unlisted id still gets a label, so the result does not depend
  // on the table being complete.
  return l10n.iptvCollectionGenres();
}

QString iptvCollectionGroupLabel(IptvCollectionGroup group, const AppLocalizations& l10n) {
  return group == IptvCollectionGroup::moods ? l10n.iptvCollectionMoods()
                                             : l10n.iptvCollectionGenres();
}

}  // namespace ombrix
