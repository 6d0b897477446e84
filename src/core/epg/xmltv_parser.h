#pragma once

#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include <QCoro/QCoroTask>

#include "base/time/date_time.h"
#include "core/epg/epg_container.h"
#include "core/epg/xmltv_channel_matcher.h"
#include "data/local/tables/local_epg_programs.h"

namespace ombrix {

namespace detail {
struct XmltvWorkerState;
}

// Where the worker acknowledges a batch; the worker reads no further until
// it does.
class XmltvAckPort {
 public:
  explicit XmltvAckPort(std::shared_ptr<detail::XmltvWorkerState> state)
      : state_(std::move(state)) {}
  void send();

 private:
  std::shared_ptr<detail::XmltvWorkerState> state_;
};

// One message of the parse worker.
struct XmltvStreamBatch {
  std::vector<LocalEpgProgramsRowPatch> programmes;  // at most 1000
  int64_t channelCount = 0;                          // running totals
  int64_t programmeCount = 0;
  bool isLast = false;
  std::exception_ptr error;               // only on the last batch
  std::shared_ptr<XmltvAckPort> ackPort;  // none on the last batch
  bool acknowledged = false;

  // Lets the worker go on; only the first call counts.
  void acknowledge();
};

// The guide a parse reads: bytes in memory (moved to the worker, not copied)
// or a file; either may be packed (gzip, xz, zip), and is unpacked as it is
// read, up to `maxBytes` of XML.
struct XmltvInput {
  std::variant<std::string, std::filesystem::path> source;
  uint64_t maxBytes = kMaxUnpackedEpgBytes;
};

// The consumer's end of one parse. `next` answers the worker's batches in
// order and none once the last one was delivered. Destroying it (or
// `cancel`) ends the worker.
//
// Thread affinity: the thread that started the parse (it needs a Qt event
// loop); the worker is a thread of its own.
class XmltvBatchStream {
 public:
  ~XmltvBatchStream();
  XmltvBatchStream(const XmltvBatchStream&) = delete;
  XmltvBatchStream& operator=(const XmltvBatchStream&) = delete;

  QCoro::Task<std::optional<XmltvStreamBatch>> next();
  void cancel();

 private:
  friend class XmltvParser;
  XmltvBatchStream();
  std::shared_ptr<detail::XmltvWorkerState> state_;
  bool finished_ = false;
};

class XmltvParser {
 public:
  static constexpr size_t kBatchSize = 1000;

  // Starts a worker named "xmltv-stream-<sourceId>" that reads `input` and
  // sends its rows in batches of `kBatchSize`, waiting for each batch's
  // acknowledgement. The last batch carries the error that ended the parse
  // (with the rows read since the previous batch). A worker that cannot start
  // gives one last batch carrying that failure.
  static std::unique_ptr<XmltvBatchStream> parseStreaming(
      XmltvInput input, std::string sourceId, DateTime windowStart, DateTime windowEnd,
      std::optional<std::unordered_set<std::string>> allowedTvgIds,
      std::optional<XmltvLocalNames> namesByTvgId, size_t batchSize = kBatchSize);
};

}  // namespace ombrix
