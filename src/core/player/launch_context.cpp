#include "core/player/launch_context.h"

#include <algorithm>
#include <coroutine>
#include <memory>

#include <QTimer>

#include "runtime/router/router.h"

namespace ombrix {

namespace {

bool onStack(const Router& router, const std::string& pageKey) {
  const auto& stack = router.stack();
  return std::any_of(stack.begin(), stack.end(),
                     [&](const RouterState& s) { return s.pageKey == pageKey; });
}

// Resumes the waiting launch once the page has left the stack. The listener
// is removed and the launch resumed from the event loop, never from inside
// the router's notification.
struct PageClosed {
  Router& router;
  std::string pageKey;

  bool await_ready() const { return !onStack(router, pageKey); }
  void await_suspend(std::coroutine_handle<> handle) {
    auto id = std::make_shared<int>(0);
    *id = router.addListener([this, id, handle](StackChangeKind) {
      if (*id == 0 || onStack(router, pageKey)) return;
      const int listener = std::exchange(*id, 0);
      QTimer::singleShot(0, [router = &router, listener, handle] {
        router->removeListener(listener);
        handle.resume();
      });
    });
  }
  void await_resume() const {}
};

}  // namespace

QCoro::Task<void> pushPlayerRoute(Router& router, PlaybackRequest request) {
  router.push("/player", request.toExtra());
  const RouterState& top = router.state();
  if (top.name != "player") co_return;
  PageClosed closed{router, top.pageKey};
  co_await closed;
}

}  // namespace ombrix
