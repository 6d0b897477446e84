#pragma once

// The reactive state container: named cells (providers), their container,
// notifiers, families, streams and the QML bridge.
//
// Cells are declared once, as named values in src/providers/<feature>.h:
//
//   inline const auto sourcesProvider = FutureProvider<std::vector<Source>>(
//       [](Ref& ref) -> QCoro::Task<std::vector<Source>> {
//         auto client = ref.watch(backendClientProvider);
//         co_return co_await client->fetchSources();
//       });
//   inline const auto seriesProvider = FutureProvider<Series>::family<std::string>(
//       [](Ref& ref, std::string id) -> QCoro::Task<Series> { ... },
//       autoDispose().cachedFor(cacheForSession));
//
// and used through a ProviderContainer (`read`, `listen`, `invalidate`,
// `refresh`, `dispose`) or, inside other cells, through their Ref (`watch`,
// `read`, `listen`, `onDispose`, `keepAlive`, `invalidateSelf`).
// `p.select(fn)` narrows what a watcher reacts to; `p.notifier()` gives a
// notifier object; `p.future()` gives the next settled result of an async
// cell as a task.
//
// Updates are lazy and synchronous: a change marks dependents; a cell
// recomputes when read, or right after the changing operation when it has
// listeners (in order of depth, once per change); equal values notify no one.
// Everything runs on the container's thread.
#include "runtime/state/async_value.h"
#include "runtime/state/container.h"
#include "runtime/state/family.h"
#include "runtime/state/listenable.h"
#include "runtime/state/notifier.h"
#include "runtime/state/provider.h"
#include "runtime/state/provider_binding.h"
#include "runtime/state/ref.h"
#include "runtime/state/stream_provider.h"
#include "runtime/state/value_stream.h"
