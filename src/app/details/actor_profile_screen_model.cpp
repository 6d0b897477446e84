/*
 * Loads one person from a provider keyed by person and language, and splits the filmography into a
 * card model for films and one for series. componentComplete() fills in the services and calls
 * start(), which subscribes; a settled value goes to show(), which replaces both card models.
 * retry() invalidates the provider entry, and the outcome arrives through the same subscription.
 * The person has to be set before start(), because the subscription is bound to the key of that
 * moment.
 */
#include "app/details/actor_profile_screen_model.h"

#include "app/kit/app_context.h"
#include "providers/actor_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/router/router_model.h"

namespace ombrix {

namespace {

// `format` is the localized text that wraps the value. A missing or empty value gives an empty
// string, which facts() leaves out.
QString personFact(const std::optional<std::string>& value,
                   QString (AppLocalizations::*format)(const QString&) const) {
  if (!value || value->empty()) return {};
  return (AppLocalizations::instance().*format)(QString::fromStdString(*value));
}

}  // namespace

ActorProfileScreenModel::ActorProfileScreenModel(QObject* parent) : ContentModel(parent) {}

ActorProfileScreenModel::ActorProfileScreenModel(ActorProfileServices services, int personId,
                                                 QObject* parent)
    : ContentModel(parent), services_(std::move(services)), personId_(personId) {}

ActorProfileScreenModel::~ActorProfileScreenModel() = default;

void ActorProfileScreenModel::setPersonId(int id) {
  if (personId_ == id) return;
  personId_ = id;
  emit contentChanged();
}

void ActorProfileScreenModel::componentComplete() {
  if (content()) {
    services_.container = &content()->container();
    // The container is always taken from the context, but `open` and `leave` are filled in only
    // where the caller gave none.
    if (!services_.open) {
      // A QPointer turns null when the router is destroyed, so a later call does nothing instead
      // of using a dead object.
      QPointer<RouterModel> router = content()->router();
      services_.open = [router](const std::string& route) {
        if (router) router->push(QString::fromStdString(route));
      };
    }
    if (!services_.leave) {
      QPointer<RouterModel> router = content()->router();
      services_.leave = [router] {
        if (!router) return;
        if (!router->pop()) router->go(QStringLiteral("/home"));
      };
    }
  }
  start();
}

ActorProfileParams ActorProfileScreenModel::key() const {
  // A language given in the services wins over the locale's. It is part of the key, so the same
  // person in two languages is two entries.
  std::string language = services_.language;
  if (language.empty()) language = AppLocalizations::instance().languageCode();
  return ActorProfileParams{personId_, language};
}

void ActorProfileScreenModel::start() {
  if (!services_.container) return;
  subscribe();
}

void ActorProfileScreenModel::subscribe() {
  state::ProviderContainer& container = *services_.container;
  const ActorProfileParams params = key();
  subscription_ = container.listen(
      actorProfileProvider(params),
      [this](const state::AsyncValue<ActorProfile>& value) {
        // States that are still loading are passed over, so a reload leaves the page as it is
        // until it settles.
        if (value.hasValue() && !value.isLoading()) {
          show(*value.valueOrNull());
        } else if (value.hasError() && !value.isLoading()) {
          kind_ = Kind::failed;
          emit changed();
        }
      },
      true);
}

void ActorProfileScreenModel::retry() {
  if (!services_.container) return;
  // Set by hand, because the listener ignores loading states and the error view would otherwise
  // stay until the result.
  kind_ = Kind::loading;
  emit changed();
  services_.container->invalidate(actorProfileProvider(key()));
}

std::unique_ptr<ChannelCardsModel> ActorProfileScreenModel::makeCards(std::vector<Channel> items) {
  ChannelCardsModel::Services s;
  s.container = services_.container;
  s.clock = services_.clock;
  s.activate = [this](int, const Channel& channel) {
    if (services_.open) services_.open(channel.detailRoute());
  };
  auto cards = std::make_unique<ChannelCardsModel>(ChannelCardsModel::Style::Plain, s);
  cards->setChannels(std::move(items));
  return cards;
}

void ActorProfileScreenModel::show(const ActorProfile& profile) {
  profile_ = profile;
  std::vector<Channel> films;
  std::vector<Channel> series;
  // Titles of any other type go into neither grid, so a person who has only those counts as
  // without filmography.
  for (const Channel& item : profile.filmography) {
    if (item.type == "movie") films.push_back(item);
    if (item.type == "series") series.push_back(item);
  }
  // The new card models would lose the column count set on the old ones, so it is carried over.
  // Both grids take the films' count; on the first load it is 0 and nothing is set.
  const int columns = movies_ ? movies_->columns() : 0;
  movies_ = makeCards(std::move(films));
  series_ = makeCards(std::move(series));
  if (columns > 0) {
    movies_->setColumns(columns);
    series_->setColumns(columns);
  }
  // Set before the signals, so that a handler reading `kind` or `noFilmography` already sees the
  // new state.
  kind_ = Kind::content;
  emit cardsChanged();
  emit changed();
}

QString ActorProfileScreenModel::name() const {
  return profile_ ? QString::fromStdString(profile_->name) : QString();
}

std::string ActorProfileScreenModel::largePictureUrl(const std::string& url) {
  std::string out = url;
  // "/w185/" is six characters long: ".../w185/ab.jpg" becomes ".../w780/ab.jpg". Only the first
  // match is replaced, and an address without it comes back unchanged.
  if (const size_t at = out.find("/w185/"); at != std::string::npos) out.replace(at, 6, "/w780/");
  return out;
}

QString ActorProfileScreenModel::pictureUrl() const {
  if (!profile_ || !profile_->profileUrl || profile_->profileUrl->empty()) return {};
  return QString::fromStdString(largePictureUrl(*profile_->profileUrl));
}

QStringList ActorProfileScreenModel::facts() const {
  QStringList out;
  if (!profile_) return out;
  // The list order is the display order, and absent facts leave no gap: a person with only a
  // birthday and a birthplace gets two entries.
  for (const QString& fact : {personFact(profile_->knownFor, &AppLocalizations::knownFor),
                              personFact(profile_->birthday, &AppLocalizations::bornOn),
                              personFact(profile_->placeOfBirth, &AppLocalizations::inPlace),
                              personFact(profile_->deathday, &AppLocalizations::diedOn)}) {
    if (!fact.isEmpty()) out << fact;
  }
  return out;
}

}  // namespace ombrix
