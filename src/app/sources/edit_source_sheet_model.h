#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include "base/async/clock.h"
#include "core/sources/source.h"
#include "runtime/state/container.h"

namespace ombrix {

// How an edit closed: `connection` when the format, the playlist address or
// one of the Xtream values changed; `metadata` when only the name or the
// guide address did (or nothing).
enum class SourceEditKind { connection, metadata };

struct EditSourceSheetServices {
  state::ProviderContainer* container = nullptr;  // outlives the sheet
  std::function<void(const QString&)> showSnackBar;
};

// The edit-source sheet of one source: its name, its connection (Xtream
// server, user and password, or the playlist address) and its guide
// address; saving sends the record through the source actions and closes
// with what kind of edit it was. A read-only source edits its guide only.
//
// Thread affinity: the UI thread.
class EditSourceSheetModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Opened by the sources page")
  Q_PROPERTY(bool readOnly READ readOnly CONSTANT)
  Q_PROPERTY(bool focusEpg READ focusEpg CONSTANT)
  Q_PROPERTY(bool xtreamMode READ xtreamMode WRITE setXtreamMode NOTIFY changed)
  Q_PROPERTY(QString name MEMBER name_ NOTIFY changed)
  Q_PROPERTY(QString url MEMBER url_ NOTIFY changed)
  Q_PROPERTY(QString host MEMBER host_ NOTIFY changed)
  Q_PROPERTY(QString username MEMBER username_ NOTIFY changed)
  Q_PROPERTY(QString password MEMBER password_ NOTIFY changed)
  Q_PROPERTY(QString epgUrl MEMBER epgUrl_ NOTIFY changed)
  Q_PROPERTY(bool saving READ saving NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  // The local counts ("12 movies, 3 series, 40 live"), empty without any.
  Q_PROPERTY(QString countsText READ countsText NOTIFY changed)
  Q_PROPERTY(bool open READ isOpen NOTIFY closed)

 public:
  EditSourceSheetModel(EditSourceSheetServices services, Source source, bool focusEpg,
                       QObject* parent = nullptr);
  ~EditSourceSheetModel() override;

  bool readOnly() const { return source_.isReadOnly; }
  bool focusEpg() const { return focusEpg_; }
  bool xtreamMode() const { return xtreamMode_; }
  void setXtreamMode(bool xtream);
  void setName(const QString& v) { name_ = v; }
  void setUrl(const QString& v) { url_ = v; }
  void setHost(const QString& v) { host_ = v; }
  void setUsername(const QString& v) { username_ = v; }
  void setPassword(const QString& v) { password_ = v; }
  void setEpgUrl(const QString& v) { epgUrl_ = v; }
  QString name() const { return name_; }
  QString host() const { return host_; }
  QString username() const { return username_; }
  QString password() const { return password_; }
  bool saving() const { return saving_; }
  QString errorText() const { return errorText_; }
  QString countsText() const { return countsText_; }
  bool isOpen() const;
  const Source& source() const { return source_; }

  // Validates, saves and closes (the save button and the fields' submit key).
  Q_INVOKABLE void submit();
  QCoro::Task<void> submitNow();
  // Closes without saving (Escape, a tap outside).
  Q_INVOKABLE void dismiss();

  // Completes once the sheet has closed: with the kind of edit, or none
  // when it was dismissed (or went away).
  QCoro::Task<std::optional<SourceEditKind>> closing();

  // The Xtream playlist address of the trimmed host, user and password.
  QString xtreamPlaylistUrl() const;

 signals:
  void changed();
  void closed();

 private:
  void finish(std::optional<SourceEditKind> kind);
  struct Outcome;
  EditSourceSheetServices services_;
  Source source_;
  bool focusEpg_ = false;
  bool xtreamMode_ = false;
  QString name_, url_, host_, username_, password_, epgUrl_;
  bool saving_ = false;
  QString errorText_;
  QString countsText_;
  std::shared_ptr<Outcome> outcome_;
  state::ProviderSubscription statsSubscription_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Opens the editor of `source`: nothing for a received share; an own Xtream
// source first gets its stored credentials (a 500 answer with the code
// "missing_xtream_credentials" opens with empty Xtream fields; any other
// failure throws). `present` shows the sheet (it is owned by `owner`);
// completes with how it closed.
QCoro::Task<std::optional<SourceEditKind>> openSourceEditor(
    EditSourceSheetServices services, Source source, bool focusEpg,
    std::function<void(EditSourceSheetModel*)> present, QObject* owner);

}  // namespace ombrix
