#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QString>

#include "app/kit/content_model.h"
#include "runtime/state/container.h"

namespace ombrix {

// The card-size value as shown: the scale times 100, rounded, and "%"
// ("50%" at 0.5, "130%" at 1.3).
QString cardScaleLabel(double scale);
// The interface-size value in the percent format of the catalogue's locale
// `localeName` ("100%" in English, "100 %" in French); Arabic keeps Latin
// digits, as every other number of its catalogue does.
QString interfaceScaleLabel(double scale, const std::string& localeName);
// Whether a size differs from 1.0, so that its reset button is enabled.
bool scaleResettable(double scale);
// The appearance page's side margin: its content stays centred and at most
// 840 wide.
double appearanceSideMargin(double windowWidth);

// The controls of the appearance page and of the colour-mode chooser (QML:
// `AppearanceSettingsModel { content: … }`): the card size, the interface
// size, the floating navigation flag and the colour mode, each the value of
// its state cell, changed through its notifier, which shows the new value
// at once and stores it afterwards.
//
// Thread affinity: the UI thread. The container must outlive it.
class AppearanceSettingsModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(double cardScale READ cardScale NOTIFY changed)
  Q_PROPERTY(QString cardScaleText READ cardScaleText NOTIFY changed)
  Q_PROPERTY(bool cardScaleResettable READ cardScaleResettable NOTIFY changed)
  Q_PROPERTY(double interfaceScale READ interfaceScale NOTIFY changed)
  Q_PROPERTY(QString interfaceScaleText READ interfaceScaleText NOTIFY changed)
  Q_PROPERTY(bool interfaceScaleLoaded READ interfaceScaleLoaded NOTIFY changed)
  Q_PROPERTY(bool interfaceScaleResettable READ interfaceScaleResettable NOTIFY changed)
  Q_PROPERTY(bool floatingNavbar READ floatingNavbar NOTIFY changed)
  Q_PROPERTY(ombrix::AppearanceSettingsModel::ColorMode colorMode READ colorMode NOTIFY changed)
  // The sliders' ranges and marks.
  Q_PROPERTY(double cardScaleMinimum READ cardScaleMinimum CONSTANT)
  Q_PROPERTY(double cardScaleMaximum READ cardScaleMaximum CONSTANT)
  Q_PROPERTY(int cardScaleDivisions READ cardScaleDivisions CONSTANT)
  Q_PROPERTY(double interfaceScaleMinimum READ interfaceScaleMinimum CONSTANT)
  Q_PROPERTY(double interfaceScaleMaximum READ interfaceScaleMaximum CONSTANT)
  Q_PROPERTY(int interfaceScaleDivisions READ interfaceScaleDivisions CONSTANT)

 public:
  enum class ColorMode { Dark, Light, System };
  Q_ENUM(ColorMode)

  static constexpr double kCardScaleMin = 0.5;
  static constexpr double kCardScaleMax = 1.3;
  static constexpr int kCardScaleDivisions = 16;
  static constexpr double kInterfaceScaleMin = 0.5;
  static constexpr double kInterfaceScaleMax = 1.1;
  static constexpr int kInterfaceScaleDivisions = 12;

  explicit AppearanceSettingsModel(QObject* parent = nullptr);
  // Started at once over `container` (tests).
  explicit AppearanceSettingsModel(state::ProviderContainer& container, QObject* parent = nullptr);
  ~AppearanceSettingsModel() override;

  static double cardScaleMinimum() { return kCardScaleMin; }
  static double cardScaleMaximum() { return kCardScaleMax; }
  static int cardScaleDivisions() { return kCardScaleDivisions; }
  static double interfaceScaleMinimum() { return kInterfaceScaleMin; }
  static double interfaceScaleMaximum() { return kInterfaceScaleMax; }
  static int interfaceScaleDivisions() { return kInterfaceScaleDivisions; }
  double cardScale() const { return cardScale_; }
  QString cardScaleText() const { return cardScaleLabel(cardScale_); }
  bool cardScaleResettable() const { return scaleResettable(cardScale_); }
  double interfaceScale() const { return interfaceScale_; }
  QString interfaceScaleText() const;
  bool interfaceScaleLoaded() const { return interfaceScaleLoaded_; }
  bool interfaceScaleResettable() const { return scaleResettable(interfaceScale_); }
  bool floatingNavbar() const { return floatingNavbar_; }
  ColorMode colorMode() const { return colorMode_; }

  Q_INVOKABLE void setCardScale(double scale);
  Q_INVOKABLE void resetCardScale() { setCardScale(1.0); }
  Q_INVOKABLE void setInterfaceScale(double scale);
  Q_INVOKABLE void resetInterfaceScale() { setInterfaceScale(1.0); }
  Q_INVOKABLE void setFloatingNavbar(bool on);
  Q_INVOKABLE void setColorMode(ombrix::AppearanceSettingsModel::ColorMode mode);
  // The value label of either slider for a value it is dragged to.
  Q_INVOKABLE static QString cardScaleTextFor(double scale) { return cardScaleLabel(scale); }
  Q_INVOKABLE QString interfaceScaleTextFor(double scale) const;
  Q_INVOKABLE static double sideMargin(double windowWidth) {
    return appearanceSideMargin(windowWidth);
  }

 signals:
  void changed();

 protected:
  void componentComplete() override;

 private:
  void start(state::ProviderContainer& container);
  void reload();

  state::ProviderContainer* container_ = nullptr;
  double cardScale_ = 1.0;
  double interfaceScale_ = 1.0;
  bool interfaceScaleLoaded_ = false;
  bool floatingNavbar_ = true;
  ColorMode colorMode_ = ColorMode::Dark;
  std::vector<state::ProviderSubscription> subscriptions_;
};

}  // namespace ombrix
