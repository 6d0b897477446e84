#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QVariantList>

#include "app/kit/content_model.h"
#include "runtime/l10n/app_locale.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppLocalizations;

// The text shown for a language choice: `deviceLanguage` for none, else the
// native name of its tag ("Português (Brasil)" for pt-BR), else the tag.
QString languageLabel(const std::optional<AppLocale>& locale, const AppLocalizations& l10n);

// The application-language row and its chooser (QML:
// `AppLanguageSettingModel { content: … }`): the current choice's label and
// the eleven options (the device language, then the ten languages). While
// a chooser is open or its choice is being saved the row is `busy` and a
// second tap opens nothing. A choice equal to the current one writes
// nothing; a failed save keeps the language and shows the generic retry
// hint (`saveFailed`).
//
// Thread affinity: the UI thread. The container must outlive it.
class AppLanguageSettingModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
  // Each: {label, selected}.
  Q_PROPERTY(QVariantList options READ options NOTIFY changed)
  Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

 public:
  explicit AppLanguageSettingModel(QObject* parent = nullptr);
  explicit AppLanguageSettingModel(state::ProviderContainer& container, QObject* parent = nullptr);
  ~AppLanguageSettingModel() override;

  QString subtitle() const;
  QVariantList options() const;
  int selectedIndex() const;
  bool busy() const { return busy_; }

  // A tap on the row: true when the chooser may open (the row becomes busy).
  Q_INVOKABLE bool beginChoice();
  // The chooser closed without a choice.
  Q_INVOKABLE void dismiss();
  // The option at `index` was chosen; the row stays busy until it is saved.
  Q_INVOKABLE void choose(int index);

  // The option's locale (none for the device language).
  static std::optional<AppLocale> optionLocale(int index);
  static int optionCount();

 signals:
  void changed();
  void busyChanged();
  void saveFailed(const QString& message);

 protected:
  void componentComplete() override;

 private:
  void start(state::ProviderContainer& container);
  void setBusy(bool busy);

  state::ProviderContainer* container_ = nullptr;
  bool busy_ = false;
  state::ProviderSubscription subscription_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
