#pragma once

#include <memory>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "app/kit/content_model.h"
#include "app/lists/custom_lists_screen_model.h"
#include "app/lists/list_screen_services.h"

namespace ombrix {

// "/l/:token" (SharedListPreviewScreen.qml): a shared list's name,
// description and size, for anyone. Following needs a current profile:
// without one it goes to "/login" and sends nothing; a success shows
// "Subscribed to …" and replaces the stack with the followed list.
//
// Thread affinity: the UI thread.
class SharedListPreviewModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString token READ token WRITE setToken NOTIFY contentChanged)
  Q_PROPERTY(ombrix::lists_view::Kind kind READ kind NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString description READ description NOTIFY changed)
  Q_PROPERTY(QString countText READ countText NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)

 public:
  using Kind = lists_view::Kind;

  explicit SharedListPreviewModel(QObject* parent = nullptr);
  SharedListPreviewModel(ListScreenServices services, std::string token, QObject* parent = nullptr);
  ~SharedListPreviewModel() override;
  void componentComplete() override;
  void start();

  QString token() const { return QString::fromStdString(token_); }
  void setToken(const QString& token);
  Kind kind() const { return kind_; }
  QString name() const { return QString::fromStdString(preview_.name); }
  QString description() const { return QString::fromStdString(preview_.description); }
  QString countText() const;
  bool busy() const { return busy_; }

  Q_INVOKABLE void retry();
  Q_INVOKABLE void subscribe();

 signals:
  void changed();

 private:
  void show();

  ListScreenServices services_;
  std::string token_;
  Kind kind_ = Kind::loading;
  SharedListPreview preview_;
  bool busy_ = false;
  state::ProviderSubscription subscription_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
