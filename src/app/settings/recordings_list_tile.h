#pragma once

#include <functional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QString>

#include "app/kit/content_model.h"

namespace ombrix {

struct RecordingsListTileServices {
  std::function<void(const std::string&)> push;
};

// The data page's recordings row: the way to "/settings/recordings" (the
// recorded videos and the scheduled recordings of the device), which has no
// settings category of its own. Its title is the recording views' own, in
// their two languages, and follows the interface language.
//
// Thread affinity: the UI thread.
class RecordingsListTileModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString title READ title NOTIFY changed)

 public:
  explicit RecordingsListTileModel(QObject* parent = nullptr);
  RecordingsListTileModel(RecordingsListTileServices services, QObject* parent = nullptr);

  QString title() const;
  Q_INVOKABLE void open();

  void componentComplete() override;

 signals:
  void changed();

 private:
  RecordingsListTileServices services_;
};

}  // namespace ombrix
