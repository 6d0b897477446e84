#pragma once

#include <any>
#include <functional>
#include <optional>
#include <string>

#include <QString>

#include "app/catalogue/catalogue_services.h"
#include "runtime/state/async_value.h"

class QObject;

namespace ombrix {

class AppContext;
class AppLocalizations;
class Clipboard;

// What the list screens do outside themselves: the cells, the routes they
// open and leave, the live channels they play, the clipboard and the
// messages they show. A test sets what it watches; `completeListScreenServices`
// fills the rest from the application.
struct ListScreenServices {
  CatalogueServices catalogue;  // cells, live TV, detail routes, language, TV mode
  // Puts `route` on top with `payload` (a text title, or nothing).
  std::function<void(const std::string& route, std::any payload)> push;
  // Replaces the stack with `route`.
  std::function<void(const std::string& route, std::any payload)> go;
  // Takes the top page off; false when it is the only one.
  std::function<bool()> pop;
  Clipboard* clipboard = nullptr;
  // A snack bar or toast with `text`.
  std::function<void(const QString& text)> showMessage;

  state::ProviderContainer* container() const { return catalogue.container; }
  bool tv() const { return catalogue.tv; }
  void message(const QString& text) const {
    if (showMessage) showMessage(text);
  }
};

// The message catalogue the list screens read their texts from.
const AppLocalizations& listsText();

void completeListScreenServices(ListScreenServices& services, AppContext& content, QObject* view);

// How a screen shows a cell's state: its earlier value or failure stays
// shown while the cell refreshes after an invalidation, but a reload for a
// changed dependency shows the loading view.
enum class CellView { loading, failed, value };
template <typename T>
CellView cellView(const state::AsyncValue<T>& v) {
  const bool settled = !v.isLoading() || v.isRefreshing();
  if (settled && v.hasError()) return CellView::failed;
  if (settled && v.hasValue()) return CellView::value;
  return CellView::loading;
}

}  // namespace ombrix
