#pragma once

#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "app/kit/content_model.h"
#include "app/services/external_service_card.h"
#include "runtime/state/container.h"

namespace ombrix {

// The outside-services page: five cards grouped by what they store (watch
// tracking per profile, metadata per account, subtitles per device), each
// with its status line from its own cell. The tracker cards follow the
// current profile; the TMDB and OpenSubtitles cards keep their state.
//
// Thread affinity: the UI thread. Must not outlive its container.
class ExternalServicesModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(ombrix::ExternalServiceCard* trakt READ trakt CONSTANT)
  Q_PROPERTY(ombrix::ExternalServiceCard* simkl READ simkl CONSTANT)
  Q_PROPERTY(ombrix::ExternalServiceCard* seenr READ seenr CONSTANT)
  Q_PROPERTY(ombrix::ExternalServiceCard* tmdb READ tmdb CONSTANT)
  Q_PROPERTY(ombrix::ExternalServiceCard* subtitles READ subtitles CONSTANT)

 public:
  explicit ExternalServicesModel(QObject* parent = nullptr);
  ExternalServicesModel(state::ProviderContainer& container, QObject* parent = nullptr);
  ~ExternalServicesModel() override;

  ExternalServiceCard* trakt() const { return trakt_; }
  ExternalServiceCard* simkl() const { return simkl_; }
  ExternalServiceCard* seenr() const { return seenr_; }
  ExternalServiceCard* tmdb() const { return tmdb_; }
  ExternalServiceCard* subtitles() const { return subtitles_; }

  void componentComplete() override;

 private:
  void start();
  void refresh();

  state::ProviderContainer* container_ = nullptr;
  ExternalServiceCard* trakt_;
  ExternalServiceCard* simkl_;
  ExternalServiceCard* seenr_;
  ExternalServiceCard* tmdb_;
  ExternalServiceCard* subtitles_;
  std::vector<state::ProviderSubscription> subscriptions_;
};

}  // namespace ombrix
