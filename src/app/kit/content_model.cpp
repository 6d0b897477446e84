/*
 * Stores the properties QML sets and signals only real changes, so setting an equal value stays
 * silent.
 */
#include "app/kit/content_model.h"

namespace ombrix {

void ContentModel::setContent(AppContext* content) {
  if (content_ == content) return;
  content_ = content;
  emit contentChanged();
}

void SourceContentModel::setSourceId(const QString& id) {
  if (sourceId_ == id) return;
  sourceId_ = id;
  emit contentChanged();
}

}  // namespace ombrix
