#pragma once

#include <string>

#include <QQuickItem>

#include "app/home/home_section_model.h"
#include "app/home/home_tab_model.h"

namespace ombrix::test {

// The model of the Home tab's view `view` (null without a view).
inline HomeTabModel* homeTabOf(QQuickItem* view) {
  return view ? view->property("model").value<HomeTabModel*>() : nullptr;
}

// The Home tab's section `section` shows its row with cards in it.
inline bool homeRowShows(HomeTabModel* tab, const std::string& section) {
  HomeSectionModel* model = tab ? tab->sectionModel(section) : nullptr;
  return model && model->view() == HomeSectionModel::View::row && model->row() &&
         model->row()->cards()->count() > 0;
}

}  // namespace ombrix::test
