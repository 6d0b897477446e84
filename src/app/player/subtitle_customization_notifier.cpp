/*
 * Keeps the subtitle style being edited and turns it into chip groups and preview values for QML.
 * Fixed tables define which keys exist; a choice is checked against them, changes one field of a
 * copy, and goes through applyStyle, which shows it first and then stores and applies it in a
 * detached coroutine. Loading runs detached too, so an edit counter and a shared alive flag decide
 * whether its result may still be used. The chips and the preview are computed from the style on
 * each read, with styleChanged as their signal.
 */
#include "app/player/subtitle_customization_notifier.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QFont>
#include <QGuiApplication>

#include "base/async/async.h"
#include "core/player/player_config.h"
#include "core/player/unified_player.h"
#include "core/preferences/token_storage.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {
namespace {

// One selectable value of a group. The key is what choose receives and selectedKey returns; the
// label is a member function, so the text follows the current language on each read.
struct Chip {
  const char* key;
  QString (AppLocalizations::*label)() const;  // null: the key itself
};

struct ScaleKey {
  const char* key;
  double scale;
};
// The single list behind the size chips, the scale set by choose and the key found by selectedKey,
// so a new size is added here alone.
constexpr ScaleKey kScales[] = {{"50%", 0.5},  {"75%", 0.75},  {"100%", 1.0}, {"125%", 1.25},
                                {"150%", 1.5}, {"175%", 1.75}, {"200%", 2.0}};

// The lists are built once and live until the program ends, so the returned reference stays valid.
// Except for size and weight, a key is stored in the style as it is; renaming one leaves styles
// with the old text without a selected chip. An unknown group gives the empty list, which makes
// choose refuse it.
const std::vector<Chip>& chipsOf(const std::string& group) {
  using L = AppLocalizations;
  static const std::vector<Chip> colors{
      {"white", &L::subtitleColorWhite},     {"yellow", &L::subtitleColorYellow},
      {"green", &L::subtitleColorGreen},     {"cyan", &L::subtitleColorCyan},
      {"magenta", &L::subtitleColorMagenta}, {"black", &L::subtitleColorBlack}};
  static const std::vector<Chip> backgrounds{{"none", &L::subtitleBackgroundNone},
                                             {"light", &L::subtitleBackgroundLight},
                                             {"strong", &L::subtitleBackgroundStrong},
                                             {"solid", &L::subtitleBackgroundSolid}};
  static const std::vector<Chip> edges{{"none", &L::subtitleEdgeNone},
                                       {"outline", &L::subtitleEdgeOutline},
                                       {"shadow", &L::subtitleEdgeShadow}};
  static const std::vector<Chip> fonts{{"default", &L::subtitleFontDefault},
                                       {"sans-serif", &L::subtitleFontSans},
                                       {"serif", &L::subtitleFontSerif},
                                       {"monospace", &L::subtitleFontMono}};
  static const std::vector<Chip> weights{{"off", &L::subtitleFontWeightNormal},
                                         {"on", &L::subtitleFontWeightBold}};
  static const std::vector<Chip> sizes = [] {
    std::vector<Chip> list;
    for (const auto& s : kScales) list.push_back({s.key, nullptr});
    return list;
  }();
  static const std::vector<Chip> none;
  if (group == SubtitleCustomizationNotifier::kSize) return sizes;
  if (group == SubtitleCustomizationNotifier::kColor) return colors;
  if (group == SubtitleCustomizationNotifier::kBackground) return backgrounds;
  if (group == SubtitleCustomizationNotifier::kEdge) return edges;
  if (group == SubtitleCustomizationNotifier::kFont) return fonts;
  if (group == SubtitleCustomizationNotifier::kWeight) return weights;
  return none;
}

struct Group {
  const char* key;
  QString (AppLocalizations::*title)() const;
};
// The order here is the order in which groups() lists them.
constexpr Group kGroups[] = {
    {SubtitleCustomizationNotifier::kSize, &AppLocalizations::subtitleSize},
    {SubtitleCustomizationNotifier::kColor, &AppLocalizations::subtitleColor},
    {SubtitleCustomizationNotifier::kBackground, &AppLocalizations::subtitleBackground},
    {SubtitleCustomizationNotifier::kEdge, &AppLocalizations::subtitleEdgeStyle},
    {SubtitleCustomizationNotifier::kFont, &AppLocalizations::subtitleFontFamily},
    {SubtitleCustomizationNotifier::kWeight, &AppLocalizations::subtitleFontWeight},
};

// Qt reads a "#" text of eight digits with alpha first; text it cannot parse gives an invalid
// colour.
QColor argb(const std::string& hex) { return QColor::fromString(QString::fromStdString(hex)); }

}  // namespace

