/*
 * Keeps reload callbacks in the order they were registered and awaits them one at a time when a
 * catalogue is published. Publishing raises the generation before the first callback runs, so a
 * reader that compares the number around its load notices the change. Failures end as lines in the
 * shared debug sink, which is the print function if one is set and the sync log category
 * otherwise.
 */
#include "core/sync/catalogue_publication_registry.h"

#include <QDebug>

#include <algorithm>
#include <string>

#include "base/async/async.h"
#include "base/logging/log_categories.h"

namespace ombrix {

void CataloguePublicationRegistry::debug(const std::string& line) const {
  if (print_) {
    print_(line);
  } else {
    qCDebug(lcSync).noquote() << QString::fromStdString(line);
  }
}

void CataloguePublicationRegistry::registerCallback(const void* key, Reload callback) {
  for (auto& [k, c] : callbacks_) {
    if (k == key) {
      c = std::move(callback);
      return;
    }
  }
  callbacks_.emplace_back(key, std::move(callback));
}

void CataloguePublicationRegistry::unregister(const void* key) {
  std::erase_if(callbacks_, [key](const auto& entry) { return entry.first == key; });
}

QCoro::Task<void> CataloguePublicationRegistry::publish() {
  ++generation_;
  // The loop runs over copies because a callback may register or unregister while it is awaited,
  // which would invalidate iterators into the list.
  std::vector<Reload> current;
  for (const auto& [_, callback] : callbacks_) current.push_back(callback);
  for (auto& callback : current) {
    try {
      auto task = callback();
      co_await std::move(task);
    } catch (const std::exception& e) {
      debug(std::string("[catalogue-publication] deferred: ") + e.what());
    } catch (...) {
      debug("[catalogue-publication] deferred: unknown error");
    }
  }
}

void CataloguePublicationRegistry::checkAfterLoading(Reload check) {
  auto run = [](Reload fn, CataloguePublicationRegistry* self) -> QCoro::Task<void> {
    try {
      auto task = fn();
      co_await std::move(task);
    } catch (const std::exception& e) {
      self->debug(std::string("[catalogue-publication] deferred: ") + e.what());
    }
  };
  detach(run(std::move(check), this), "catalogue-publication");
}

}  // namespace ombrix
