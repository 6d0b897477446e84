// The language switch in the whole application: the appearance settings'
// language row chosen by the keyboard (German), every page passed through
// (the settings, Home with its sections, Movies, Series, the Live tab with
// its chips, Replay and a channel's past programmes by day, a film's page,
// the lists and a list) showing its texts in German at once, the pages
// made in English before the switch included; then back to English by the
// mouse, and the same pages without a German word left.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include <QMetaMethod>
#include <QMetaProperty>
#include <QRegularExpression>

#include "app/home/home_tab_model.h"
#include "app/live/live_tab_model.h"
#include "providers/browse_cells.h"
#include "providers/custom_list_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/l10n/date_pattern_format.h"
#include "support/app_walk.h"

namespace ombrix {
namespace {

using namespace std::chrono_literals;
using test::processEventsUntil;

// The texts of the catalogue of `from` that read otherwise in `to`, with
// their keys: the fixed messages and the messages of one integer (counted
// from 0 to 100). A text of the other language seen on screen is one that
// did not follow the switch.
std::map<QString, std::string> textsOnlyIn(const AppLocale& from, const AppLocale& to) {
  const auto a = lookupAppLocalizations(from);
  const auto b = lookupAppLocalizations(to);
  const QMetaObject& meta = AppLocalizations::staticMetaObject;
  std::map<QString, std::string> out;
  for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
    const QMetaProperty p = meta.property(i);
    if (QByteArrayView(p.name()) == "localeName") continue;
    const QString there = p.read(a.get()).toString();
    if (!there.isEmpty() && there != p.read(b.get()).toString()) out[there] = p.name();
  }
  for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
    const QMetaMethod m = meta.method(i);
    if (m.methodType() != QMetaMethod::Method || m.parameterCount() != 1 ||
        m.parameterMetaType(0) != QMetaType::fromType<qint64>())
      continue;
    for (qint64 n = 0; n <= 100; ++n) {
      QString there;
      QString here;
      m.invoke(a.get(), Qt::DirectConnection, Q_RETURN_ARG(QString, there), Q_ARG(qint64, n));
      m.invoke(b.get(), Qt::DirectConnection, Q_RETURN_ARG(QString, here), Q_ARG(qint64, n));
      if (!there.isEmpty() && there != here) out[there] = m.name().toStdString();
    }
  }
  return out;
}

class LanguageWalk : public test::AppWalk {
 protected:
  void SetUp() override {
    AppWalk::SetUp();
    englishOnly = textsOnlyIn({"en", ""}, {"de", ""});
    germanOnly = textsOnlyIn({"de", ""}, {"en", ""});
    // The panel's category names ("News", "Sports") are the source's own
    // words, whatever the language.
    const tools::PanelCatalogue& c = panel.catalogue();
    for (const tools::PanelKind kind :
         {tools::PanelKind::live, tools::PanelKind::movie, tools::PanelKind::series}) {
      for (const tools::PanelCategory& category : c.categories(kind)) {
        englishOnly.erase(QString::fromStdString(category.name));
        germanOnly.erase(QString::fromStdString(category.name));
      }
    }
  }

