#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include "models/catchup_program.h"
#include "models/channel.h"
#include "runtime/state/container.h"

namespace ombrix {

class MessageCatalogue;

// One day of a channel's past programmes: its label ("Tuesday 10/03") and
// its programmes in list order.
struct CatchupProgrammeDay {
  QString label;
  std::vector<CatchupProgram> programs;
};

// Groups programmes by the local day of their start (the ICU pattern
// "EEEE dd/MM" in the catalogue's language, first letter upper-cased), days
// in order of first appearance.
std::vector<CatchupProgrammeDay> groupCatchupProgramsByDay(
    const std::vector<CatchupProgram>& programs, const MessageCatalogue& catalogue);

// The speed from which a horizontal drag released on the list counts as a
// fling, in logical pixels per second.
inline constexpr double kCatchupFlingSpeed = 300;

// What the programme sheet needs besides the channel.
struct CatchupProgramsSheetServices {
  state::ProviderContainer* container = nullptr;
  // Plays a programme with the next one chained, from the view that opened
  // the sheet; called only while that view lives.
  std::function<QCoro::Task<void>(QObject* view, CatchupProgram, std::optional<CatchupProgram>)>
      play;
  bool tv = false;
  // Whether the player is in front of the pages (no sheet opens over it);
  // empty: never.
  std::function<bool()> playerInFront;
};

// The sheet of one channel's past programmes, one day at a time: a header
// (title, logo, archive days), then loading, error (Retry), empty, or the day
// chips and the shown day's rows. Rows are maps {title, description, start,
// end, accessibleLabel}; row i's next programme is row i - 1 of its day.
//
// Thread affinity: the UI thread.
class CatchupProgramsSheetModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by showCatchupProgramsSheet")
  Q_PROPERTY(QString channelTitle READ channelTitle CONSTANT)
  Q_PROPERTY(QString logoUrl READ logoUrl CONSTANT)
  Q_PROPERTY(QString daysLine READ daysLine CONSTANT)
  Q_PROPERTY(bool tv READ tv CONSTANT)
  Q_PROPERTY(Status status READ status NOTIFY changed)
  Q_PROPERTY(QStringList dayLabels READ dayLabels NOTIFY changed)
  Q_PROPERTY(int selectedDay READ selectedDay NOTIFY changed)
  Q_PROPERTY(int shownDay READ shownDay NOTIFY changed)
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

 public:
  enum class Status { loading, failed, empty, ready };
  Q_ENUM(Status)

  CatchupProgramsSheetModel(CatchupProgramsSheetServices services, Channel channel,
                            QObject* launchingView, QObject* parent = nullptr);
  ~CatchupProgramsSheetModel() override;

  QString channelTitle() const;
  QString logoUrl() const;
  QString daysLine() const;
  bool tv() const { return services_.tv; }
  Status status() const { return status_; }
  QStringList dayLabels() const;
  int selectedDay() const { return selectedDay_; }
  // The selected day, or the first when the selection is out of range.
  int shownDay() const;
  QVariantList rows() const;

  Q_INVOKABLE void selectDay(int index);
  // The previous (older: forward) day; false when there is none.
  Q_INVOKABLE bool switchDay(bool forward);
  // A horizontal release at `velocity` px/s: a fling to the left shows the
  // next (older) day, to the right the previous one.
  Q_INVOKABLE void fling(double velocity);
  // A key-down on the list in TV mode: the previous or next key of the text
  // direction switches the day; true when the key is taken (those two keys
  // always, also at either end). Outside TV mode nothing is taken.
  Q_INVOKABLE bool dayKey(int qtKey, bool rightToLeft);
  Q_INVOKABLE void retry();
  // Closes the sheet, then plays row `index` of the shown day with its next
  // programme while the launching view lives.
  Q_INVOKABLE void openProgram(int index);
  Q_INVOKABLE void dismiss();

  bool closed() const { return closed_; }
  const Channel& channel() const { return channel_; }

 signals:
  void changed();
  void closeRequested();

 private:
  void finish();

  CatchupProgramsSheetServices services_;
  Channel channel_;
  QPointer<QObject> launchingView_;
  Status status_ = Status::loading;
  std::vector<CatchupProgram> programs_;
  std::vector<CatchupProgrammeDay> days_;
  int selectedDay_ = 0;
  bool closed_ = false;
  state::ProviderSubscription subscription_;
};

// Where the application shows programme sheets (`sheetRequested`, the view
// opens CatchupProgramsSheet on the model). The host made last serves
// `showCatchupProgramsSheet` while it lives.
//
// Thread affinity: the UI thread.
class CatchupProgramsSheetHost : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the application content")

 public:
  explicit CatchupProgramsSheetHost(CatchupProgramsSheetServices services,
                                    QObject* parent = nullptr);
  ~CatchupProgramsSheetHost() override;
  static CatchupProgramsSheetHost* installed();
  const CatchupProgramsSheetServices& services() const { return services_; }
  // One sheet at a time, and none over the player: false when a sheet is
  // open, a programme played from a sheet is still starting or playing, or
  // the player is in front; else `model` becomes the open one.
  bool admit(CatchupProgramsSheetModel* model);
  // A programme played from a sheet, from its choice until its playback
  // ended (the launch's task completed).
  void launchStarted() { ++launches_; }
  void launchEnded() { --launches_; }

 signals:
  void sheetRequested(ombrix::CatchupProgramsSheetModel* model);

 private:
  CatchupProgramsSheetServices services_;
  QPointer<CatchupProgramsSheetModel> open_;
  int launches_ = 0;
};

}  // namespace ombrix
