#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QCoro/QCoroTask>

#include "providers/personal_tmdb_credential_cells.h"

namespace ombrix::test {

// The personal TMDB credential cell built by `build` instead of from the
// device and the backend (tests of the credential's readers).
inline state::ProviderOverride personalTmdbCredentialBuiltBy(
    std::function<QCoro::Task<std::optional<std::string>>(state::Ref&)> build) {
  class Built final : public PersonalTmdbCredentialNotifier {
   public:
    explicit Built(std::function<QCoro::Task<std::optional<std::string>>(state::Ref&)> build)
        : build_(std::move(build)) {}
    QCoro::Task<std::optional<std::string>> build(state::Ref& ref) override { return build_(ref); }

   private:
    std::function<QCoro::Task<std::optional<std::string>>(state::Ref&)> build_;
  };
  return personalTmdbCredentialProvider.overrideWith(
      [build = std::move(build)] { return std::make_shared<Built>(build); });
}

}  // namespace ombrix::test
