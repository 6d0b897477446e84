/*
 * Holds two asynchronous providers of account data. Both watch authProvider, so a change of the
 * sign-in state runs them again, but they only read the backend client and do not follow its
 * changes.
 */
#include "providers/account_cells.h"

#include "core/api/cache_service.h"

namespace ombrix {

const state::FutureProvider<std::optional<std::string>> accountEmailProvider(
    [](state::Ref& ref) -> QCoro::Task<std::optional<std::string>> {
      const AuthState auth = ref.watch(authProvider);
      // A non-empty address in the user record answers at once, without a request.
      if (auth.user && !auth.user->email.empty()) co_return auth.user->email;
      try {
        auto client = ref.read(backendClientProvider);
        const http::HttpResponse response = co_await client->get("/settings");
        const nlohmann::json body = co_await BackendClient::json(response);
        if (body.is_object()) {
          auto it = body.find("email");
          if (it != body.end() && it->is_string() && !it->get<std::string>().empty()) {
            co_return it->get<std::string>();
          }
        }
      } catch (...) {
      }
      co_return std::nullopt;
    },
    state::ProviderOptions{true}.named("accountEmailProvider"));

// Unlike the e-mail provider, this one lets failures out, so a listener can tell an error from
// having no preferences.
const state::FutureProvider<std::optional<EmailPreferences>> emailPreferencesProvider(
    [](state::Ref& ref) -> QCoro::Task<std::optional<EmailPreferences>> {
      const AuthState auth = ref.watch(authProvider);
      if (!auth.user) co_return std::nullopt;
      auto client = ref.read(backendClientProvider);
      http::HttpRequest request = http::HttpRequest::get("/account/email/preferences");
      CacheService::noCache(request);
      try {
        const http::HttpResponse response = co_await client->send(std::move(request));
        // An empty body is not parsed as JSON; it counts as an empty object.
        if (response.body.empty()) co_return EmailPreferences::fromJson(nlohmann::json::object());
        const nlohmann::json body = co_await BackendClient::json(response);
        co_return EmailPreferences::fromJson(body);
      } catch (const http::HttpException& e) {
        // The exception may carry no response, hence the test before the status. Errors of other
        // types, such as a parsing failure, pass this handler by.
        if (e.response() && e.status() == 404) co_return std::nullopt;
        throw;
      }
    },
    state::ProviderOptions{true}.named("emailPreferencesProvider"));

}  // namespace ombrix
