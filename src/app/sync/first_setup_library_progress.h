#pragma once

#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>

namespace ombrix {

// What the first import's progress page draws for a progress value.
struct LibraryProgressPresentation {
  bool determinate = false;  // a value is given: else the bar runs indeterminate
  double value = 0;          // the value limited to 0..1
  QString percentText;       // the limited value in the locale's percent pattern; empty without one
  bool showsFooter = false;  // a detail or a percentage: the row under the bar shows
};

// A progress of 1.4 reads as a full bar and 100 %; none, as a running bar
// without a percentage (a non-finite value counts as none).
LibraryProgressPresentation libraryProgressPresentation(std::optional<double> progress,
                                                        const QString& detail,
                                                        const std::string& localeName);

// The progress page's figures for QML (`FirstSetupLibraryProgress`):
// `progress` is a number or undefined; the rest follows it, the detail and
// the catalogue's locale.
class FirstSetupLibraryProgressModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QVariant progress READ progress WRITE setProgress NOTIFY changed)
  Q_PROPERTY(QString detail READ detail WRITE setDetail NOTIFY changed)
  Q_PROPERTY(bool determinate READ determinate NOTIFY changed)
  Q_PROPERTY(qreal value READ value NOTIFY changed)
  Q_PROPERTY(QString percentText READ percentText NOTIFY changed)
  Q_PROPERTY(bool showsFooter READ showsFooter NOTIFY changed)

 public:
  explicit FirstSetupLibraryProgressModel(QObject* parent = nullptr);

  QVariant progress() const { return progress_; }
  void setProgress(const QVariant& progress);
  QString detail() const { return detail_; }
  void setDetail(const QString& detail);
  bool determinate() const { return view_.determinate; }
  qreal value() const { return view_.value; }
  QString percentText() const { return view_.percentText; }
  bool showsFooter() const { return view_.showsFooter; }

 signals:
  void changed();

 private:
  void update();

  QVariant progress_;
  QString detail_;
  LibraryProgressPresentation view_;
};

}  // namespace ombrix
