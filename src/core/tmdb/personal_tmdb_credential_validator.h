#pragma once

#include <memory>
#include <string>

#include <QCoro/QCoroTask>

#include "core/tmdb/personal_tmdb_client.h"

namespace ombrix {

// Tests a personal TMDB credential against TMDB before it is kept.
class PersonalTmdbCredentialValidator {
 public:
  virtual ~PersonalTmdbCredentialValidator() = default;
  // Completes when TMDB accepts the normalised `credential`; fails with
  // PersonalTmdbCredentialException otherwise (refused, an answer that is
  // not TMDB's success, a time-out, no network).
  virtual QCoro::Task<void> validate(std::string credential) = 0;
};

// The validator over TMDB's "/3/authentication" at `hosts.api`. Each call
// opens an HTTP client of its own (connect 10 s, receive 15 s, redirects not
// followed) and closes it when it ends. An API key goes as the query value
// "api_key", a read access token as "Authorization: Bearer …"; the client
// has no interceptors, so neither reaches a log line or a breadcrumb.
//
// Thread affinity: a thread with a Qt event loop.
std::shared_ptr<PersonalTmdbCredentialValidator> makeTmdbCredentialValidator(
    PersonalTmdbHosts hosts);

}  // namespace ombrix
