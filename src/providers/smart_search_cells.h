#pragma once

// Smart search: a sentence sent to the backend, which answers with films and
// series and the account's remaining allowance; kept to the titles the
// profile's own sources carry.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QCoro/QCoroTask>

#include "base/async/cancel_token.h"
#include "models/smart_search.h"
#include "runtime/state/notifier.h"
#include "runtime/state/provider.h"

namespace ombrix {

class BackendClient;

// The smart search request.
class SmartSearchRepository {
 public:
  // The longest wait for reply data.
  static constexpr std::chrono::seconds kReceiveTimeout{50};

  explicit SmartSearchRepository(std::shared_ptr<BackendClient> client)
      : client_(std::move(client)) {}

  // POST "/profiles/<id>/smart-search" {"query": query}. Throws the backend
  // client's http::HttpException for error replies, time-outs and
  // cancellations, FormatException for a reply without a body ("Missing
  // smart search response") and for malformed replies.
  QCoro::Task<SmartSearchResult> search(std::string profileId, std::string query,
                                        CancelToken cancelToken);

 private:
  std::shared_ptr<BackendClient> client_;
};

extern const state::Provider<std::shared_ptr<SmartSearchRepository>> smartSearchRepositoryProvider;

// The availability filter of a reply: the reply with only the titles the
// current profile's active sources carry and no hidden category holds (see
// smartSearchVisibleItems); a reply without items is returned as it is.
using SmartSearchVisibility = std::function<QCoro::Task<SmartSearchResult>(SmartSearchResult)>;
extern const state::Provider<SmartSearchVisibility> smartSearchVisibilityProvider;

// One smart search at a time. Every failure becomes an error code of the
// state, never an exception: "smart_search_invalid_query" (blank, or over
// 300 code points), "smart_search_unavailable" (no profile, a transport
// failure, a reply or body that cannot be read), else the code of the
// backend's error body. A request stops touching the state once `cancel`,
// `clear`, a profile change (the cell rebuilds) or the disposal of the cell
// came in between: the generation and the request's cancel token decide.
// Thread affinity: the UI thread.
class SmartSearchNotifier : public state::Notifier<SmartSearchState>,
                            public std::enable_shared_from_this<SmartSearchNotifier> {
 public:
  ~SmartSearchNotifier() override;
  SmartSearchState build(state::Ref& ref) override;

  // Ignored while a request runs.
  QCoro::Task<void> search(std::string query);
  // Drops the running request; `remaining` is kept.
  void cancel();
  // `cancel`, then the initial state.
  void clear();

 private:
  bool current(int64_t generation, const CancelToken& token) const {
    return mounted() && generation == generation_ && !token.isCancelled();
  }
  void supersede(const std::string& reason);

  int64_t generation_ = 0;
  std::optional<CancelToken> cancelToken_;
};

// Dropped with its last listener (the smart search page), so every visit
// starts from the initial state.
extern const state::NotifierProvider<SmartSearchNotifier> smartSearchProvider;

// The error code of a failed smart search request: the string under "error"
// of a JSON object body, else "smart_search_unavailable".
std::string smartSearchErrorCode(const std::exception_ptr& failure);

}  // namespace ombrix
