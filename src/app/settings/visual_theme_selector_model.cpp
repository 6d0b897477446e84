/*
 * Presents the offered visual themes as list rows and applies the one the user picks. The
 * container's cells hold the truth: select() writes the theme cell, and the listeners set up in
 * the constructor call reload(), which copies offer, selection and session date into the model and
 * emits the matching signals. Texts are fetched from the localizations on each read, while preview
 * themes are built on first use and kept. Undo writes to the container directly, so it works after
 * the model is gone.
 */
#include "app/settings/visual_theme_selector_model.h"

#include "app/kit/snack_bar_host.h"
#include "providers/app_locale_cells.h"
#include "providers/appearance_cells.h"
#include "providers/seasonal_theme_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/l10n/visual_theme_localization.h"
#include "runtime/theme/theme.h"
#include "runtime/theme/theme_data.h"
#include "runtime/theme/visual_themes.h"

namespace ombrix {

namespace {

QString themeNameText(VisualThemeId id) {
  const std::string_view name = visualThemeIdName(id);
  // A string view need not end in a null character, so the length is passed along.
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// patina, mercury and aurum glow in their own dark accent.
QColor cardGlowOf(VisualThemeId id) {
  using Id = VisualThemeId;
  if (id != Id::patina && id != Id::mercury && id != Id::aurum) return Qt::transparent;
  QColor glow = QColor::fromRgba(VisualThemes::specFor(id).dark.accent);
  // The accent keeps its colour and only its opacity is set, to 24 percent.
  glow.setAlphaF(0.24f);
  return glow;
}

}  // namespace

VisualThemeSelectorModel::VisualThemeSelectorModel(state::ProviderContainer& container,
                                                   SnackBarHost* messenger, bool showSeasonalHint,
                                                   QObject* parent)
    : QAbstractListModel(parent),
      container_(container),
      messenger_(messenger),
      showSeasonalHint_(showSeasonalHint) {
  // The three cells share one handler that drops the value it gets, since reload() reads them all
  // again.
  auto onChange = [this](const auto&) { reload(); };
  subscriptions_.push_back(container_.listen(visualThemeProvider, onChange));
  subscriptions_.push_back(container_.listen(availableVisualThemesProvider, onChange));
  subscriptions_.push_back(container_.listen(themeSessionDateProvider, onChange));
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this, [this] {
    emit textsChanged();
    // No roles are named, so views refresh each row completely. An empty list is skipped because
    // index(-1) would not be a valid end of the range.
    if (!themes_.empty()) emit dataChanged(index(0), index(count() - 1));
  });
  // themes_ is still empty here, so a non-empty offer takes the reset branch and fills the rows.
  reload();
}

VisualThemeSelectorModel::~VisualThemeSelectorModel() = default;

void VisualThemeSelectorModel::reload() {
  // Remembered before either branch overwrites selected_, so that selectedChanged goes out at the
  // end just when the theme differs.
  const VisualThemeId previousSelection = selected_;
  std::vector<VisualThemeId> offered = container_.read(availableVisualThemesProvider);
  const VisualThemeId selected = container_.read(visualThemeProvider);
  const DateTime sessionDate = container_.read(themeSessionDateProvider);
  if (offered == themes_) {
    // Same cards: only the mark and the descriptions may change (views keep
    // their current card).
    selected_ = selected;
    sessionDate_ = sessionDate;
    if (!themes_.empty())
      emit dataChanged(index(0), index(count() - 1), {SelectedRole, DescriptionRole});
  } else {
    const int before = count();
    // Qt requires the rows to change between the begin and end calls. Selection and date are set
    // in there too, so that views reading data() after the reset get all new values together.
    beginResetModel();
    themes_ = std::move(offered);
    selected_ = selected;
    sessionDate_ = sessionDate;
    endResetModel();
    // A different offer can have the same length: swapping one theme for another resets the rows
    // but leaves the count alone.
    if (count() != before) emit countChanged();
  }
  if (selected_ != previousSelection) emit selectedChanged();
}

int VisualThemeSelectorModel::rowCount(const QModelIndex& parent) const {
  // The list is flat, so a valid parent, which is itself a row, has no children.
  return parent.isValid() ? 0 : count();
}

QHash<int, QByteArray> VisualThemeSelectorModel::roleNames() const {
  return {{ThemeIdRole, "themeId"},           {TitleRole, "title"},
          {DescriptionRole, "description"},   {SelectedRole, "selected"},
          {PreviewThemeRole, "previewTheme"}, {GlowColorRole, "glowColor"},
          {OrnamentSizeRole, "ornamentSize"}};
}

QVariant VisualThemeSelectorModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= count()) return {};
  const VisualThemeId id = themes_[static_cast<size_t>(index.row())];
  const AppLocalizations& l10n = AppLocalizations::instance();
  switch (role) {
    case ThemeIdRole:
      return themeNameText(id);
    case TitleRole:
      return visualThemeTitle(l10n, id);
    case DescriptionRole:
      return themeDescription(l10n, id, sessionDate_);
    case SelectedRole:
      return id == selected_;
    case PreviewThemeRole:
      return QVariant::fromValue(previewTheme(id));
    case GlowColorRole:
      return cardGlowOf(id);
    case OrnamentSizeRole:
      return id == VisualThemeId::newYear ? 130 / 1.4 : 130.0;
    default:
      return {};
  }
}

