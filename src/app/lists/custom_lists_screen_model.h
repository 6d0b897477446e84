#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "app/kit/content_model.h"
#include "app/lists/list_actions_model.h"
#include "app/lists/list_screen_services.h"
#include "models/custom_list.h"
#include "runtime/state/container.h"

namespace ombrix {

// The enums of the list screens (QML: `ListsView.Kind`).
namespace lists_view {
Q_NAMESPACE
QML_NAMED_ELEMENT(ListsView)
enum class Kind { loading, failed, empty, content };
Q_ENUM_NS(Kind)
}  // namespace lists_view

// The cards' columns: 4 on TV, 3 on a large screen, else 2, divided by the
// card scale and taken to the nearest integer (halves up).
int listGridColumns(qreal width, qreal cardScale, bool tv);

// "/lists" (CustomListsScreen.qml): the profile's own lists and the lists it
// follows as two tabs of cards. The reorder action shows on the own tab
// with at least two lists when the service orders them; create always.
// Cards are maps {id, name, glyph, countText, coverUrl, readOnly,
// longPress}; covers follow their cells one card at a time. A followed
// list's cover is the first usable poster of its first item page, never for
// a kids profile and never read for an empty list.
//
// Thread affinity: the UI thread.
class CustomListsScreenModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int tabIndex READ tabIndex WRITE setTabIndex NOTIFY tabChanged)
  Q_PROPERTY(bool showReorder READ showReorder NOTIFY changed)
  Q_PROPERTY(ombrix::lists_view::Kind ownKind READ ownKind NOTIFY changed)
  Q_PROPERTY(ombrix::lists_view::Kind sharedKind READ sharedKind NOTIFY changed)
  Q_PROPERTY(QVariantList ownCards READ ownCards NOTIFY changed)
  Q_PROPERTY(QVariantList sharedCards READ sharedCards NOTIFY changed)
  Q_PROPERTY(ombrix::ListActionsModel* actions READ actions NOTIFY servicesChanged)
  Q_PROPERTY(bool tv READ tv NOTIFY servicesChanged)
  Q_PROPERTY(QString reorderGlyph READ reorderGlyph CONSTANT)
  Q_PROPERTY(QString createGlyph READ createGlyph CONSTANT)
  Q_PROPERTY(QString emptyOwnGlyph READ emptyOwnGlyph CONSTANT)
  Q_PROPERTY(QString emptySharedGlyph READ emptySharedGlyph CONSTANT)
  Q_PROPERTY(QString lockGlyph READ lockGlyph CONSTANT)

 public:
  using Kind = lists_view::Kind;

  explicit CustomListsScreenModel(QObject* parent = nullptr);
  CustomListsScreenModel(ListScreenServices services, QObject* parent = nullptr);
  ~CustomListsScreenModel() override;
  void componentComplete() override;
  void start();

  int tabIndex() const { return tab_; }
  void setTabIndex(int index);
  bool showReorder() const;
  Kind ownKind() const { return ownKind_; }
  Kind sharedKind() const { return sharedKind_; }
  QVariantList ownCards() const;
  QVariantList sharedCards() const;
  ListActionsModel* actions() const { return actions_.get(); }
  bool tv() const { return services_.tv(); }
  static QString reorderGlyph();
  static QString createGlyph();
  static QString emptyOwnGlyph();
  static QString emptySharedGlyph();
  static QString lockGlyph();

  Q_INVOKABLE static int columns(qreal width, qreal cardScale, bool tv) {
    return listGridColumns(width, cardScale, tv);
  }
  Q_INVOKABLE void openOwn(int index);
  Q_INVOKABLE void openShared(int index);
  // The long press of an own card: the action menu, unless on TV or for a
  // read-only list.
  Q_INVOKABLE void longPress(int index);
  Q_INVOKABLE void retryOwn();
  Q_INVOKABLE void retryShared();
  Q_INVOKABLE void create();
  Q_INVOKABLE void reorder();

 signals:
  void changed();
  void tabChanged();
  void servicesChanged();
  // The reorder page of the lists themselves (`listId` empty) with `title`.
  void reorderRequested(const QString& listId, const QString& title);

 private:
  void showOwn();
  void showShared();
  void watchOwnCovers();
  void watchSharedCovers();

  ListScreenServices services_;
  std::unique_ptr<ListActionsModel> actions_;
  int tab_ = 0;
  bool reorderSupported_ = false;
  Kind ownKind_ = Kind::loading;
  Kind sharedKind_ = Kind::loading;
  std::vector<CustomList> own_;
  std::vector<CustomListSubscription> shared_;
  std::vector<std::optional<std::string>> ownCovers_;
  std::vector<std::optional<std::string>> sharedCovers_;
  std::vector<state::ProviderSubscription> subscriptions_;
  std::vector<state::ProviderSubscription> ownCoverSubscriptions_;
  std::vector<state::ProviderSubscription> sharedCoverSubscriptions_;
};

}  // namespace ombrix
