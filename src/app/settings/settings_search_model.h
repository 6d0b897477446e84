#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "app/kit/content_model.h"
#include "app/settings/settings_catalogue.h"
#include "runtime/state/container.h"

namespace ombrix {

struct SettingsSearchServices {
  // Reads the sources, downloads, updater and e-mail preference cells.
  state::ProviderContainer* container = nullptr;
  std::function<void(const std::string&)> push;
};

// The availability of the conditional settings from the cells.
SettingsAvailability settingsAvailability(state::ProviderContainer& container, bool compactLayout);

// The settings search page ("/settings/search"): the catalogue in the
// current language, filtered and ranked by `query`. It is built again on
// each query change, each change of `compactLayout` and of the cells the
// availability reads, and on a change of language. `open` pushes a hit's
// route on top of the search, so that going back returns to it.
//
// Thread affinity: the UI thread. Must not outlive its container.
class SettingsSearchModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
  // The window is narrower than 840 (set by the page).
  Q_PROPERTY(bool compactLayout READ compactLayout WRITE setCompactLayout NOTIFY changed)
  // {id, title, subtitle, route} maps, best first, so a var list.
  Q_PROPERTY(QVariantList hits READ hits NOTIFY changed)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)

 public:
  explicit SettingsSearchModel(QObject* parent = nullptr);
  SettingsSearchModel(SettingsSearchServices services, QObject* parent = nullptr);
  ~SettingsSearchModel() override;

  QString query() const { return query_; }
  void setQuery(const QString& query);
  bool compactLayout() const { return compactLayout_; }
  void setCompactLayout(bool compact);
  QVariantList hits() const { return hits_; }
  bool empty() const { return hits_.isEmpty(); }
  const std::vector<SettingsEntry>& entries() const { return entries_; }
  const SettingsAvailability& availability() const { return availability_; }

  // Empties the query.
  Q_INVOKABLE void clear() { setQuery(QString()); }
  // Opens the hit at `index`.
  Q_INVOKABLE void open(int index);

  void componentComplete() override;
  void start();

 signals:
  void queryChanged();
  void changed();

 private:
  void rebuild();

  SettingsSearchServices services_;
  QString query_;
  bool compactLayout_ = false;
  SettingsAvailability availability_;
  std::vector<SettingsEntry> entries_;
  QVariantList hits_;
  std::vector<state::ProviderSubscription> subscriptions_;
};

}  // namespace ombrix