SubtitleStyleServices SubtitleStyleServices::standard() {
  SubtitleStyleServices s;
  s.load = [] { return TokenStorage::getSubtitleStyle(); };
  s.save = [](std::string text) { return TokenStorage::saveSubtitleStyle(std::move(text)); };
  // A null player is accepted and ends the task without touching the configuration.
  s.apply = [](UnifiedPlayer* player, SubtitleStyle style) -> QCoro::Task<void> {
    if (!player) co_return;
    co_await PlayerConfig::applySubtitleStyleToPlayer(*player, style);
  };
  return s;
}

SubtitleCustomizationNotifier::SubtitleCustomizationNotifier(QObject* parent)
    : SubtitleCustomizationNotifier(SubtitleStyleServices::standard(), parent) {}

SubtitleCustomizationNotifier::SubtitleCustomizationNotifier(SubtitleStyleServices services,
                                                             QObject* parent)
    : QObject(parent), services_(std::move(services)) {
  // Titles and labels are translated inside groups(), whose notify signal is styleChanged, so a
  // new language has to raise it although the style is the same.
  connect(&AppLocalizations::instance(), &AppLocalizations::localeChanged, this,
          &SubtitleCustomizationNotifier::styleChanged);
}

// Loads still waiting hold their own copy of this pointer and see the change after the object is
// gone.
SubtitleCustomizationNotifier::~SubtitleCustomizationNotifier() { *alive_ = false; }

void SubtitleCustomizationNotifier::load() { detach(loadStored(), "subtitle-style"); }

QCoro::Task<void> SubtitleCustomizationNotifier::loadStored() {
  if (!services_.load) co_return;
  auto alive = alive_;
  // Any applyStyle call during the wait raises edits_. With 3 noted here and 4 found afterwards,
  // the stored text is ignored and the user's newer choice stays.
  const uint64_t editsBefore = edits_;
  auto loading = services_.load();
  const std::optional<std::string> text = co_await loading;
  // The flag is tested first because edits_ belongs to this object and must not be read once it is
  // destroyed.
  if (!*alive || edits_ != editsBefore) co_return;
  style_ = SubtitleStyle::decode(text);
  emit styleChanged();
}

void SubtitleCustomizationNotifier::choose(const QString& group, const QString& key) {
  const std::string g = group.toStdString();
  const std::string k = key.toStdString();
  const auto& chips = chipsOf(g);
  // Only keys from the group's own chips pass, so a mistyped key or group changes nothing, stores
  // nothing and emits nothing.
  if (std::none_of(chips.begin(), chips.end(), [&](const Chip& c) { return c.key == k; })) return;
  SubtitleStyle next = style_;
  if (g == kSize) {
    // The percentage text is translated to its factor, for example "125%" becomes 1.25.
    for (const auto& s : kScales)
      if (k == s.key) next.scale = s.scale;
  } else if (g == kColor) {
    next.textColor = k;
  } else if (g == kBackground) {
    next.background = k;
  } else if (g == kEdge) {
    next.edgeType = k;
  } else if (g == kFont) {
    next.fontFamily = k;
  } else if (g == kWeight) {
    next.bold = k == "on";
  }
  applyStyle(next);
}

// Goes the same way as a choice, so the default is also stored and a load still running cannot
// undo it.
void SubtitleCustomizationNotifier::reset() { applyStyle(SubtitleStyle{}); }

void SubtitleCustomizationNotifier::applyStyle(const SubtitleStyle& style) {
  // Counted on every call, even when the style is equal to the current one, so that a pending load
  // loses to it.
  ++edits_;
  style_ = style;
  emit styleChanged();
  // The editor or its player may go while the style is stored.
  QPointer<UnifiedPlayer> player(qobject_cast<UnifiedPlayer*>(player_.data()));
  // The cast gives null for a player object of another type; the style is then stored but not
  // applied.
  detach(storeStyle(services_, style, player), "subtitle-style");
}