  // The drawn texts under the window (shown items only, popups included)
  // that are one of `foreign`'s, as "key: text" lines.
  std::set<std::string> drawnTexts(const std::map<QString, std::string>& foreign) const {
    std::set<std::string> found;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
      if (!item->isVisible() || item->opacity() == 0) return;
      // The genre chips after "All" name the backend's genres in its words
      // (TMDB's names come in English, French, Spanish and Turkish).
      if (item->objectName().startsWith(QLatin1String("genreChip-")) &&
          item->objectName() != QLatin1String("genreChip-0"))
        return;
      if (item->inherits("QQuickText") || item->inherits("QQuickTextInput")) {
        const QString text = item->property("text").toString().trimmed();
        if (auto it = foreign.find(text); it != foreign.end())
          found.insert(it->second + ": " + text.toStdString() + " (in " + pathOf(item) + ")");
      }
      for (QQuickItem* child : item->childItems()) walk(child);
    };
    walk(window->contentItem());
    return found;
  }
  // The named items above `item`, for a failure's message.
  static std::string pathOf(QQuickItem* item) {
    std::string path;
    for (QQuickItem* at = item->parentItem(); at; at = at->parentItem()) {
      if (!at->objectName().isEmpty()) path += at->objectName().toStdString() + " < ";
    }
    return path;
  }
  // Waits until nothing drawn reads in the language left (a page's texts
  // may come a frame after its model's).
  void expectNoneOf(const std::map<QString, std::string>& foreign, const char* where) {
    std::set<std::string> left;
    const bool clean = processEventsUntil(
        [&] {
          frame();
          left = drawnTexts(foreign);
          return left.empty();
        },
        5s);
    if (clean) return;
    std::string lines;
    for (const std::string& line : left) lines += "\n  " + line;
    ADD_FAILURE() << where << " still shows the other language:" << lines;
  }
  // A drawn text that reads exactly `text`.
  bool draws(const QString& text, std::chrono::milliseconds within = 10s) {
    return processEventsUntil(
        [&] {
          frame();
          std::function<bool(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (!item->isVisible() || item->opacity() == 0) return false;
            if (item->inherits("QQuickText") && item->property("text").toString() == text)
              return true;
            for (QQuickItem* child : item->childItems())
              if (walk(child)) return true;
            return false;
          };
          return walk(window->contentItem());
        },
        within);
  }

  // The drawn texts under the item named `name` (a failure's message).
  std::string textsUnder(const QString& name) const {
    std::string out;
    QQuickItem* root = visible(name);
    if (!root) return name.toStdString() + " is not shown";
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
      if (!item->isVisible()) return;
      if (item->inherits("QQuickText"))
        out += "[" + item->property("text").toString().toStdString() + "] ";
      for (QQuickItem* child : item->childItems()) walk(child);
    };
    walk(root);
    return out;
  }
  // Scrolls Home's feed until its section `id` is on screen (the feed makes
  // its rows as they come into view).
  bool showHomeSection(const QString& id) {
    return processEventsUntil(
        [&] {
          QQuickItem* feed = visible("homeFeed");
          if (!feed) return false;
          QQuickItem* section = visible("homeSection-" + id);
          qreal by = feed->height() / 2;
          if (section) {
            const qreal top = section->mapToScene(QPointF(0, 0)).y();
            if (top >= 0 && top + 40 <= window->height()) return true;
            by = top - window->height() / 3.0;
          }
          const qreal origin = feed->property("originY").toReal();
          const qreal end = origin + feed->property("contentHeight").toReal() - feed->height();
          const qreal y = feed->property("contentY").toReal() + by;
          feed->setProperty("contentY", std::clamp(y, origin, std::max(origin, end)));
          frame();
          return false;
        },
        10s);
  }
  LiveTabModel* liveTab() {
    QQuickItem* view = visible("liveTabView");
    return view ? view->property("model").value<LiveTabModel*>() : nullptr;
  }
  // The rail's entry `item` ("home", "movies", "series", "live"), clicked
  // (again while a cover over the shell still takes the click) until
  // `shown` holds.
  void openTab(const char* item, const std::function<bool()>& shown) {
    const QString name = QStringLiteral("side-navigation-") + QLatin1String(item);
    ASSERT_TRUE(processEventsUntil(
        [&] {
          if (shown()) return true;
          if (QQuickItem* entry = visible(name)) click(entry);
          return shown();
        },
        20s))
        << item;
  }
  // The language row of the appearance page, its chooser opened by Enter
  // and the option reading `label` chosen with the arrows and Enter.
  void chooseLanguageByKeys(const QString& label) {
    content()->router()->push("/settings");
    ASSERT_TRUE(at("/settings"));
    content()->router()->push("/settings/display");
    ASSERT_TRUE(at("/settings/display"));
    ASSERT_TRUE(processEventsUntil([&] { return visible("appLanguageRow") != nullptr; }, 10s));
    ASSERT_TRUE(tabTo("appLanguageRow"));
    tap(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return chooserOpen(); }, 10s));
    for (int i = 0; i < 12 && optionTitle() != label; ++i) tap(Qt::Key_Down);
    ASSERT_EQ(optionTitle(), label);
    tap(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return chooserClosed(); }, 10s));
  }
  // The row's chooser is shown (its popup, not an item of the tree).
  bool chooserOpen() const {
    QQuickItem* row = visible("appLanguageRow");
    QObject* chooser = row ? row->property("dialog").value<QObject*>() : nullptr;
    return chooser && chooser->property("opened").toBool();
  }
  bool chooserClosed() const {
    QQuickItem* row = visible("appLanguageRow");
    QObject* chooser = row ? row->property("dialog").value<QObject*>() : nullptr;
    return !chooser || !chooser->property("visible").toBool();
  }
  QString optionTitle() const {
    QQuickItem* focused = window->activeFocusItem();
    for (QQuickItem* at = focused; at; at = at->parentItem()) {
      if (at->objectName().startsWith(QLatin1String("languageOption-")))
        return at->property("title").toString();
    }
    return {};
  }
  // The same by the mouse: a click on the row, then on the option.
  void chooseLanguageByMouse(const QString& label) {
    content()->router()->push("/settings");
    ASSERT_TRUE(at("/settings"));
    content()->router()->push("/settings/display");
    ASSERT_TRUE(at("/settings/display"));
    ASSERT_TRUE(processEventsUntil([&] { return visible("appLanguageRow") != nullptr; }, 10s));
    click(visible("appLanguageRow"));
    ASSERT_TRUE(processEventsUntil([&] { return chooserOpen(); }, 10s));
    QQuickItem* option = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
      for (int i = 0; i < 12 && !option; ++i) {
        QQuickItem* row = visible("languageOption-" + QString::number(i));
        if (row && row->property("title").toString() == label) option = row;
      }
      return option != nullptr;
    }));
    click(option);
    ASSERT_TRUE(processEventsUntil([&] { return chooserClosed(); }, 10s));
  }

  // Every page the walk passes through, each checked against `foreign`.
  void passThePages(const std::map<QString, std::string>& foreign) {
    expectNoneOf(foreign, "the appearance settings");
    tap(Qt::Key_Escape);
    ASSERT_TRUE(at("/settings"));
    expectNoneOf(foreign, "the settings");
    tap(Qt::Key_Escape);
    ASSERT_TRUE(at("/home"));
    ASSERT_NO_FATAL_FAILURE(openTab("home", [&] { return homeRowShows("recentMovies"); }));
    expectNoneOf(foreign, "Home");
    ASSERT_NO_FATAL_FAILURE(openTab("movies", [&] { return visible("moviesTab"); }));
    expectNoneOf(foreign, "Movies");
    ASSERT_NO_FATAL_FAILURE(openTab("series", [&] { return visible("seriesTab"); }));
    expectNoneOf(foreign, "Series");
    ASSERT_NO_FATAL_FAILURE(openTab(
        "live", [&] { return liveTab() && liveTab()->status() == LiveTabModel::Status::content; }));
    expectNoneOf(foreign, "the Live tab");
    // Replay: a channel's past programmes, their days named in the language.
    // (The mode chip clicked until the list shows: a loaded machine may still
    // be placing the tab under the first click, and a second one changes
    // nothing.)
    ASSERT_TRUE(processEventsUntil([&] { return visible("liveModeReplay") != nullptr; }));
    ASSERT_TRUE(processEventsUntil([&] {
      if (!visible("catchupChannel_0")) click(visible("liveModeReplay"));
      return visible("catchupChannel_0") != nullptr;
    }));
    expectNoneOf(foreign, "Replay");
    click(visible("catchupChannel_0"));
    ASSERT_TRUE(processEventsUntil([&] { return visible("catchupDay_0") != nullptr; }, 20s));
    expectNoneOf(foreign, "the replay sheet");
    expectWeekdayChips();
    tap(Qt::Key_Escape);
    ASSERT_TRUE(processEventsUntil([&] { return visible("catchupDay_0") == nullptr; }));
    click(visible("liveModeLive"));
    // A film's page.
    content()->router()->push(QString::fromStdString("/channel/" + filmId));
    ASSERT_TRUE(processEventsUntil([&] { return visible("detailHeader") != nullptr; }, 20s));
    expectNoneOf(foreign, "a film's page");
    tap(Qt::Key_Escape);
    ASSERT_TRUE(at("/home"));
    content()->router()->push("/lists");
    ASSERT_TRUE(at("/lists"));
    expectNoneOf(foreign, "the lists");
    content()->router()->push(QString::fromStdString("/lists/" + listId));
    ASSERT_TRUE(at(QString::fromStdString("/lists/" + listId)));
    expectNoneOf(foreign, "a list");
    tap(Qt::Key_Escape);
    tap(Qt::Key_Escape);
    ASSERT_TRUE(at("/home"));
  }

  // The replay sheet's day chips read "<weekday> dd/MM" with the weekday in
  // the interface language.
  void expectWeekdayChips() {
    const MessageCatalogue& catalogue = AppLocalizations::instance().catalogue();
    QStringList weekdays;
    for (int d = 0; d < 7; ++d) {
      QString name = formatDatePattern(catalogue, DateTime::local(2026, 3, 2 + d, 12), "EEEE");
      name[0] = name[0].toUpper();
      weekdays << name;
    }
    const QRegularExpression form(QStringLiteral("^(\\S+) (\\d\\d)/(\\d\\d)$"));
    for (int i = 0; QQuickItem* chip = visible("catchupDay_" + QString::number(i)); ++i) {
      const QString text = chip->property("text").toString();
      const QRegularExpressionMatch match = form.match(text);
      EXPECT_TRUE(match.hasMatch() && weekdays.contains(match.captured(1)))
          << "day chip " << i << ": " << text.toStdString() << " in " << catalogue.localeName();
    }
  }

  std::string filmId;
  std::map<QString, std::string> englishOnly;
  std::map<QString, std::string> germanOnly;
  std::string listId;
};

