/*
 * Turns a typed sentence into a list of titles the current profile can play. The notifier trims
 * and bounds the query, the repository posts it, and the visibility function narrows the reply
 * before the state shows it. The reply is published only once filtering is done, so the page does
 * not see unfiltered titles. After both awaits, and before reporting a failure, the notifier
 * compares its generation and token, because a profile change, cancel or disposal may have
 * happened while it was suspended.
 */
#include "providers/smart_search_cells.h"

#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/errors/errors.h"
#include "core/api/backend_client.h"
#include "core/search/smart_search_filter.h"
#include "providers/api_cells.h"
#include "providers/catalogue_cells.h"
#include "providers/hidden_category_cells.h"
#include "providers/local_database_cells.h"
#include "providers/profile_cells.h"
#include "runtime/http/http_exception.h"

namespace ombrix {

// (Every task below is named before it is awaited: GCC 12 destroys the
// temporaries of a co_await expression twice.)

namespace {

// Strips ASCII whitespace at both ends and keeps inner spaces. Text that is blank throughout gives
// an empty string, which search() reports as an invalid query.
std::string smartSearchTrimmedQuery(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\n\r\f\v");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\n\r\f\v");
  return text.substr(first, last - first + 1);
}

// Counts UTF-8 code points by skipping continuation bytes, those of the form 10xxxxxx. "é" is the
// bytes C3 A9: C3 counts, A9 does not, so the result is 1 where size() would give 2. The length
// limit therefore treats accented and plain letters alike.
size_t smartSearchCodePoints(const std::string& text) {
  size_t n = 0;
  for (const char ch : text)
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
  return n;
}

// After these two codes the state shows a remaining allowance of 0; other codes leave the last
// known number.
bool smartSearchUsesUpAllowance(const std::string& code) {
  return code == "smart_search_daily_limit" || code == "smart_search_account_budget";
}

}  // namespace

QCoro::Task<SmartSearchResult> SmartSearchRepository::search(std::string profileId,
                                                             std::string query,
                                                             CancelToken cancelToken) {
  http::HttpRequest request;
  request.method = "POST";
  request.url = "/profiles/" + profileId + "/smart-search";
  request.body = nlohmann::json{{"query", std::move(query)}};
  request.timeouts.receive = kReceiveTimeout;
  request.cancelToken = std::move(cancelToken);
  auto sending = client_->send(std::move(request));
  http::HttpResponse response = co_await std::move(sending);
  // An empty body is refused before decoding. A body holding the JSON literal null gets past this
  // line and is refused after decoding with the same message.
  if (response.body.empty()) throw FormatException("Missing smart search response");
  auto decoding = BackendClient::json(std::move(response));
  const nlohmann::json reply = co_await std::move(decoding);
  if (reply.is_null()) throw FormatException("Missing smart search response");
  co_return SmartSearchResult::fromJson(reply);
}

const state::Provider<std::shared_ptr<SmartSearchRepository>> smartSearchRepositoryProvider(
    [](state::Ref& ref) {
      return std::make_shared<SmartSearchRepository>(ref.watch(backendClientProvider));
    },
    state::ProviderOptions{}.named("smartSearchRepositoryProvider"));

const state::Provider<SmartSearchVisibility> smartSearchVisibilityProvider(
    [](state::Ref& ref) -> SmartSearchVisibility {
      // The returned function keeps a raw pointer to the container, so it may only run while the
      // container lives. It reads the cells when called, so a reply is judged by the sources and
      // hidden categories of that moment.
      state::ProviderContainer* container = &ref.container();
      return [container](SmartSearchResult result) -> QCoro::Task<SmartSearchResult> {
        if (result.items.empty()) co_return result;
        auto resolving = profileSourceIds(*container);
        std::vector<std::string> sourceIds = co_await std::move(resolving);
        // Without source ids no title can be available, so the items are emptied instead of being
        // passed on unfiltered.
        if (sourceIds.empty()) co_return result.withItems({});
        auto hiding = container->read(hiddenChannelIdsProvider.future());
        const IdSetRef hidden = co_await std::move(hiding);
        auto filtering = smartSearchVisibleItems(
            container->read(localCatalogueBrowseRepositoryProvider),
            container->read(localChannelRepositoryProvider), std::move(sourceIds),
            hidden ? *hidden : std::set<std::string>{}, result.items);
        std::vector<Channel> kept = co_await std::move(filtering);
        co_return result.withItems(std::move(kept));
      };
    },
    state::ProviderOptions{}.named("smartSearchVisibilityProvider"));

