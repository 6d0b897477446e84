/*
 * Hands icon characters to QML as strings. A view reads a constant property of the singleton, the
 * property calls its accessor, and the accessor turns one code point into a QString through
 * `lucide::glyph`. The code point comes from the `lucide` namespace or, chiefly for the search
 * page's roles, from a private constant of the class. The object stores nothing, so reads may come
 * in any order and a property has the same value for the whole run. A new glyph needs both a
 * property and an accessor with the name given after READ.
 */
#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

#include "runtime/theme/lucide_icons.h"

// Forward declarations are enough here: `create` only names pointers to these types and never
// looks inside them, so the header needs no engine includes.
class QQmlEngine;
class QJSEngine;

namespace ombrix {

// The Lucide glyphs the kit's views draw (QML: `Glyphs.check` …), so that no
// view spells a code point.
class Glyphs : public QObject {
  // Lucide "image-off".
  static constexpr char32_t kImageOff = 0xE1C0;
  // The search page's glyphs, by their role there.
  static constexpr char32_t kMicrophone = 0xE118;
  // Separate from the microphone's code point, so a binding that switches from `Glyphs.microphone`
  // to `Glyphs.listening` goes from 0xE118 to 0xE55A.
  static constexpr char32_t kListening = 0xE55A;
  static constexpr char32_t kBackspace = 0xE0AE;
  // Named for its role, not its picture: a new number here changes `Glyphs.recentSearch` wherever
  // it is bound and leaves the other properties alone, because a single accessor reads it.
  static constexpr char32_t kRecentSearch = 0xE1F5;
  static constexpr char32_t kClearRecentSearches = 0xE18E;
  // Traced through the class: a view binds `Glyphs.noResults`, the engine calls `noResults()`, and
  // that passes 0xE4AD to `lucide::glyph` and returns the resulting string.
  static constexpr char32_t kNoResults = 0xE4AD;
  static constexpr char32_t kDiscover = 0xE412;
  // The two loading roles hold different code points, 0xE460 here and 0xE578 for casting, and
  // neither is tied to `loaderCircle`, so a change to one does not reach the others.
  static constexpr char32_t kSearchLoading = 0xE460;
  static constexpr char32_t kCastLoading = 0xE578;
  // Independent of `triangleAlert` and `circleAlert`, which take their code points from the
  // `lucide` namespace; choosing another one here leaves those two as they are.
  static constexpr char32_t kSearchWarning = 0xE08D;
  // Smart search: a suggestion's trailing arrow, the cancel square.
  static constexpr char32_t kSmartSuggestion = 0xE04B;
  // Like the constants above, this is invisible to QML: a static constexpr member is not part of
  // the meta-object, so views get the value only through a property. These numbers lie in
  // Unicode's private use area, which has no standard pictures, so text holding them must be set
  // in the icon font that assigns them.
  static constexpr char32_t kSmartCancel = 0xE167;

  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString arrowDown READ arrowDown CONSTANT)
  Q_PROPERTY(QString arrowLeft READ arrowLeft CONSTANT)
  Q_PROPERTY(QString arrowUp READ arrowUp CONSTANT)
  Q_PROPERTY(QString check READ check CONSTANT)
  Q_PROPERTY(QString chevronDown READ chevronDown CONSTANT)
  Q_PROPERTY(QString chevronRight READ chevronRight CONSTANT)
  Q_PROPERTY(QString circle READ circle CONSTANT)
  Q_PROPERTY(QString circleAlert READ circleAlert CONSTANT)
  Q_PROPERTY(QString circleCheck READ circleCheck CONSTANT)
  Q_PROPERTY(QString circleDot READ circleDot CONSTANT)
  Q_PROPERTY(QString copy READ copy CONSTANT)
  Q_PROPERTY(QString download READ download CONSTANT)
  Q_PROPERTY(QString ellipsis READ ellipsis CONSTANT)
  Q_PROPERTY(QString eye READ eye CONSTANT)
  Q_PROPERTY(QString eyeOff READ eyeOff CONSTANT)
  Q_PROPERTY(QString filter READ filter CONSTANT)
  Q_PROPERTY(QString folderOpen READ folderOpen CONSTANT)
  Q_PROPERTY(QString gripHorizontal READ gripHorizontal CONSTANT)
  Q_PROPERTY(QString house READ house CONSTANT)
  Q_PROPERTY(QString inbox READ inbox CONSTANT)
  Q_PROPERTY(QString info READ info CONSTANT)
  Q_PROPERTY(QString loaderCircle READ loaderCircle CONSTANT)
  Q_PROPERTY(QString logOut READ logOut CONSTANT)
  Q_PROPERTY(QString list READ list CONSTANT)
  Q_PROPERTY(QString plus READ plus CONSTANT)
  Q_PROPERTY(QString minus READ minus CONSTANT)
  Q_PROPERTY(QString link READ link CONSTANT)
  Q_PROPERTY(QString lockKeyhole READ lockKeyhole CONSTANT)
  Q_PROPERTY(QString userRound READ userRound CONSTANT)
  Q_PROPERTY(QString userRoundCog READ userRoundCog CONSTANT)
  Q_PROPERTY(QString usersRound READ usersRound CONSTANT)
  Q_PROPERTY(QString pencil READ pencil CONSTANT)
  Q_PROPERTY(QString chevronUp READ chevronUp CONSTANT)
  Q_PROPERTY(QString refreshCw READ refreshCw CONSTANT)
  Q_PROPERTY(QString rotateCcw READ rotateCcw CONSTANT)
  Q_PROPERTY(QString send READ send CONSTANT)
  Q_PROPERTY(QString settings READ settings CONSTANT)
  Q_PROPERTY(QString star READ star CONSTANT)
  Q_PROPERTY(QString trash2 READ trash2 CONSTANT)
  Q_PROPERTY(QString triangleAlert READ triangleAlert CONSTANT)
  Q_PROPERTY(QString play READ play CONSTANT)
  Q_PROPERTY(QString circlePlay READ circlePlay CONSTANT)
  Q_PROPERTY(QString tv READ tv CONSTANT)
  Q_PROPERTY(QString wifiOff READ wifiOff CONSTANT)
  Q_PROPERTY(QString x READ x CONSTANT)
  Q_PROPERTY(QString tvMinimal READ tvMinimal CONSTANT)
  Q_PROPERTY(QString clapperboard READ clapperboard CONSTANT)
  Q_PROPERTY(QString film READ film CONSTANT)
  Q_PROPERTY(QString imageOff READ imageOff CONSTANT)
  Q_PROPERTY(QString search READ search CONSTANT)
  Q_PROPERTY(QString microphone READ microphone CONSTANT)
  Q_PROPERTY(QString listening READ listening CONSTANT)
  Q_PROPERTY(QString backspace READ backspace CONSTANT)
  Q_PROPERTY(QString recentSearch READ recentSearch CONSTANT)
  Q_PROPERTY(QString clearRecentSearches READ clearRecentSearches CONSTANT)
  Q_PROPERTY(QString noResults READ noResults CONSTANT)
  Q_PROPERTY(QString discover READ discover CONSTANT)
  Q_PROPERTY(QString searchLoading READ searchLoading CONSTANT)
  Q_PROPERTY(QString castLoading READ castLoading CONSTANT)
  Q_PROPERTY(QString searchWarning READ searchWarning CONSTANT)
  Q_PROPERTY(QString smartSuggestion READ smartSuggestion CONSTANT)
  Q_PROPERTY(QString smartCancel READ smartCancel CONSTANT)

