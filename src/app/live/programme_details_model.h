#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

class QLocale;

#include <QCoro/QCoroTask>

#include "core/player/catchup_launch.h"
#include "core/sources/source.h"
#include "models/channel.h"
#include "models/epg_program.h"
#include "runtime/state/container.h"

class QLocale;

namespace ombrix {

class RecordingAvailability;

// A guide time of day in `locale`'s short form, the hours counted as the
// 24-hour preference says (the live home's cards and the details' date
// line).
QString programmeTimeOfDay(const QLocale& locale, const DateTime& at, bool use24HourFormat);

// What the programme details need besides the programme.
struct ProgrammeDetailsServices {
  state::ProviderContainer* container = nullptr;
  // The platform's recorder (none when null) and its schedule dialog.
  const RecordingAvailability* recording = nullptr;
  std::function<QCoro::Task<void>(Channel, EpgProgram)> scheduleRecording;
  // Starts the replay navigation from `view` within the live category with
  // the chosen replay (none with several copies: the navigation asks which
  // one).
  std::function<QCoro::Task<void>(QObject* view, std::optional<std::string> liveCategoryId, Channel,
                                  EpgProgram, std::optional<EpgReplay>)>
      replay;
  bool tv = false;
};

// The details of a guide programme that is airing or over: the channel, the
// title, the date line ("Mar 7, 2026 · 20:05 – 21:00"), the description and
// its actions. Over by the opening time it looks up its replay (the
// channel's own, or which copies hold it with several copies); the actions
// follow the lookup: Retry after a failure, Replay once a replay exists,
// Record while not over and a recorder can record, and Close.
//
// Thread affinity: the UI thread.
class ProgrammeDetailsModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by showLiveProgramDetails")
  Q_PROPERTY(QString channelTitle READ channelTitle CONSTANT)
  Q_PROPERTY(QString programmeTitle READ programmeTitle CONSTANT)
  Q_PROPERTY(QString dateLine READ dateLine CONSTANT)
  Q_PROPERTY(QString description READ description CONSTANT)
  Q_PROPERTY(bool tv READ tv CONSTANT)
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(bool failed READ failed NOTIFY changed)
  Q_PROPERTY(bool replayAvailable READ replayAvailable NOTIFY changed)
  Q_PROPERTY(bool recordAvailable READ recordAvailable NOTIFY changed)
  Q_PROPERTY(QString recordLabel READ recordLabel CONSTANT)

 public:
  enum class Outcome { none, replay, record };
  Q_ENUM(Outcome)

  ProgrammeDetailsModel(ProgrammeDetailsServices services, Channel channel, DateTime now,
                        EpgProgram programme, QObject* parent = nullptr);
  ~ProgrammeDetailsModel() override;

  QString channelTitle() const;
  QString programmeTitle() const;
  QString dateLine() const { return dateLine_; }
  QString description() const;
  bool tv() const { return services_.tv; }
  bool loading() const { return loading_; }
  bool failed() const { return failed_; }
  bool replayAvailable() const;
  bool recordAvailable() const;
  // The recorder's own label: "Enregistrer" in French, "Record" otherwise.
  QString recordLabel() const;
  bool ended() const { return ended_; }
  bool severalVariants() const { return channel_.qualityVariantCount > 1; }

  // Looks the replay up again after a failure.
  Q_INVOKABLE void retry();
  // Closes with the replay (the current one; none with several copies).
  Q_INVOKABLE void chooseReplay();
  // Closes to open the recording schedule.
  Q_INVOKABLE void chooseRecord();
  // Closes without a result (Close, Escape, back, a tap outside).
  Q_INVOKABLE void dismiss();
  // A view that draws the model holds it from its creation to its
  // destruction: the model outlives its close while a view still slides
  // out over it.
  Q_INVOKABLE void hold();
  Q_INVOKABLE void release();
  bool held() const { return holds_ > 0; }

  Outcome outcome() const { return outcome_; }
  const std::optional<EpgReplay>& chosenReplay() const { return chosen_; }
  bool closed() const { return closed_; }
  const Channel& channel() const { return channel_; }
  const EpgProgram& programme() const { return programme_; }

 signals:
  void changed();
  void closeRequested();
  // The last view holding it went.
  void released();

 private:
  void watch();
  void finish(Outcome outcome);

  ProgrammeDetailsServices services_;
  Channel channel_;
  EpgProgram programme_;
  bool ended_ = false;
  QString dateLine_;
  bool loading_ = false;
  bool failed_ = false;
  std::optional<EpgReplay> replay_;
  bool hasCandidates_ = false;
  std::optional<EpgReplay> chosen_;
  Outcome outcome_ = Outcome::none;
  bool closed_ = false;
  int holds_ = 0;
  state::ProviderSubscription subscription_;
  // The profile's sources, which decide whether the channel can be recorded.
  std::vector<Source> sources_;
  state::ProviderSubscription sourcesSubscription_;
};

// Where the application shows programme details: the view listens to
// `detailsRequested`, opens the sheet (the 560 px dialog in TV mode) on the
// model and reports its close through it. The host made last serves
// `showLiveProgramDetails` while it lives.
//
// Thread affinity: the UI thread.
class ProgrammeDetailsHost : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the application content")

 public:
  explicit ProgrammeDetailsHost(ProgrammeDetailsServices services, QObject* parent = nullptr);
  ~ProgrammeDetailsHost() override;
  static ProgrammeDetailsHost* installed();
  const ProgrammeDetailsServices& services() const { return services_; }
  // Shows `model` (a child of this host) and completes once it closed.
  QCoro::Task<void> open(ProgrammeDetailsModel* model);

 signals:
  void detailsRequested(ombrix::ProgrammeDetailsModel* model);

 private:
  ProgrammeDetailsServices services_;
};

// Opens a guide programme of `channel` at the caller's time `now`: an
// upcoming one goes to the upcoming-programme actions; one airing or over
// shows its details, then follows the choice (Replay: the replay
// navigation within `liveCategoryId`; Record: the schedule dialog) while
// `view` lives. Completes when all of it is done.
QCoro::Task<void> showLiveProgramDetails(QObject* view, std::optional<std::string> liveCategoryId,
                                         Channel channel, DateTime now, EpgProgram programme);

}  // namespace ombrix
