#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>

#include "app/kit/content_model.h"
#include "app/sources/edit_source_sheet_model.h"
#include "base/async/clock.h"
#include "core/sources/source.h"
#include "core/sources/sync_progress.h"
#include "providers/first_setup_cells.h"
#include "runtime/state/container.h"

namespace ombrix {

class AppContext;
class SharedCompletion;

struct SourcesPageServices {
  state::ProviderContainer* container = nullptr;  // outlives the page and its syncs
  // A snack bar for `duration`, leaving the one shown in place.
  std::function<void(const QString&, Millis duration)> showSnackBar;
  // A 4-second toast.
  std::function<void(const QString&)> showToast;
  std::function<void(const std::string&)> push;
  std::function<void(const std::string&)> go;
  std::function<bool()> canPop;
  std::function<void()> pop;
  std::string languageCode = "en";
  Clock* clock = nullptr;  // default: the system clock
  // The first setup whose library import is pending (default:
  // `firstSetupImportProvider`) and its retry (default: the start-up sync's).
  std::function<std::optional<FirstSetup>()> pendingFirstImport;
  std::function<QCoro::Task<void>(std::string profileId, std::string sourceId)> retryFirstImport;
};

// The cards of the sources page as a list model with the roles "sourceId",
// "card" (the map of `SourcesPageModel::cardOf`) and "actions" (its menu,
// `SourceCardAction` values). Updating it with the
// same ids in the same order changes rows in place, so a card keeps its
// focus and its open menu while its sync progresses.
class SourceCardList : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Made by the sources page")
  Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

 public:
  // A card's Xtream account section ("accountState"): not shown (collapsed,
  // or no Xtream account), loading, its rows, or the failed read.
  enum class AccountState { Hidden, Loading, Loaded, Failed };
  Q_ENUM(AccountState)
  // The colour of a value on a card's information panel ("tone" of a row).
  enum class Tone { Plain, Success, Error, Warning };
  Q_ENUM(Tone)

  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  void update(QVariantList cards);
  const QVariantList& cards() const { return cards_; }

 signals:
  void countChanged();

 private:
  QVariantList cards_;
};

// "/settings/sources": the profile's source cards with their menus and live
// sync progress, the sync of all sources, the page's source actions (from
// the option rows and the route's "sourceAction"), and the dialogs and
// sheets these open (removal question, source choice, edit sheet).
//
// Syncs and edits run on the container; they go on when the page closes,
// and only what they show needs the page.
//
// Thread affinity: the UI thread.
class SourcesPageModel : public ContentModel {
  Q_OBJECT
  QML_ELEMENT
  // Run once after the sources have loaded (the route's "sourceAction").
  Q_PROPERTY(QString sourceAction READ sourceAction WRITE setSourceAction NOTIFY contentChanged)
  Q_PROPERTY(ombrix::SourcesPageModel::View view READ view NOTIFY changed)
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
  // The cards in page order (see `cardOf`).
  Q_PROPERTY(ombrix::SourceCardList* cards READ cardList CONSTANT)
  Q_PROPERTY(bool showSyncAll READ showSyncAll NOTIFY changed)
  Q_PROPERTY(bool syncAllRunning READ syncAllRunning NOTIFY changed)
  Q_PROPERTY(QString syncAllProgress READ syncAllProgress NOTIFY changed)
  // The question shown now (none: no dialog).
  Q_PROPERTY(bool dialogOpen READ dialogOpen NOTIFY dialogChanged)
  Q_PROPERTY(QString dialogTitle READ dialogTitle NOTIFY dialogChanged)
  Q_PROPERTY(QString dialogMessage READ dialogMessage NOTIFY dialogChanged)
  Q_PROPERTY(QString dialogConfirm READ dialogConfirm NOTIFY dialogChanged)
  Q_PROPERTY(bool dialogDestructive READ dialogDestructive NOTIFY dialogChanged)
  // The source choice sheet: {id, name} rows, empty when closed.
  Q_PROPERTY(QVariantList choiceRows READ choiceRows NOTIFY choiceChanged)
  // The edit sheet open now, or null.
  Q_PROPERTY(ombrix::EditSourceSheetModel* editor READ editor NOTIFY editorChanged)
  // The information sheet open now: the card map of its source (the account
  // section read as on an expanded card), empty when closed.
  Q_PROPERTY(QVariantMap infoSheet READ infoSheet NOTIFY changed)

 public:
  enum class View { Loading, Error, Empty, List };
  Q_ENUM(View)

  explicit SourcesPageModel(QObject* parent = nullptr);
  SourcesPageModel(SourcesPageServices services, QObject* parent = nullptr);
  ~SourcesPageModel() override;

  QString sourceAction() const { return sourceAction_; }
  void setSourceAction(const QString& action);

