#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/recordings/recording_records.h"
#include "core/recordings/recording_strings.h"

namespace ombrix {

namespace recording_margin {
inline constexpr int kMinimum = -180;
inline constexpr int kMaximum = 180;
inline int clamp(int64_t minutes) {
  return static_cast<int>(std::clamp<int64_t>(minutes, kMinimum, kMaximum));
}
}  // namespace recording_margin

// One recording dialog while it is shown: its kind (which view draws it),
// title and TV flag. It closes once, with `true`/`false` or without a value
// (dismissed: Escape, a tap outside, the back key).
//
// Thread affinity: the UI thread.
class RecordingDialogModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the recording views")
  Q_PROPERTY(Kind kind READ kind CONSTANT)
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(bool tv READ tv CONSTANT)

 public:
  enum class Kind { confirm, conflict, editJob, editRule, settings, schedule };
  Q_ENUM(Kind)

  Kind kind() const { return kind_; }
  QString title() const { return title_; }
  bool tv() const { return tv_; }
  bool shown() const { return !closed_; }
  const std::optional<bool>& result() const { return result_; }

  // Whether a margin may take one step of `delta` minutes (−180..180).
  Q_INVOKABLE static bool canStep(int value, int delta);
  // Closes without a value.
  Q_INVOKABLE void dismiss() { finish(std::nullopt); }
  // Closes with `value`.
  Q_INVOKABLE void closeWith(bool value) { finish(value); }

 signals:
  void changed();
  // Once, when the dialog closes.
  void closed();

 protected:
  RecordingDialogModel(Kind kind, QString title, bool tv, QObject* parent);
  void finish(std::optional<bool> value);

 private:
  Kind kind_;
  QString title_;
  bool tv_;
  bool closed_ = false;
  std::optional<bool> result_;
};

// A confirmation: the message, optionally a detail block (a title in the
// title style and lines under it), the secondary and the confirm labels.
// `conflict` dialogs are the schedule dialog's "Recordings overlap".
class RecordingConfirmModel : public RecordingDialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the recording views")
  Q_PROPERTY(QString message READ message CONSTANT)
  Q_PROPERTY(QString detailTitle READ detailTitle CONSTANT)
  Q_PROPERTY(QString detailText READ detailText CONSTANT)
  Q_PROPERTY(QString secondaryLabel READ secondaryLabel CONSTANT)
  Q_PROPERTY(QString confirmLabel READ confirmLabel CONSTANT)

 public:
  struct Texts {
    QString title;
    QString message;
    QString confirmLabel;
    QString secondaryLabel;
    QString detailTitle;
    QString detailText;
  };
  RecordingConfirmModel(Kind kind, Texts texts, bool tv, QObject* parent = nullptr);

  QString message() const { return texts_.message; }
  QString detailTitle() const { return texts_.detailTitle; }
  QString detailText() const { return texts_.detailText; }
  QString secondaryLabel() const { return texts_.secondaryLabel; }
  QString confirmLabel() const { return texts_.confirmLabel; }

 private:
  Texts texts_;
};

// A dialog with a before and an after margin.
class RecordingMarginsModel : public RecordingDialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the recording views")
  Q_PROPERTY(int before READ before WRITE setBefore NOTIFY changed)
  Q_PROPERTY(int after READ after WRITE setAfter NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(QString error READ error NOTIFY changed)

 public:
  int before() const { return before_; }
  int after() const { return after_; }
  void setBefore(int minutes);
  void setAfter(int minutes);
  bool busy() const { return busy_; }
  QString error() const { return error_; }

 protected:
  RecordingMarginsModel(Kind kind, QString title, bool tv, int64_t before, int64_t after,
                        QObject* parent);
  void setBusy(bool busy);
  void setError(QString error);

 private:
  int before_;
  int after_;
  bool busy_ = false;
  QString error_;
};

