#pragma once

#include <functional>
#include <string>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

namespace ombrix {

// The offline mutation queue as a sync orchestrator's `enqueueMutation`:
// (method, path relative to the backend base, JSON body, dedupe key).
std::function<QCoro::Task<void>(std::string, std::string, nlohmann::json, std::string)>
offlineMutationQueueSink();

}  // namespace ombrix
