#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "data/local/db/query_stream.h"
#include "runtime/state/value_stream.h"

namespace ombrix {

// A repository's typed stream over a database query: every listener gets the
// mapped rows at once and again whenever the query's tables change. A failing
// query or mapping reaches the listener's error callback; the stream stays open.
// Values are delivered on the database's thread. Each subscription keeps the
// query alive, so a listener may drop the stream object once it listens.
template <typename T>
state::ValueStream<T> mapQueryStream(std::shared_ptr<db::QueryStream> query,
                                     std::function<T(const db::ResultSet&)> map) {
  return state::ValueStream<T>(
      [query = std::move(query), map = std::move(map)](state::StreamObserver<T> observer) {
        auto sink = std::make_shared<state::StreamObserver<T>>(std::move(observer));
        auto subscription = std::make_shared<db::StreamSubscription>(query->listen(
            [sink, map](const db::ResultSet& rows) {
              std::optional<T> value;
              try {
                value.emplace(map(rows));
              } catch (...) {
                if (sink->onError) sink->onError(std::current_exception());
                return;
              }
              if (sink->onValue) sink->onValue(*value);
            },
            [sink](std::exception_ptr error) {
              if (sink->onError) sink->onError(error);
            }));
        return state::StreamSubscription([subscription, query] { subscription->cancel(); });
      });
}

}  // namespace ombrix