QString VisualThemeSelectorModel::title() const {
  return AppLocalizations::instance().interfaceStyle();
}

QString VisualThemeSelectorModel::hint() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  QString text = l10n.interfaceStyleHint();
  if (showSeasonalHint_) text += QStringLiteral("\n\n") + l10n.themeSeasonalHint();
  return text;
}

QString VisualThemeSelectorModel::selectedId() const { return themeNameText(selected_); }

int VisualThemeSelectorModel::selectedIndex() const {
  for (size_t i = 0; i < themes_.size(); ++i)
    if (themes_[i] == selected_) return static_cast<int>(i);
  // Reached when the current theme is not among the offered ones; no card is marked then.
  return -1;
}

QString VisualThemeSelectorModel::themeDescription(const AppLocalizations& l10n, VisualThemeId id,
                                                   const DateTime& sessionDate) {
  QString description = visualThemeDescription(l10n, id);
  if (!isSeasonal(id)) return description;
  // A seasonal theme can be offered outside its season, so the prefix depends on the session date
  // and not on the theme alone.
  const QString season =
      isInSeason(id, sessionDate) ? l10n.themeSeasonal() : l10n.themeSeasonalRetained();
  return season + QStringLiteral(" \u00B7 ") + description;
}

ThemeProperties* VisualThemeSelectorModel::previewTheme(VisualThemeId id) const {
  // The first request inserts a null entry, which is then filled; later ones return the same
  // object, so repeated data() calls allocate nothing and bindings keep their pointer. The cast is
  // needed because data() is const while the parent has to be a mutable QObject.
  auto& slot = previews_[id];
  if (!slot)
    slot = new ThemeProperties(ThemeBuilder::dark(id), const_cast<VisualThemeSelectorModel*>(this));
  return slot;
}

void VisualThemeSelectorModel::selectAt(int row) {
  if (row < 0 || row >= count()) return;
  // Going through the name lets both entry points share the checks and the undo toast in select().
  select(themeNameText(themes_[static_cast<size_t>(row)]));
}

void VisualThemeSelectorModel::select(const QString& themeId) {
  const VisualThemeId id = visualThemeIdFromStorage(themeId.toStdString());
  // Converting the id back to its name must give the input again. This rejects a string that the
  // parser mapped to a theme of another name, before anything is applied.
  if (themeNameText(id) != themeId) return;
  if (std::find(themes_.begin(), themes_.end(), id) == themes_.end()) return;
  const VisualThemeId previous = selected_;
  if (id == previous) return;
  // The write can run reload() through the listener and change selected_, so the undo below uses
  // the copy taken above.
  container_.read(visualThemeProvider.notifier()).setVisualTheme(id);

  SnackBarHost* messenger = messenger_ ? messenger_ : &SnackBarHost::instance();
  const AppLocalizations& l10n = AppLocalizations::instance();
  state::ProviderContainer* container = &container_;
  // The toast can outlive this model, so its action captures the container and a token instead of
  // this. The token is checked first, because the container may be gone as well by the time undo
  // is tapped.
  auto alive = container->aliveToken();
  SnackBar bar;
  bar.content = l10n.themeApplied();
  bar.action =
      SnackBarAction{l10n.undo(), [container, alive, previous] {
                       if (alive.expired()) return;
                       container->read(visualThemeProvider.notifier()).setVisualTheme(previous);
                     }};
  bar.duration = kUndoDuration;
  // A toast still showing is replaced, so its undo goes with it. After going from A to B and
  // quickly on to C, the undo on screen leads back to B, not A.
  ToastMessenger::hideCurrentToast(messenger);
  ToastMessenger::showToast(messenger, bar);
}

}  // namespace ombrix
