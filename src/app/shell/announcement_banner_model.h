#pragma once

#include <functional>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "app/kit/content_model.h"
#include "models/announcement_info.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppContext;
class Router;

// The look of a severity: its accent and its glyph.
struct AnnouncementStyle {
  enum class Accent { primary, warning, danger };
  Accent accent = Accent::primary;
  QString glyph;
};
AnnouncementStyle announcementStyleFor(const std::string& severity);

// Whether a banner looks at announcements on the current path: everywhere
// it is placed, or, for the sign-in banner (`loginOnly`), only on "/login"
// and "/tv-login".
bool announcementBannerRouteAllows(bool loginOnly, const std::optional<std::string>& path);

// What a banner shows: the announcement unless its dismissal key is the
// stored one, and on the sign-in pages only warnings and critical notices.
// `expandable`: the Home banner's collapsible preview, for "info" only.
struct AnnouncementBannerState {
  bool shown = false;
  std::string key;  // the dismissal key of the shown announcement
  bool expandable = false;
};
AnnouncementBannerState announcementBannerState(const std::optional<AnnouncementInfo>& info,
                                                const std::optional<std::string>& dismissedKey,
                                                bool loginOnly);

// The link a call to action may open: an http or https link with a host;
// none for anything else (local files and other handlers are never opened).
std::optional<QUrl> announcementCtaLink(const std::string& url);

struct AnnouncementBannerServices {
  state::ProviderContainer* container = nullptr;
  Router* router = nullptr;  // for the sign-in banner's route test
  // Opens a link with the system's handler; may throw (ignored).
  std::function<void(const QUrl&)> openUrl;
};

// The announcement banner (`AnnouncementBanner`): one laid over the top of
// every page for the sign-in pages (`loginOnly`), one on the Home tab. It
// watches the announcement and the dismissal cells only while its route
// test passes (so the sign-in banner fetches nothing elsewhere), and shows
// nothing until both cells have loaded or when either failed.
//
// QML sets `content` and `loginOnly`; the model starts when the component
// is complete. Thread affinity: the UI thread.
class AnnouncementBannerModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool loginOnly READ loginOnly WRITE setLoginOnly NOTIFY configChanged)
  Q_PROPERTY(bool shown READ shown NOTIFY changed)
  Q_PROPERTY(QString cardKey READ cardKey NOTIFY changed)
  Q_PROPERTY(QString message READ message NOTIFY changed)
  Q_PROPERTY(QString severity READ severity NOTIFY changed)
  Q_PROPERTY(QColor accent READ accent NOTIFY changed)
  Q_PROPERTY(QString glyph READ glyph NOTIFY changed)
  Q_PROPERTY(bool hasCta READ hasCta NOTIFY changed)
  Q_PROPERTY(QString ctaLabel READ ctaLabel NOTIFY changed)
  Q_PROPERTY(bool expandable READ expandable NOTIFY changed)
  Q_PROPERTY(QString closeLabel READ closeLabel NOTIFY changed)
  Q_PROPERTY(QString closeGlyph READ closeGlyph CONSTANT)
  Q_PROPERTY(QString expandLabel READ expandLabel NOTIFY changed)
  Q_PROPERTY(QString collapseLabel READ collapseLabel NOTIFY changed)
  Q_PROPERTY(QString expandGlyph READ expandGlyph CONSTANT)
  Q_PROPERTY(QString collapseGlyph READ collapseGlyph CONSTANT)

 public:
  // The banner's controls (`AnnouncementBannerControl`): the close icon in
  // a small circle, the call-to-action button, the text "Close".
  enum class Control { icon, cta, text };
  Q_ENUM(Control)

  explicit AnnouncementBannerModel(QObject* parent = nullptr);
  AnnouncementBannerModel(AnnouncementBannerServices services, bool loginOnly,
                          QObject* parent = nullptr);
  ~AnnouncementBannerModel() override;

  bool loginOnly() const { return loginOnly_; }
  void setLoginOnly(bool loginOnly);

  bool shown() const { return state_.shown; }
  QString cardKey() const;
  QString message() const;
  QString severity() const;
  QColor accent() const;
  QString glyph() const;
  bool hasCta() const { return state_.shown && info_ && info_->hasCta(); }
  QString ctaLabel() const;
  bool expandable() const { return state_.shown && state_.expandable; }
  QString closeLabel() const;
  QString closeGlyph() const;
  QString expandLabel() const;
  QString collapseLabel() const;
  QString expandGlyph() const;
  QString collapseGlyph() const;
  // Whether the Home preview can expand: with a call to action, or when the
  // message needs more than two lines.
  Q_INVOKABLE bool canExpand(int messageLines) const;

  // Stores the shown announcement's key; the banner hides once it is
  // written.
  Q_INVOKABLE void dismiss();
  // Opens the call to action's link (when it is a web link), then
  // dismisses; a link that cannot be opened still dismisses.
  Q_INVOKABLE void openCta();
  // The same, awaitable (tests).
  QCoro::Task<void> dismissShown();
  QCoro::Task<void> openCtaAndDismiss();

  void componentComplete() override;

 signals:
  void configChanged();
  void changed();

 private:
  void start();
  void stop();
  void followRoute();
  void updateWatching();
  void recompute();

  AnnouncementBannerServices services_;
  bool loginOnly_ = false;
  bool started_ = false;
  std::optional<std::string> currentPath_;
  int routerListener_ = 0;
  state::ProviderSubscription announcementSub_;
  state::ProviderSubscription dismissedSub_;
  bool watching_ = false;
  // Loaded values of the two cells (none while loading or failed).
  std::optional<std::optional<AnnouncementInfo>> announcement_;
  std::optional<std::optional<std::string>> dismissed_;
  std::optional<AnnouncementInfo> info_;
  AnnouncementBannerState state_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