  View view() const;
  QString errorText() const { return errorText_; }
  // The card maps in page order.
  QVariantList cards() const;
  SourceCardList* cardList() const { return cardList_; }
  bool showSyncAll() const { return sources_.size() > 1; }
  bool syncAllRunning() const { return syncAllRunning_; }
  QString syncAllProgress() const;
  bool dialogOpen() const { return dialog_.has_value(); }
  QString dialogTitle() const { return dialog_ ? dialog_->title : QString(); }
  QString dialogMessage() const { return dialog_ ? dialog_->message : QString(); }
  QString dialogConfirm() const { return dialog_ ? dialog_->confirm : QString(); }
  bool dialogDestructive() const { return dialog_ && dialog_->destructive; }
  QVariantList choiceRows() const;
  EditSourceSheetModel* editor() const { return editor_; }
  QVariantMap infoSheet() const;

  // A card's menu item (the values of `sourceCardActions`).
  Q_INVOKABLE void runCardAction(const QString& sourceId, const QString& action);
  QCoro::Task<void> handleAction(std::string sourceId, std::string action);
  // The card's "Source info" row.
  Q_INVOKABLE void toggleInfo(const QString& sourceId);
  // The card's information button: the information sheet of the source;
  // closed again by the sheet (or when the source leaves the page).
  Q_INVOKABLE void openInfoSheet(const QString& sourceId);
  Q_INVOKABLE void closeInfoSheet();
  // A card swiped away: asks, then removes it; false while it springs back.
  Q_INVOKABLE void swipeRemove(const QString& sourceId);
  QCoro::Task<bool> removeBySwipe(std::string sourceId);
  // The retry of a card's sync error banner.
  Q_INVOKABLE void retryServerSync(const QString& sourceId);
  // The sync-all pill.
  Q_INVOKABLE void syncAll();
  QCoro::Task<void> syncAllSources(std::vector<Source> sources);
  // An option row or a route action ("refresh-schedule", "diagnostic",
  // "edit-epg", "edit-first-source:<id>"); failures become a snack bar.
  Q_INVOKABLE void chooseSourceAction(const QString& action);
  QCoro::Task<void> chooseAction(std::string action);
  QCoro::Task<void> performSourceAction(std::string action);
  // The failed list's retry.
  Q_INVOKABLE void retryLoad();
  // The dialog's buttons (false: cancel, Escape, a tap outside).
  Q_INVOKABLE void answerDialog(bool yes);
  // The choice sheet: a source, or none ("" closes it).
  Q_INVOKABLE void choose(const QString& sourceId);
  // Add a source (the add pill).
  Q_INVOKABLE void addSource();

  // The card map of one source: id, name, active, readOnly, shared,
  // shareUntil, typeLine, syncing, phaseLabel, progressDeterminate,
  // progressValue, countsText, syncedText, expanded, scheduleSummary,
  // countRows, showLegend, xtreamAccount, accountRows, accountState (a
  // SourceCardList::AccountState), accountError, m3uNote,
  // actions, swipeable, serverSyncing, serverPhase, serverCurrent,
  // serverTotal, errorBanner, errorTitle, errorHint.
  QVariantMap cardOf(const Source& source) const;
  const std::vector<Source>& sources() const { return sources_; }
  // The container the page runs on (the page's rows read it too).
  state::ProviderContainer* container() const { return services_.container; }

  // Starts the page without a scene (tests).
  void start();

  void componentComplete() override;

 signals:
  void changed();
  void dialogChanged();
  void choiceChanged();
  void editorChanged();
  // The information sheet opened or closed.
  void infoSheetChanged();

 private:
  struct Dialog {
    QString title, message, confirm;
    bool destructive = false;
    std::shared_ptr<SharedCompletion> done;
    std::shared_ptr<bool> answer;
  };
  QCoro::Task<bool> ask(QString title, QString message, QString confirm, bool destructive);
  QCoro::Task<std::optional<Source>> pickSource(std::vector<Source> candidates);
  QCoro::Task<std::optional<SourceEditKind>> openEditor(Source source, bool focusEpg);
  QCoro::Task<void> syncOne(Source source);
  QCoro::Task<void> toggleActive(Source source);
  QCoro::Task<void> removeFromProfile(Source source);
  QCoro::Task<void> removeShare(Source source);
  void onSources();
  void refreshCards();
  void watchCard(const std::string& sourceId);
  bool shows(const std::string& sourceId) const;
  std::optional<Source> sourceById(const std::string& sourceId) const;
  void snack(const QString& text, Millis duration = Millis(4000)) const;
  void maybeRunSourceAction();

  SourceCardList* cardList_ = new SourceCardList(this);
  SourcesPageServices services_;
  QString sourceAction_;
  bool sourceActionHandled_ = false;
  bool started_ = false;
  std::vector<Source> sources_;
  bool loaded_ = false;
  QString errorText_;
  std::set<std::string> expanded_;
  std::string infoSheetId_;
  state::ProviderSubscription infoSheetAccount_;
  std::map<std::string, SyncProgress> progress_;
  std::map<std::string, std::vector<state::ProviderSubscription>> cardSubscriptions_;
  bool syncAllRunning_ = false;
  int syncAllIndex_ = 0;
  int syncAllTotal_ = 0;
  std::optional<Dialog> dialog_;
  std::vector<Source> choices_;
  std::shared_ptr<SharedCompletion> choiceDone_;
  std::shared_ptr<std::optional<Source>> choice_;
  QPointer<EditSourceSheetModel> editor_;
  std::vector<state::ProviderSubscription> subscriptions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
