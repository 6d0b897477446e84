#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>

namespace ombrix {

class AppContext;

// The base of a view model that QML creates with the application's content
// (`content: App.content`) and that starts in `componentComplete`, once QML
// has set every property; a model a test makes is handed its services and
// started by the test instead. A subclass states only what is its own.
//
// Thread affinity: the UI thread.
class ContentModel : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  Q_MOC_INCLUDE("app/kit/app_context.h")
  QML_ANONYMOUS
  Q_PROPERTY(ombrix::AppContext* content READ content WRITE setContent NOTIFY contentChanged)

 public:
  AppContext* content() const { return content_; }
  void setContent(AppContext* content);

 signals:
  void contentChanged();

 protected:
  explicit ContentModel(QObject* parent = nullptr) : QObject(parent) {}
  void classBegin() override {}

 private:
  AppContext* content_ = nullptr;
};

// A view model of one source's screen ("/settings/sources/:sourceId/…"): the
// content and the source's id, both set by QML before the model starts.
class SourceContentModel : public ContentModel {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(QString sourceId READ sourceId WRITE setSourceId NOTIFY contentChanged)

 public:
  QString sourceId() const { return sourceId_; }
  void setSourceId(const QString& id);

 protected:
  explicit SourceContentModel(QObject* parent = nullptr) : ContentModel(parent) {}
  SourceContentModel(QString sourceId, QObject* parent)
      : ContentModel(parent), sourceId_(std::move(sourceId)) {}

 private:
  QString sourceId_;
};

}  // namespace ombrix
