#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>

#include "core/details/detail_versions.h"

namespace ombrix {

// What choosing an option of the versions selector does.
struct VersionSelectorActions {
  std::function<void()> chooseOwnRow;
  std::function<void(const QualityVariant&)> chooseVersion;
  std::function<void(const std::string& sourceId)> chooseAllVersions;
  std::function<void(const std::string& addonId)> chooseAddon;
};

// The options of the title page's versions selector (roles "text" and
// "value"), the option shown, whether the selector takes space and the width
// of its open menu. The view draws the control.
//
// Thread affinity: the UI thread.
class VersionSelectorModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The title page makes its versions selector")
  Q_PROPERTY(int shownIndex READ shownIndex NOTIFY selectionChanged)
  Q_PROPERTY(QString shownText READ shownText NOTIFY selectionChanged)
  Q_PROPERTY(bool takesSpace READ takesSpace NOTIFY optionsChanged)
  Q_PROPERTY(int menuWidth READ menuWidth NOTIFY optionsChanged)

 public:
  enum Role { TextRole = Qt::UserRole + 1, ValueRole };
  // The width of a text in the menu's style (label medium, weight 600).
  using TextMeasurer = std::function<double(const QString& text)>;

  VersionSelectorModel(TextMeasurer measure, double screenWidth, VersionSelectorActions actions,
                       QObject* parent = nullptr);

  // New inputs: the chosen value is computed again when a choice changed;
  // the options are rebuilt and the menu width measured again.
  void setInputs(VersionSelectorInputs inputs, std::optional<std::string> chosenVersionId,
                 std::optional<std::string> chosenAllVersionsSource,
                 std::optional<std::string> chosenAddon);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  const std::vector<VersionOption>& options() const { return options_; }
  std::vector<QString> texts() const;
  const std::optional<std::string>& selectedValue() const { return selectedValue_; }
  // The option shown closed: the chosen one, else the own row, else -1.
  int shownIndex() const;
  // The shown option's text ("" with none).
  QString shownText() const;
  // Fewer than two options and no add-on: the selector takes no space.
  bool takesSpace() const;
  int menuWidth() const;

  // A choice from the menu; the empty text is the own row.
  Q_INVOKABLE void choose(const QString& value);
  // The option at `row`; nothing out of range.
  Q_INVOKABLE void chooseRow(int row);

 signals:
  void optionsChanged();
  void selectionChanged();

 private:
  void rebuild();

  TextMeasurer measure_;
  double screenWidth_;
  VersionSelectorActions actions_;
  VersionSelectorInputs inputs_;
  std::optional<std::string> chosenVersionId_;
  std::optional<std::string> chosenAllVersions_;
  std::optional<std::string> chosenAddon_;
  bool started_ = false;
  std::optional<std::string> selectedValue_;
  std::vector<VersionOption> options_;
  mutable std::optional<int> menuWidth_;
};

}  // namespace ombrix
