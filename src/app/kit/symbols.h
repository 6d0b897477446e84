#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

class QQmlEngine;
class QJSEngine;

namespace ombrix {

// The application's navigation symbols, each one glyph of the Lucide font.
enum class Symbol {
  home,
  movies,
  series,
  live,
  lists,
  search,
  calendar,
  settings,
  panelLeftClose,
  panelLeftOpen,
  info,
  play,
  chevronLeft,
  chevronRight
};

// The symbol's glyph, and whether it is mirrored in right-to-left text.
QString symbolGlyph(Symbol symbol);
bool symbolMirrored(Symbol symbol);

// The symbols for QML (`Symbols.Home` …, same order as Symbol).
class Symbols : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  enum Name {
    Home,
    Movies,
    Series,
    Live,
    Lists,
    Search,
    Calendar,
    Settings,
    PanelLeftClose,
    PanelLeftOpen,
    Info,
    Play,
    ChevronLeft,
    ChevronRight
  };
  Q_ENUM(Name)

  using QObject::QObject;
  static Symbols* create(QQmlEngine*, QJSEngine*) { return new Symbols(); }

  Q_INVOKABLE QString glyph(ombrix::Symbols::Name name) const {
    return symbolGlyph(static_cast<Symbol>(name));
  }
  Q_INVOKABLE bool mirrored(ombrix::Symbols::Name name) const {
    return symbolMirrored(static_cast<Symbol>(name));
  }
};

}  // namespace ombrix
