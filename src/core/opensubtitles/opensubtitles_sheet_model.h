#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <QAbstractListModel>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include "base/async/cancel_token.h"
#include "base/async/clock.h"
#include "base/async/shared_completion.h"
#include "core/opensubtitles/os_auth_state.h"
#include "core/opensubtitles/os_models.h"

namespace ombrix {

class OpenSubtitlesClient;
class OpenSubtitlesSubStorage;

// The language's own name of an OpenSubtitles language code (looked up
// lower-cased); a code outside the table comes back upper-cased.
QString openSubtitlesLanguageName(const std::string& code);
// The code a hit is listed under: its language code, else its language,
// lower-cased.
std::string openSubtitlesLanguageOf(const OsSubtitleFile& file);

// What the sheet searches for and what it does with a downloaded file.
struct OpenSubtitlesSheetRequest {
  std::string channelId;
  int64_t tmdbId = 0;
  std::optional<int> seasonNumber;
  std::optional<int> episodeNumber;
  // The saved file's path and its language code.
  std::function<void(const std::string& path, const std::string& language)> onDownloaded;
  // Shows a short message over the player.
  std::function<void(const QString& message, Millis duration)> showMessage;
};

// What the sheet reads and calls outside itself.
struct OpenSubtitlesSheetServices {
  std::shared_ptr<OpenSubtitlesClient> client;
  std::shared_ptr<OpenSubtitlesSubStorage> subStorage;
  // Books a finished download against the quota in use.
  std::function<QCoro::Task<void>(int64_t remaining, std::optional<DateTime> resetTime)>
      onDownloadCompleted;
  // The device's language code (withdrawn codes replaced).
  std::function<std::string()> deviceLanguage;
};

// The rows of the sheet's result list (roles: title, forced, hearingImpaired,
// uploader, downloading).
class OpenSubtitlesResultsModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Part of the subtitle packs sheet")

 public:
  enum Role {
    TitleRole = Qt::UserRole + 1,
    ForcedRole,
    HearingImpairedRole,
    UploaderRole,
    DownloadingRole
  };
  using QAbstractListModel::QAbstractListModel;

  void setFiles(std::vector<OsSubtitleFile> files);
  void setDownloading(std::optional<int64_t> fileId);
  const std::vector<OsSubtitleFile>& files() const { return files_; }
  // "Subtitle <id>" without a file name and a release.
  static QString titleOf(const OsSubtitleFile& file);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

 private:
  std::vector<OsSubtitleFile> files_;
  std::optional<int64_t> downloading_;
};

// The subtitle packs sheet over the player: searches OpenSubtitles for the
// title's TMDB id, narrows the hits to one language and to forced files,
// downloads the chosen file, stores and books it and hands it to the player.
//
// A new search cancels the previous one ("new search"); close() cancels both
// requests ("disposed"). A download whose bytes already arrived is still
// saved and booked after close(), but the player is not told.
//
// Thread affinity: the UI thread.
class OpenSubtitlesSheetModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("Opened by the player")
  Q_PROPERTY(bool loading READ loading NOTIFY changed)
  Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
  Q_PROPERTY(QStringList languageNames READ languageNames NOTIFY changed)
  // -1 while the selected language is not among them.
  Q_PROPERTY(int languageIndex READ languageIndex NOTIFY changed)
  Q_PROPERTY(bool forcedOnly READ forcedOnly NOTIFY changed)
  Q_PROPERTY(ombrix::OpenSubtitlesResultsModel* results READ results CONSTANT)
  Q_PROPERTY(bool connected READ connected NOTIFY quotaChanged)
  Q_PROPERTY(QString quotaText READ quotaText NOTIFY quotaChanged)
  Q_PROPERTY(bool quotaLow READ quotaLow NOTIFY quotaChanged)
  Q_PROPERTY(bool open READ isOpen NOTIFY changed)

 public:
  static constexpr Millis kMessageDuration{5000};

  OpenSubtitlesSheetModel(OpenSubtitlesSheetRequest request, OpenSubtitlesSheetServices services,
                          QObject* parent = nullptr);
  ~OpenSubtitlesSheetModel() override;

  bool loading() const { return loading_; }
  QString errorMessage() const { return errorMessage_.value_or(QString()); }
  bool hasError() const { return errorMessage_.has_value(); }
  QStringList languageNames() const;
  int languageIndex() const;
  const std::vector<std::pair<std::string, QString>>& availableLanguages() const {
    return languages_;
  }
  const std::string& selectedLanguage() const { return selectedLang_; }
  bool forcedOnly() const { return forcedOnly_; }
  OpenSubtitlesResultsModel* results() const { return results_; }
  bool connected() const { return auth_.isLoggedIn; }
  QString quotaText() const;
  bool quotaLow() const;
  bool isOpen() const { return open_; }
  std::optional<int64_t> downloadingFileId() const { return downloading_; }
  const OpenSubtitlesSheetRequest& request() const { return request_; }

  // The account state the quota chip shows.
  void setAuthState(const OsAuthState& state);

  // The first search (the view calls it once it is shown).
  Q_INVOKABLE void start();
  Q_INVOKABLE void retry();
  // Another language of the list: filters again, no request.
  Q_INVOKABLE void selectLanguage(int index);
  // Flips the forced filter and searches again.
  Q_INVOKABLE void toggleForced();
  // Downloads the file of a row (nothing while that file downloads).
  Q_INVOKABLE void download(int row);
  Q_INVOKABLE void close();

  QCoro::Task<void> search();
  QCoro::Task<void> downloadFile(OsSubtitleFile file);
  // Completes when the sheet has closed.
  QCoro::Task<void> closed();

 signals:
  void changed();
  void quotaChanged();

 private:
  void buildAvailableLanguages();
  void filterResults();
  void showDownloadError(const std::string& text);

  OpenSubtitlesSheetRequest request_;
  OpenSubtitlesSheetServices services_;
  OpenSubtitlesResultsModel* results_;  // child
  std::vector<OsSubtitleFile> all_;
  std::vector<std::pair<std::string, QString>> languages_;
  bool loading_ = false;
  std::optional<QString> errorMessage_;
  std::string selectedLang_;
  bool forcedOnly_ = false;
  std::optional<int64_t> downloading_;
  std::optional<CancelToken> searchToken_;
  std::optional<CancelToken> downloadToken_;
  OsAuthState auth_;
  bool open_ = true;
  bool started_ = false;
  std::shared_ptr<SharedCompletion> closed_ = std::make_shared<SharedCompletion>();
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ombrix