 public:
  using QObject::QObject;
  // Returns a new object without a parent on each call, so whoever calls it has to settle who
  // deletes it. Several instances can exist side by side because they share and hold no state.
  // Both parameters are unnamed because the result does not depend on the engine.
  static Glyphs* create(QQmlEngine*, QJSEngine*) { return new Glyphs(); }

  // The accessors are const and build their string anew on each call, with no cache behind them.
  // Their names are bound to the property list: a READ entry that names a missing accessor does
  // not compile, so rename both together.
  QString arrowDown() const { return lucide::glyph(lucide::arrowDown); }
  QString arrowLeft() const { return lucide::glyph(lucide::arrowLeft); }
  QString arrowUp() const { return lucide::glyph(lucide::arrowUp); }
  QString check() const { return lucide::glyph(lucide::check); }
  QString chevronDown() const { return lucide::glyph(lucide::chevronDown); }
  QString chevronRight() const { return lucide::glyph(lucide::chevronRight); }
  QString circle() const { return lucide::glyph(lucide::circle); }
  QString circleAlert() const { return lucide::glyph(lucide::circleAlert); }
  QString circleCheck() const { return lucide::glyph(lucide::circleCheck); }
  QString circleDot() const { return lucide::glyph(lucide::circleDot); }
  QString copy() const { return lucide::glyph(lucide::copy); }
  QString download() const { return lucide::glyph(lucide::download); }
  QString ellipsis() const { return lucide::glyph(lucide::ellipsis); }
  // The class keeps no shown or hidden state; a view that toggles has to choose between `eye` and
  // `eyeOff` itself.
  QString eye() const { return lucide::glyph(lucide::eye); }
  QString eyeOff() const { return lucide::glyph(lucide::eyeOff); }
  QString filter() const { return lucide::glyph(lucide::filter); }
  QString folderOpen() const { return lucide::glyph(lucide::folderOpen); }
  QString gripHorizontal() const { return lucide::glyph(lucide::gripHorizontal); }
  QString house() const { return lucide::glyph(lucide::house); }
  QString inbox() const { return lucide::glyph(lucide::inbox); }
  QString info() const { return lucide::glyph(lucide::info); }
  QString loaderCircle() const { return lucide::glyph(lucide::loaderCircle); }
  QString logOut() const { return lucide::glyph(lucide::logOut); }
  // The code point is written in place here, so a change to this glyph is made in this accessor
  // and not in a constant.
  QString list() const { return lucide::glyph(0xE106); }
  QString plus() const { return lucide::glyph(lucide::plus); }
  QString minus() const { return lucide::glyph(lucide::minus); }
  QString link() const { return lucide::glyph(lucide::link); }
  QString lockKeyhole() const { return lucide::glyph(lucide::lockKeyhole); }
  QString userRound() const { return lucide::glyph(lucide::userRound); }
  QString userRoundCog() const { return lucide::glyph(lucide::userRoundCog); }
  QString usersRound() const { return lucide::glyph(lucide::usersRound); }
  QString pencil() const { return lucide::glyph(lucide::pencil); }
  QString chevronUp() const { return lucide::glyph(lucide::chevronUp); }
  QString refreshCw() const { return lucide::glyph(lucide::refreshCw); }
  QString rotateCcw() const { return lucide::glyph(lucide::rotateCcw); }
  QString send() const { return lucide::glyph(lucide::send); }
  QString settings() const { return lucide::glyph(lucide::settings); }
  QString star() const { return lucide::glyph(lucide::star); }
  QString trash2() const { return lucide::glyph(lucide::trash2); }
  QString triangleAlert() const { return lucide::glyph(lucide::triangleAlert); }
  QString play() const { return lucide::glyph(lucide::play); }
  QString circlePlay() const { return lucide::glyph(lucide::circlePlay); }
  QString tv() const { return lucide::glyph(lucide::tv); }
  QString wifiOff() const { return lucide::glyph(lucide::wifiOff); }
  QString x() const { return lucide::glyph(lucide::x); }
  QString tvMinimal() const { return lucide::glyph(lucide::tvMinimal); }
  QString clapperboard() const { return lucide::glyph(lucide::clapperboard); }
  QString film() const { return lucide::glyph(lucide::film); }
  // From here to the end the accessors read the private constants of this class, except
  // `search()`, which takes its code point from the `lucide` namespace.
  QString imageOff() const { return lucide::glyph(kImageOff); }
  QString search() const { return lucide::glyph(lucide::search); }
  QString microphone() const { return lucide::glyph(kMicrophone); }
  QString listening() const { return lucide::glyph(kListening); }
  QString backspace() const { return lucide::glyph(kBackspace); }
  QString recentSearch() const { return lucide::glyph(kRecentSearch); }
  QString clearRecentSearches() const { return lucide::glyph(kClearRecentSearches); }
  QString noResults() const { return lucide::glyph(kNoResults); }
  QString discover() const { return lucide::glyph(kDiscover); }
  QString searchLoading() const { return lucide::glyph(kSearchLoading); }
  QString castLoading() const { return lucide::glyph(kCastLoading); }
  QString searchWarning() const { return lucide::glyph(kSearchWarning); }
  QString smartSuggestion() const { return lucide::glyph(kSmartSuggestion); }
  QString smartCancel() const { return lucide::glyph(kSmartCancel); }
};

}  // namespace ombrix
