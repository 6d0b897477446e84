#pragma once

// The reactive state container: named cells (providers), their container,
// notifiers, families, streams and the QML bridge.
#include "core/state/async_value.h"
#include "core/state/container.h"
#include "core/state/family.h"
#include "core/state/listenable.h"
#include "core/state/notifier.h"
#include "core/state/provider.h"
#include "core/state/ref.h"
#include "core/state/stream_provider.h"
#include "core/state/value_stream.h"
#include "core/state/provider_binding.h"
