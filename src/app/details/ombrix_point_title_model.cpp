/*
 * Holds the title that the community models work on, and opens the session their requests run
 * with. The setters only announce a changed key or title; loading is left to the derived models. A
 * session is opened afresh for a request, so that it carries the profile current at that moment.
 */
#include "app/details/ombrix_point_title_model.h"

#include "base/errors/errors.h"

#include "providers/api_cells.h"
#include "providers/profile_cells.h"
#include "runtime/platform/platform_utils.h"

namespace ombrix {

OmbrixPointTitleModel::OmbrixPointTitleModel(QObject* parent) : ContentModel(parent) {}

OmbrixPointTitleModel::OmbrixPointTitleModel(Services services, OmbrixPointKey key, QString title,
                                             QObject* parent)
    : ContentModel(parent), services_(services), key_(std::move(key)), title_(std::move(title)) {}

void OmbrixPointTitleModel::setTmdbId(qint64 id) {
  if (key_.tmdbId == id) return;
  key_.tmdbId = id;
  emit keyChanged();
}

void OmbrixPointTitleModel::setType(const QString& type) {
  if (key_.type == type.toStdString()) return;
  key_.type = type.toStdString();
  emit keyChanged();
}

void OmbrixPointTitleModel::setTitle(const QString& title) {
  if (title_ == title) return;
  title_ = title;
  emit keyChanged();
}

bool OmbrixPointTitleModel::tv() const {
  // A flag given in the services wins over the platform's, even when it is false.
  return services_.tv.value_or(PlatformUtils::isTVCached());
}

QCoro::Task<OmbrixPointSession> OmbrixPointTitleModel::openSession(
    state::ProviderContainer& container) {
  OmbrixPointSession session;
  {
    auto reading = container.read(currentProfileProvider.future());
    session.profile = co_await std::move(reading);
  }
  // Read after the wait for the profile, so the client is the one in place once the profile is
  // known.
  session.client = container.read(backendClientProvider);
  co_return session;
}

QCoro::Task<OmbrixPointSession> OmbrixPointTitleModel::openSessionOf(
    state::ProviderContainer& container, std::optional<std::string> profileId) {
  auto opening = openSession(container);
  OmbrixPointSession session = co_await std::move(opening);
  // An empty optional never equals a filled one, so a missing `profileId` throws here as well.
  if (std::optional(session.profile.id) != profileId) throw StateError("profile changed");
  co_return session;
}

}  // namespace ombrix