const state::NotifierProvider<SmartSearchNotifier> smartSearchProvider(
    state::autoDispose().named("smartSearchProvider"));

std::string smartSearchErrorCode(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const http::HttpException& e) {
    // Failures without a response carry no body to read and end at the general code below.
    if (e.response()) {
      // Parsing runs with exceptions off: a malformed body becomes a discarded value, fails the
      // object test and gives the general code. {"error": 5} also ends there, since the value has
      // to be a string.
      const nlohmann::json body = nlohmann::json::parse(e.response()->body, nullptr, false);
      if (body.is_object()) {
        const auto it = body.find("error");
        if (it != body.end() && it->is_string()) return it->get<std::string>();
      }
    }
  } catch (...) {
  }
  return "smart_search_unavailable";
}

SmartSearchNotifier::~SmartSearchNotifier() {
  if (cancelToken_) cancelToken_->cancel("smart search disposed");
}

void SmartSearchNotifier::supersede(const std::string& reason) {
  // Raising the generation makes current() false for the running request, even if its reply
  // arrives despite the cancelled token.
  ++generation_;
  if (cancelToken_) cancelToken_->cancel(reason);
}

SmartSearchState SmartSearchNotifier::build(state::Ref& ref) {
  // Watched, not read, so that a profile change runs build again. The fresh state returned below
  // also forgets `remaining`.
  ref.watch(currentProfileProvider);
  supersede("smart search context changed");
  // A weak pointer keeps the dispose callback from extending the notifier's life.
  std::weak_ptr<SmartSearchNotifier> weak = weak_from_this();
  ref.onDispose([weak] {
    if (auto self = weak.lock()) self->supersede("smart search disposed");
  });
  return {};
}

QCoro::Task<void> SmartSearchNotifier::search(std::string query) {
  if (!mounted() || state().isLoading) co_return;
  // Holds the notifier while the coroutine is suspended; current() reads its members after each
  // await.
  const auto self = shared_from_this();
  const std::string trimmed = smartSearchTrimmedQuery(query);
  if (trimmed.empty() || smartSearchCodePoints(trimmed) > kSmartSearchMaxCodePoints) {
    // setState replaces the whole state, so the allowance has to be copied over by hand.
    setState({.error = "smart_search_invalid_query", .remaining = state().remaining});
    co_return;
  }
  const state::AsyncValue<Profile> profile = ref().read(currentProfileProvider);
  if (!profile.valueOrNull()) {
    setState({.error = "smart_search_unavailable"});
    co_return;
  }
  const std::string profileId = profile.valueOrNull()->id;
  const int64_t generation = ++generation_;
  const CancelToken token;
  cancelToken_ = token;
  setState({.isLoading = true, .remaining = state().remaining});
  try {
    std::shared_ptr<SmartSearchRepository> repository = ref().read(smartSearchRepositoryProvider);
    auto asking = repository->search(profileId, trimmed, token);
    SmartSearchResult reply = co_await std::move(asking);
    if (!current(generation, token)) co_return;
    const SmartSearchVisibility visibility = ref().read(smartSearchVisibilityProvider);
    auto filtering = visibility(std::move(reply));
    SmartSearchResult shown = co_await std::move(filtering);
    if (!current(generation, token)) co_return;
    // Copied out first: the initializers below run in order, and `shown` has been moved from by
    // the time `remaining` is set.
    const int64_t remaining = shown.remaining;
    setState({.result = std::move(shown), .remaining = remaining});
  } catch (const http::HttpException&) {
    if (!current(generation, token)) co_return;
    const std::string code = smartSearchErrorCode(std::current_exception());
    setState({.error = code,
              .remaining = smartSearchUsesUpAllowance(code) ? std::optional<int64_t>(0)
                                                            : state().remaining});
  } catch (...) {
    if (!current(generation, token)) co_return;
    setState({.error = "smart_search_unavailable", .remaining = state().remaining});
  }
}

void SmartSearchNotifier::cancel() {
  ++generation_;
  if (cancelToken_) cancelToken_->cancel("smart search cancelled");
  // Leaves only the allowance, which also resets isLoading. The superseded request will not do
  // that itself, and search() would otherwise keep ignoring calls.
  if (mounted()) setState({.remaining = state().remaining});
}

void SmartSearchNotifier::clear() {
  cancel();
  if (mounted()) setState({});
}

}  // namespace ombrix