// The margins of one planned job. Saving shows its failures here: the
// conflict hint when the new margins overlap another recording, else the
// failure text; the dialog stays open.
class RecordingJobEditModel : public RecordingMarginsModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the recordings screen")
  Q_PROPERTY(QString preview READ preview NOTIFY changed)

 public:
  using Update = std::function<QCoro::Task<void>(std::string id, int64_t before, int64_t after)>;
  // The range preview of guide times plus the margins.
  using Preview = std::function<QString(int64_t startMs, int64_t endMs)>;
  RecordingJobEditModel(RecordingJob job, RecordingStrings strings, bool tv, Update update,
                        Preview preview, QObject* parent = nullptr);

  QString preview() const;
  Q_INVOKABLE void save();

 private:
  QCoro::Task<void> saving();

  RecordingJob job_;
  RecordingStrings strings_;
  Update update_;
  Preview preview_;
};

// The margins and title variants of a rule. Save runs the screen's action
// (margins, then the trimmed variant when there is one) and closes when it
// succeeded; otherwise the dialog stays open with its values.
class RecordingRuleEditModel : public RecordingMarginsModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the recordings screen")
  Q_PROPERTY(QStringList aliases READ aliases CONSTANT)
  Q_PROPERTY(QStringList candidates READ candidates CONSTANT)
  Q_PROPERTY(QString variant READ variant WRITE setVariant NOTIFY changed)

 public:
  // Answers whether every step succeeded.
  using Save = std::function<QCoro::Task<bool>(std::string id, int64_t before, int64_t after,
                                               std::string alias)>;
  RecordingRuleEditModel(RecordingRule rule, bool tv, Save save, QObject* parent = nullptr);

  QStringList aliases() const;
  QStringList candidates() const;
  QString variant() const { return variant_; }
  void setVariant(const QString& text);
  // Puts the candidate's title into the text field.
  Q_INVOKABLE void pickCandidate(int index);
  Q_INVOKABLE void save();

 private:
  QCoro::Task<void> saving();

  RecordingRule rule_;
  Save save_;
  QString variant_;
};

// The recording settings: mobile data and the default margins, taken once
// at opening. "Finish setup" shows while the recorder's setup is incomplete.
class RecordingSettingsModel : public RecordingMarginsModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the recordings screen")
  Q_PROPERTY(bool allowMobile READ allowMobile WRITE setAllowMobile NOTIFY changed)
  Q_PROPERTY(bool setupComplete READ setupComplete NOTIFY changed)

 public:
  using Save = std::function<QCoro::Task<bool>(bool allowMobile, int64_t defaultAfter,
                                               int64_t defaultBefore)>;
  using FinishSetup = std::function<QCoro::Task<bool>()>;
  RecordingSettingsModel(QString title, bool allowMobile, int64_t before, int64_t after,
                         bool setupComplete, bool tv, Save save, FinishSetup finishSetup,
                         QObject* parent = nullptr);

  bool allowMobile() const { return allowMobile_; }
  void setAllowMobile(bool allow);
  bool setupComplete() const { return setupComplete_; }
  // The recording state changed.
  void setSetupComplete(bool complete);
  Q_INVOKABLE void finishSetup();
  Q_INVOKABLE void save();

 private:
  QCoro::Task<void> saving();

  bool allowMobile_;
  bool setupComplete_;
  Save save_;
  FinishSetup finishSetup_;
};

// Where recording dialogs are shown: the view listens to `dialogRequested`
// and opens the dialog its kind names; the dialog reports its close through
// the model.
//
// Thread affinity: the UI thread.
class RecordingDialogHost : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Owned by the recording views")

 public:
  explicit RecordingDialogHost(QObject* parent = nullptr) : QObject(parent) {}
  // The dialog shown last, while it is shown (tests drive it).
  RecordingDialogModel* current() const;

 signals:
  void dialogRequested(ombrix::RecordingDialogModel* dialog);

 private:
  friend QCoro::Task<std::optional<bool>> showRecordingDialog(RecordingDialogHost*,
                                                              RecordingDialogModel*);
  std::vector<RecordingDialogModel*> open_;
};

// Shows `dialog` (given to the host, deleted after its close) and answers
// the value it closed with; none when it was dismissed.
QCoro::Task<std::optional<bool>> showRecordingDialog(RecordingDialogHost* host,
                                                     RecordingDialogModel* dialog);

}  // namespace ombrix
