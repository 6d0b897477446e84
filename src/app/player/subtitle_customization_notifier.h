#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include "core/player/subtitle_style.h"
#include "core/player/unified_player.h"

namespace ombrix {

// Where the editor reads, stores and applies the style.
struct SubtitleStyleServices {
  std::function<QCoro::Task<std::optional<std::string>>()> load;  // the stored text
  std::function<QCoro::Task<void>(std::string)> save;             // the encoded style
  // Applies to the editor's player (nothing when it has none).
  std::function<QCoro::Task<void>(UnifiedPlayer*, SubtitleStyle)> apply;

  // The preference "subtitle_style_v1" (TokenStorage) and
  // PlayerConfig::applySubtitleStyleToPlayer.
  static SubtitleStyleServices standard();
};

// The state of the subtitle style editor: the style shown, its six groups of
// chips (size, colour, background, edge, font, weight) with the selected one
// of each, and the preview's look. Every change is shown, stored and applied
// to the player at once, so closing the editor needs no saving step.
//
// Thread affinity: the UI thread. A stored style that arrives after the
// editor went away is dropped.
class SubtitleCustomizationNotifier : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* player READ player WRITE setPlayer NOTIFY playerChanged)
  Q_PROPERTY(QVariantList groups READ groups NOTIFY styleChanged)
  Q_PROPERTY(qreal previewFontSize READ previewFontSize NOTIFY styleChanged)
  Q_PROPERTY(bool previewBold READ previewBold NOTIFY styleChanged)
  Q_PROPERTY(QString previewFontFamily READ previewFontFamily NOTIFY styleChanged)
  Q_PROPERTY(QColor previewTextColor READ previewTextColor NOTIFY styleChanged)
  Q_PROPERTY(bool previewBoxVisible READ previewBoxVisible NOTIFY styleChanged)
  Q_PROPERTY(QColor previewBoxColor READ previewBoxColor NOTIFY styleChanged)
  Q_PROPERTY(bool previewOutline READ previewOutline NOTIFY styleChanged)
  Q_PROPERTY(bool previewShadow READ previewShadow NOTIFY styleChanged)
  Q_PROPERTY(QColor previewEdgeColor READ previewEdgeColor NOTIFY styleChanged)

 public:
  // Group keys, in display order.
  static constexpr const char* kSize = "size";
  static constexpr const char* kColor = "color";
  static constexpr const char* kBackground = "background";
  static constexpr const char* kEdge = "edge";
  static constexpr const char* kFont = "font";
  static constexpr const char* kWeight = "weight";

  // Uses SubtitleStyleServices::standard().
  explicit SubtitleCustomizationNotifier(QObject* parent = nullptr);
  SubtitleCustomizationNotifier(SubtitleStyleServices services, QObject* parent = nullptr);
  ~SubtitleCustomizationNotifier() override;

  // Starts reading the stored style; when it arrives, and nothing was chosen
  // meanwhile, it replaces the one shown (the default until then).
  Q_INVOKABLE void load();
  // Chooses one chip: the style with that one field changed.
  Q_INVOKABLE void choose(const QString& group, const QString& key);
  // The default style.
  Q_INVOKABLE void reset();

  const SubtitleStyle& style() const { return style_; }
  // Shows, stores and applies a style.
  void applyStyle(const SubtitleStyle& style);
  // The selected key of a group, empty when the value is outside its keys.
  std::string selectedKey(const std::string& group) const;

  QObject* player() const;
  void setPlayer(QObject* player);
  QVariantList groups() const;
  qreal previewFontSize() const;
  bool previewBold() const { return style_.bold; }
  QString previewFontFamily() const;
  QColor previewTextColor() const;
  bool previewBoxVisible() const { return style_.background != "none"; }
  QColor previewBoxColor() const;
  bool previewOutline() const { return !previewBoxVisible() && style_.edgeType == "outline"; }
  bool previewShadow() const;
  QColor previewEdgeColor() const;

 signals:
  void playerChanged();
  void styleChanged();

 private:
  QCoro::Task<void> loadStored();
  static QCoro::Task<void> storeStyle(SubtitleStyleServices services, SubtitleStyle style,
                                      QPointer<UnifiedPlayer> player);

  SubtitleStyleServices services_;
  SubtitleStyle style_;
  QPointer<QObject> player_;
  uint64_t edits_ = 0;  // changes made here; a late stored style does not undo them
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