// Static, with everything passed by value, so the work can finish after the notifier is destroyed.
QCoro::Task<void> SubtitleCustomizationNotifier::storeStyle(SubtitleStyleServices services,
                                                            SubtitleStyle style,
                                                            QPointer<UnifiedPlayer> player) {
  if (services.save) {
    auto saving = services.save(style.encode());
    co_await saving;
  }
  // Tested after saving because the player may have been destroyed during that wait.
  if (services.apply && player) {
    auto applying = services.apply(player.data(), style);
    co_await applying;
  }
}

// Size is matched with a tolerance since the scale is a floating-point number. A scale between the
// steps, such as 1.1, matches none and reports "100%", so size always has a selected chip, unlike
// the text groups, which may return an empty key.
std::string SubtitleCustomizationNotifier::selectedKey(const std::string& group) const {
  if (group == kSize) {
    for (const auto& s : kScales)
      if (std::abs(s.scale - style_.scale) < 0.001) return s.key;
    return "100%";
  }
  if (group == kWeight) return style_.bold ? "on" : "off";
  std::string value;
  if (group == kColor) value = style_.textColor;
  if (group == kBackground) value = style_.background;
  if (group == kEdge) value = style_.edgeType;
  if (group == kFont) value = style_.fontFamily;
  for (const auto& c : chipsOf(group))
    if (value == c.key) return value;
  return {};
}

QObject* SubtitleCustomizationNotifier::player() const { return player_.data(); }

void SubtitleCustomizationNotifier::setPlayer(QObject* player) {
  if (player_ == player) return;
  // Held as a QPointer, so the notifier does not own the player and sees null after its
  // destruction.
  player_ = player;
  emit playerChanged();
}

QVariantList SubtitleCustomizationNotifier::groups() const {
  const AppLocalizations& texts = AppLocalizations::instance();
  QVariantList list;
  for (const auto& g : kGroups) {
    const std::string selected = selectedKey(g.key);
    QVariantList chips;
    for (const auto& c : chipsOf(g.key)) {
      QVariantMap chip;
      chip["key"] = QString::fromUtf8(c.key);
      chip["label"] = c.label ? (texts.*c.label)() : QString::fromUtf8(c.key);
      // An empty selected key equals no chip, so a group with an unlisted value shows none as
      // selected.
      chip["selected"] = selected == c.key;
      // Opening the editor puts the focus on the selected size.
      chip["focus"] = selected == c.key && std::string(g.key) == kSize;
      chips.push_back(chip);
    }
    QVariantMap group;
    group["key"] = QString::fromUtf8(g.key);
    group["title"] = (texts.*g.title)();
    group["chips"] = chips;
    list.push_back(group);
  }
  return list;
}

qreal SubtitleCustomizationNotifier::previewFontSize() const {
  // 100% gives 18 and 200% gives 36; 50% would give 9 and is raised to 10. The upper limit matters
  // only for scales above the listed ones.
  return std::clamp(style_.scale * 18.0, 10.0, 40.0);
}

QString SubtitleCustomizationNotifier::previewFontFamily() const {
  const std::string& f = style_.fontFamily;
  if (f == "sans-serif" || f == "serif" || f == "monospace") return QString::fromStdString(f);
  // Covers "default" and also any family name the preview does not know.
  return QGuiApplication::font().family();
}

QColor SubtitleCustomizationNotifier::previewTextColor() const {
  return argb(SubtitleStyle::foregroundColor(style_.textColor));
}

QColor SubtitleCustomizationNotifier::previewBoxColor() const {
  return argb(SubtitleStyle::backColor(style_.background));
}

bool SubtitleCustomizationNotifier::previewShadow() const {
  // A background box suppresses both edge styles. Without one, every edge type other than
  // "outline" and "none" is previewed as a shadow, including unlisted values.
  return !previewBoxVisible() && style_.edgeType != "outline" && style_.edgeType != "none";
}

QColor SubtitleCustomizationNotifier::previewEdgeColor() const {
  // The shadow is black with alpha 217, from 0.85 * 255 = 216.75 rounded; otherwise the edge
  // colour follows from the text colour.
  if (previewShadow()) return QColor(0, 0, 0, qRound(0.85 * 255));
  return argb(SubtitleStyle::edgeColor(style_.textColor));
}

}  // namespace ombrix
