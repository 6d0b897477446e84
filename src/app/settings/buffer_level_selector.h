#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>

namespace ombrix {

// Where the row reads and writes the buffer level of its kind.
struct BufferLevelStore {
  std::function<QCoro::Task<std::optional<std::string>>(bool live)> load;
  std::function<QCoro::Task<void>(bool live, std::string key)> save;

  // "live_buffer_level" and "buffer_level" through TokenStorage.
  static BufferLevelStore standard();
};

// The settings row of the buffer level for films and series (`live` false)
// or live television: the stored key, its short text and description, and
// the dropdown's labels. Nothing is shown until the stored key has been read.
// A choice shows at once and is stored; it applies from the next stream.
//
// Thread affinity: the UI thread.
class BufferLevelSelector : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(bool live READ live WRITE setLive NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
  Q_PROPERTY(QString currentKey READ currentKey NOTIFY changed)
  Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
  Q_PROPERTY(QString shortText READ shortText NOTIFY changed)
  Q_PROPERTY(QString description READ description NOTIFY changed)
  Q_PROPERTY(QStringList menuLabels READ menuLabels NOTIFY changed)

 public:
  explicit BufferLevelSelector(QObject* parent = nullptr);
  BufferLevelSelector(bool live, BufferLevelStore store, QObject* parent = nullptr);
  ~BufferLevelSelector() override;

  // The keys a row offers, in menu order ("none" for live only).
  static std::vector<std::string> keysFor(bool live);

  bool live() const { return live_; }
  void setLive(bool live);
  QString title() const;
  bool loaded() const { return loaded_; }
  QString currentKey() const { return QString::fromStdString(key_); }
  int currentIndex() const;
  QString shortText() const;
  QString description() const;
  QStringList menuLabels() const;
  const std::vector<std::string>& keys() const { return keys_; }

  // Starts reading the stored key (once).
  Q_INVOKABLE void load();
  Q_INVOKABLE void choose(int index);

  void classBegin() override {}
  void componentComplete() override { load(); }

 signals:
  void changed();

 private:
  QCoro::Task<void> readStored();

  bool live_ = false;
  BufferLevelStore store_;
  std::vector<std::string> keys_;
  std::string key_ = "auto";
  bool loaded_ = false;
  bool loading_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
