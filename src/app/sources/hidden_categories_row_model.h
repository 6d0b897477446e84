#pragma once

#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include "app/kit/content_model.h"
#include "app/sources/sources_page_model.h"
#include "runtime/state/container.h"

namespace ombrix {

// The hidden-categories row of the sources page: its subtitle is "Loading..."
// while the hidden ids or the categories load, "Failed to load categories"
// when either failed, else how many hidden ids belong to an existing
// category ("No categories hidden", "1 category hidden", "22 categories
// hidden"). Its tap opens the category picker (CategoryPickerSheet.qml).
//
// Thread affinity: the UI thread.
class HiddenCategoriesRowModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  // A page made by a test or a screenshot: its container is used in place
  // of the content's. Set before the model starts.
  Q_PROPERTY(ombrix::SourcesPageModel* page READ page WRITE setPage NOTIFY pageChanged)
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)

 public:
  explicit HiddenCategoriesRowModel(QObject* parent = nullptr) : ContentModel(parent) {}
  // Over `container` (outlives the model), started at once.
  explicit HiddenCategoriesRowModel(state::ProviderContainer& container, QObject* parent = nullptr);

  QString subtitle() const { return subtitle_; }

  void start();
  void componentComplete() override;
  SourcesPageModel* page() const { return page_; }
  void setPage(SourcesPageModel* page);

 signals:
  void pageChanged();
  void changed();

 private:
  void refresh();

  state::ProviderContainer* container_ = nullptr;
  std::vector<state::ProviderSubscription> subscriptions_;
  QPointer<SourcesPageModel> page_;
  QString subtitle_;
};

}  // namespace ombrix