TEST_F(LanguageWalk, GermanAndBackFollowEveryPageAtOnce) {
  knowThePanelsTitles();
  launch();
  ASSERT_NO_FATAL_FAILURE(signUpAndOnboard("language-walker@example.com", panel));
  ASSERT_TRUE(uncovered());
  const auto films =
      test::await(content()->container().read(recentlyAddedRailProvider("movie").future()));
  ASSERT_FALSE(films.empty());
  filmId = films.front()->id;
  auto actions = content()->container().read(customListActionsProvider);
  listId = test::await(actions->create("Abend", std::nullopt, "movie")).id;
  // Every page once in English, so that each holds its views when the
  // language changes under it.
  ASSERT_NO_FATAL_FAILURE(openTab("home", [&] { return homeRowShows("recentMovies"); }));
  const auto english = lookupAppLocalizations({"en", ""});
  const auto german = lookupAppLocalizations({"de", ""});
  ASSERT_TRUE(showHomeSection("recentMovies"));
  ASSERT_TRUE(draws(english->recentlyAddedMovies()));
  ASSERT_NO_FATAL_FAILURE(openTab("movies", [&] { return visible("moviesTab"); }));
  ASSERT_NO_FATAL_FAILURE(openTab("series", [&] { return visible("seriesTab"); }));
  ASSERT_NO_FATAL_FAILURE(openTab(
      "live", [&] { return liveTab() && liveTab()->status() == LiveTabModel::Status::content; }));
  ASSERT_TRUE(draws(english->favorites()));

  ASSERT_NO_FATAL_FAILURE(chooseLanguageByKeys("Deutsch"));
  ASSERT_TRUE(processEventsUntil([] { return AppLocalizations::instance().localeName() == "de"; }));
  ASSERT_NO_FATAL_FAILURE(passThePages(englishOnly));
  ASSERT_NO_FATAL_FAILURE(openTab("home", [&] { return homeRowShows("recentMovies"); }));
  ASSERT_TRUE(showHomeSection("recentMovies"));
  EXPECT_TRUE(draws(german->recentlyAddedMovies())) << textsUnder("homeSection-recentMovies");
  ASSERT_NO_FATAL_FAILURE(openTab(
      "live", [&] { return liveTab() && liveTab()->status() == LiveTabModel::Status::content; }));
  EXPECT_TRUE(draws(german->favorites()));

  ASSERT_NO_FATAL_FAILURE(chooseLanguageByMouse("English"));
  ASSERT_TRUE(processEventsUntil([] { return AppLocalizations::instance().localeName() == "en"; }));
  ASSERT_NO_FATAL_FAILURE(passThePages(germanOnly));
  ASSERT_NO_FATAL_FAILURE(openTab(
      "live", [&] { return liveTab() && liveTab()->status() == LiveTabModel::Status::content; }));
  EXPECT_TRUE(draws(english->favorites()));
}

}  // namespace
}  // namespace ombrix
