/*
 * Keeps the list of version options, the chosen value and the menu width for a selector drawn by
 * QML. setInputs() stores what the page knows and rebuilds the options; choose() records a menu
 * choice and passes it on to one of the injected actions. A single string value identifies an
 * option throughout: its prefix tells whether it stands for a source's full list, an add-on or a
 * plain version, and no value means the own row. Changes reach the view through the model reset
 * and the two signals.
 */
#include "app/details/version_selector_model.h"

#include <algorithm>

#include "runtime/l10n/app_localizations.h"

namespace ombrix {

namespace {

constexpr double kSelectorMinimumWidth = 172;
constexpr double kSelectorMenuPadding = 48;
constexpr double kSelectorScreenMargin = 32;

// Folds three possible choices into one option value. When several are set, the all-versions
// source wins over the add-on, and the add-on over the version. The prefixes are the ones choose()
// strips again, so both places must use the same constants.
std::optional<std::string> chosenValueOf(const std::optional<std::string>& version,
                                         const std::optional<std::string>& allVersions,
                                         const std::optional<std::string>& addon) {
  if (allVersions) return std::string(kAllVersionsOptionPrefix) + *allVersions;
  if (addon) return std::string(kExtensionOptionPrefix) + *addon;
  return version;
}

}  // namespace

VersionSelectorModel::VersionSelectorModel(TextMeasurer measure, double screenWidth,
                                           VersionSelectorActions actions, QObject* parent)
    : QAbstractListModel(parent),
      measure_(std::move(measure)),
      screenWidth_(screenWidth),
      actions_(std::move(actions)) {}

void VersionSelectorModel::setInputs(VersionSelectorInputs inputs,
                                     std::optional<std::string> chosenVersionId,
                                     std::optional<std::string> chosenAllVersionsSource,
                                     std::optional<std::string> chosenAddon) {
  // Compared before the members are overwritten below. When the page sends new inputs with
  // unchanged choices, a value picked in the menu since then is kept; the first call counts as a
  // change.
  const bool choiceChanged = !started_ || chosenVersionId != chosenVersionId_ ||
                             chosenAllVersionsSource != chosenAllVersions_ ||
                             chosenAddon != chosenAddon_;
  started_ = true;
  inputs_ = std::move(inputs);
  chosenVersionId_ = std::move(chosenVersionId);
  chosenAllVersions_ = std::move(chosenAllVersionsSource);
  chosenAddon_ = std::move(chosenAddon);
  if (choiceChanged)
    selectedValue_ = chosenValueOf(chosenVersionId_, chosenAllVersions_, chosenAddon_);
  rebuild();
}

void VersionSelectorModel::rebuild() {
  beginResetModel();
  // The cached width belongs to the old texts; menuWidth() measures again when next asked.
  menuWidth_.reset();
  options_ = buildVersionOptions(inputs_);
  endResetModel();
  // A chosen value no option carries shows nothing.
  if (selectedValue_ && std::ranges::none_of(options_, [&](const VersionOption& o) {
        return o.value == *selectedValue_;
      })) {
    // From here shownIndex() falls back to the own row, if there is one. This comes before the
    // signals, so their handlers read the final selection.
    selectedValue_.reset();
  }
  emit optionsChanged();
  emit selectionChanged();
}

int VersionSelectorModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(options_.size());
}

// Same order and size as options_, which lets shownText() index the result with shownIndex(). The
// wording must match what data() returns for TextRole.
std::vector<QString> VersionSelectorModel::texts() const {
  const std::string allVersions = AppLocalizations::instance().allVersions().toStdString();
  std::vector<QString> out;
  out.reserve(options_.size());
  for (const VersionOption& o : options_) {
    out.push_back(QString::fromStdString(versionOptionText(o, allVersions)));
  }
  return out;
}

QVariant VersionSelectorModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const VersionOption& option = options_[static_cast<size_t>(index.row())];
  switch (role) {
    case TextRole:
      return QString::fromStdString(
          versionOptionText(option, AppLocalizations::instance().allVersions().toStdString()));
    case ValueRole:
      return QString::fromStdString(option.value);
    default:
      return {};
  }
}

QHash<int, QByteArray> VersionSelectorModel::roleNames() const {
  return {{TextRole, "text"}, {ValueRole, "value"}};
}

void VersionSelectorModel::chooseRow(int row) {
  if (row < 0 || static_cast<size_t>(row) >= options_.size()) return;
  choose(QString::fromStdString(options_[static_cast<size_t>(row)].value));
}

QString VersionSelectorModel::shownText() const {
  const int index = shownIndex();
  if (index < 0) return {};
  return texts()[static_cast<size_t>(index)];
}

int VersionSelectorModel::shownIndex() const {
  const auto indexOf = [&](const std::string& value) {
    for (size_t i = 0; i < options_.size(); ++i) {
      if (options_[i].value == value) return static_cast<int>(i);
    }
    return -1;
  };
  // A chosen value is looked up without falling back to the own row: choose() accepts values that
  // no option has, and the result is then -1 and an empty text.
  if (selectedValue_) return indexOf(*selectedValue_);
  for (size_t i = 0; i < options_.size(); ++i) {
    if (options_[i].kind == VersionOptionKind::ownRow) return static_cast<int>(i);
  }
  return -1;
}

// A lone option still takes space when there are add-on names.
bool VersionSelectorModel::takesSpace() const {
  return options_.size() >= 2 || !inputs_.addonNames.empty();
}

// Widest text plus padding, capped by the screen and then raised to the minimum, which therefore
// wins on a very narrow screen. On a screen 360 wide a text of 200 gives 248 and one of 300 gives
// 328 instead of 348; on a screen 180 wide the result is 172.
int VersionSelectorModel::menuWidth() const {
  if (menuWidth_) return *menuWidth_;
  double widest = 0;
  for (const QString& text : texts()) widest = std::max(widest, measure_(text));
  const double width =
      std::max(kSelectorMinimumWidth,
               std::min(widest + kSelectorMenuPadding, screenWidth_ - kSelectorScreenMargin));
  menuWidth_ = static_cast<int>(width);
  return *menuWidth_;
}

// A null string is no choice at all and is ignored, while an empty one that is not null selects
// the own row.
void VersionSelectorModel::choose(const QString& value) {
  if (value.isNull()) return;
  const std::string v = value.toStdString();
  selectedValue_ = v.empty() ? std::nullopt : std::optional<std::string>(v);
  // Sent before the action runs, so the control already shows the new option whatever the action
  // does.
  emit selectionChanged();
  if (v.starts_with(kAllVersionsOptionPrefix)) {
    if (actions_.chooseAllVersions)
      actions_.chooseAllVersions(v.substr(kAllVersionsOptionPrefix.size()));
  } else if (v.starts_with(kExtensionOptionPrefix)) {
    if (actions_.chooseAddon) actions_.chooseAddon(v.substr(kExtensionOptionPrefix.size()));
  } else if (v.empty()) {
    if (actions_.chooseOwnRow) actions_.chooseOwnRow();
  } else {
    // The action needs the whole variant, so it is found again by its channel id. Without a match
    // no action runs, and the break keeps a repeated id from running it twice.
    for (const QualityVariant& version : inputs_.versions.variants) {
      if (version.channelId == v) {
        if (actions_.chooseVersion) actions_.chooseVersion(version);
        break;
      }
    }
  }
}

}  // namespace ombrix
