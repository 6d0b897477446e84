/*
 * Runs a subtitle search as a coroutine, narrows the hits to one language in memory and downloads
 * a chosen row into the subtitle store. search() fills all_, and both the language list and the
 * visible rows are derived from it, so a language change needs no request while a change of the
 * forced filter does. The object can be destroyed while a request is pending, so resumed code
 * consults its own copy of alive_ before it touches a member. A finished download and the
 * destructor both end in close(), which cancels the open requests and then releases whoever awaits
 * closed().
 */
#include "core/opensubtitles/opensubtitles_sheet_model.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

#include "base/async/async.h"
#include "core/opensubtitles/opensubtitles_client.h"
#include "core/opensubtitles/opensubtitles_sub_storage.h"
#include "runtime/http/http_exception.h"
#include "runtime/l10n/app_localizations.h"

namespace ombrix {
namespace {

// OpenSubtitles language codes and each language's own name.
constexpr std::pair<const char*, const char*> kSubtitleLanguageNames[] = {
    {"ab", "Аҧсуа"},
    {"af", "Afrikaans"},
    {"sq", "Shqip"},
    {"am", "አማርኛ"},
    {"ar", "العربية"},
    {"an", "Aragonés"},
    {"hy", "Հայերեն"},
    {"as", "অসমীয়া"},
    {"at", "Asturianu"},
    {"az-az", "Azərbaycan"},
    {"az-zb", "آذربایجان"},
    {"eu", "Euskara"},
    {"be", "Беларуская"},
    {"bn", "বাংলা"},
    {"bs", "Bosanski"},
    {"br", "Brezhoneg"},
    {"bg", "Български"},
    {"my", "မြန်မာ"},
    {"ca", "Català"},
    {"ze", "中文 (双语)"},
    {"zh-ca", "粤语"},
    {"zh-cn", "中文 (简体)"},
    {"zh-tw", "中文 (繁體)"},
    {"hr", "Hrvatski"},
    {"cs", "Čeština"},
    {"da", "Dansk"},
    {"pr", "Dari"},
    {"nl", "Nederlands"},
    {"en", "English"},
    {"eo", "Esperanto"},
    {"et", "Eesti"},
    {"ex", "Extremeñu"},
    {"fi", "Suomi"},
    {"fr", "Français"},
    {"gd", "Gàidhlig"},
    {"gl", "Galego"},
    {"ka", "ქართული"},
    {"de", "Deutsch"},
    {"el", "Ελληνικά"},
    {"he", "עברית"},
    {"hi", "हिन्दी"},
    {"hu", "Magyar"},
    {"is", "Íslenska"},
    {"ig", "Igbo"},
    {"id", "Bahasa Indonesia"},
    {"ia", "Interlingua"},
    {"ga", "Gaeilge"},
    {"it", "Italiano"},
    {"ja", "日本語"},
    {"kn", "ಕನ್ನಡ"},
    {"kk", "Қазақ"},
    {"km", "ខ្មែរ"},
    {"ko", "한국어"},
    {"ku", "Kurdî"},
    {"lv", "Latviešu"},
    {"lt", "Lietuvių"},
    {"lb", "Lëtzebuergesch"},
    {"mk", "Македонски"},
    {"ms", "Bahasa Melayu"},
    {"ml", "മലയാളം"},
    {"ma", "Manipuri"},
    {"mr", "मराठी"},
    {"mn", "Монгол"},
    {"me", "Црногорски"},
    {"nv", "Diné bizaad"},
    {"ne", "नेपाली"},
    {"se", "Davvisámegiella"},
    {"no", "Norsk"},
    {"oc", "Occitan"},
    {"or", "ଓଡ଼ିଆ"},
    {"fa", "فارسی"},
    {"pl", "Polski"},
    {"pt", "Português"},
    {"pt-br", "Português (Brasil)"},
    {"pt-pt", "Português (Portugal)"},
    {"pm", "Português (Moçambique)"},
    {"ps", "پښتو"},
    {"ro", "Română"},
    {"ru", "Русский"},
    {"sx", "Santali"},
    {"sr", "Српски"},
    {"sd", "سنڌي"},
    {"si", "සිංහල"},
    {"sk", "Slovenčina"},
    {"sl", "Slovenščina"},
    {"so", "Soomaali"},
    {"es", "Español"},
    {"sp", "Español (España)"},
    {"ea", "Español (Latinoamérica)"},
    {"sw", "Kiswahili"},
    {"sv", "Svenska"},
    {"sy", "ܣܘܪܝܝܐ"},
    {"tl", "Tagalog"},
    {"ta", "தமிழ்"},
    {"tt", "Татар"},
    {"te", "తెలుగు"},
    {"th", "ไทย"},
    {"tr", "Türkçe"},
    {"tk", "Türkmen"},
    {"uk", "Українська"},
    {"ur", "اردو"},
    {"uz", "Oʻzbek"},
    {"vi", "Tiếng Việt"},
    {"cy", "Cymraeg"},
};

// Built from the table on the first call and kept for the rest of the run. The values stay
// pointers to string literals, so nothing in the map expires.
const std::map<std::string, const char*>& languageNames() {
  static const std::map<std::string, const char*> names(std::begin(kSubtitleLanguageNames),
                                                        std::end(kSubtitleLanguageNames));
  return names;
}

std::string lower(std::string text) {
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
  // plain char can hold for non-ASCII bytes.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

// "PT-BR" is looked up as "pt-br" and gives "Português (Brasil)", while "xx" is not in the table
// and gives "XX".
QString openSubtitlesLanguageName(const std::string& code) {
  const auto& names = languageNames();
  auto it = names.find(lower(code));
  if (it != names.end()) return QString::fromUtf8(it->second);
  return QString::fromStdString(code).toUpper();
}

// An empty languageCode counts as missing. The language list and the row filter both take their
// codes from here, so a listed language has at least one matching row.
std::string openSubtitlesLanguageOf(const OsSubtitleFile& file) {
  if (file.languageCode && !file.languageCode->empty()) return lower(*file.languageCode);
  return lower(file.language);
}

// ---- Result rows ----

void OpenSubtitlesResultsModel::setFiles(std::vector<OsSubtitleFile> files) {
  // The reset pair makes attached views drop their old indexes, so files_ may change only between
  // the two calls.
  beginResetModel();
  files_ = std::move(files);
  endResetModel();
}

void OpenSubtitlesResultsModel::setDownloading(std::optional<int64_t> fileId) {
  if (downloading_ == fileId) return;
  downloading_ = fileId;
  // The mark can move from one row to another, so the whole range is announced. With no rows the
  // last index would be row -1, hence the check.
  if (!files_.empty()) emit dataChanged(index(0), index(rowCount() - 1), {DownloadingRole});
}

// Tries the file name, then the release, then the id; an empty string is passed over like a
// missing one.
QString OpenSubtitlesResultsModel::titleOf(const OsSubtitleFile& file) {
  if (file.fileName && !file.fileName->empty()) return QString::fromStdString(*file.fileName);
  if (file.release && !file.release->empty()) return QString::fromStdString(*file.release);
  return QStringLiteral("Subtitle %1").arg(file.fileId);
}

int OpenSubtitlesResultsModel::rowCount(const QModelIndex& parent) const {
  // The list is flat: a valid parent is a row, and rows have no children.
  return parent.isValid() ? 0 : static_cast<int>(files_.size());
}

QVariant OpenSubtitlesResultsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rowCount()) return {};
  const OsSubtitleFile& file = files_[static_cast<size_t>(index.row())];
  switch (role) {
    case TitleRole:
      return titleOf(file);
    case ForcedRole:
      return file.forced;
    case HearingImpairedRole:
      return file.hearingImpaired;
    case UploaderRole:
      return file.uploaderName ? QString::fromStdString(*file.uploaderName) : QString();
    case DownloadingRole:
      // An empty downloading_ equals no id, so no row is marked while nothing downloads.
      return downloading_ == file.fileId;
    default:
      return {};
  }
}

QHash<int, QByteArray> OpenSubtitlesResultsModel::roleNames() const {
  return {{TitleRole, "title"},
          {ForcedRole, "forced"},
          {HearingImpairedRole, "hearingImpaired"},
          {UploaderRole, "uploader"},
          {DownloadingRole, "downloading"}};
}

// ---- The sheet ----

OpenSubtitlesSheetModel::OpenSubtitlesSheetModel(OpenSubtitlesSheetRequest request,
                                                 OpenSubtitlesSheetServices services,
                                                 QObject* parent)
    : QObject(parent),
      request_(std::move(request)),
      services_(std::move(services)),
      results_(new OpenSubtitlesResultsModel(this)) {
  // Only a first wish: search() replaces it when the hits do not include this language. An unset
  // deviceLanguage function gives "en".
  selectedLang_ = services_.deviceLanguage ? services_.deviceLanguage() : std::string("en");
}

// Closing cancels the requests and queues the waiters: nothing here throws
// but an allocation failure, which ends the process either way.
// NOLINTNEXTLINE(bugprone-exception-escape)
OpenSubtitlesSheetModel::~OpenSubtitlesSheetModel() {
  *alive_ = false;
  // alive_ is false by now, so close() emits no changed() from an object being destroyed, and
  // coroutines resumed by the cancellation stop before they use its members.
  close();
}

QStringList OpenSubtitlesSheetModel::languageNames() const {
  QStringList names;
  for (const auto& [code, name] : languages_) names << name;
  return names;
}

int OpenSubtitlesSheetModel::languageIndex() const {
  for (size_t i = 0; i < languages_.size(); ++i) {
    if (languages_[i].first == selectedLang_) return static_cast<int>(i);
  }
  return -1;
}

void OpenSubtitlesSheetModel::setAuthState(const OsAuthState& state) {
  auth_ = state;
  emit quotaChanged();
}

// An anonymous user with 3 of 5 downloads left sees "3/5". Logged in without user details, both
// numbers fall back to 20, giving "20/20".
QString OpenSubtitlesSheetModel::quotaText() const {
  int64_t remaining = auth_.anonRemaining;
  int64_t allowed = auth_.anonAllowed;
  if (auth_.isLoggedIn) {
    remaining = auth_.user ? auth_.user->remainingDownloads : 20;
    allowed = auth_.user ? auth_.user->allowedDownloads : 20;
  }
  return QStringLiteral("%1/%2").arg(remaining).arg(allowed);
}

// True for 2 downloads left, false for 3. It uses the same fallback of 20 as quotaText(), so an
// account without details does not count as low.
bool OpenSubtitlesSheetModel::quotaLow() const {
  const int64_t remaining =
      auth_.isLoggedIn ? (auth_.user ? auth_.user->remainingDownloads : 20) : auth_.anonRemaining;
  return remaining < 3;
}

void OpenSubtitlesSheetModel::start() {
  // started_ makes a repeated call do nothing; later searches come from retry() and
  // toggleForced().
  if (started_ || !open_) return;
  started_ = true;
  detach(search(), "os");
}

void OpenSubtitlesSheetModel::retry() {
  if (open_) detach(search(), "os");
}

void OpenSubtitlesSheetModel::toggleForced() {
  if (!open_) return;
  // The flag has to change before search() runs, because the request reads it to decide whether to
  // ask for forced files.
  forcedOnly_ = !forcedOnly_;
  emit changed();
  detach(search(), "os");
}

void OpenSubtitlesSheetModel::selectLanguage(int index) {
  // Also turns away the -1 that languageIndex() reports when no language is selected.
  if (index < 0 || index >= static_cast<int>(languages_.size())) return;
  // Choosing the current language again must not reset the rows, since a reset makes views
  // rebuild.
  if (languages_[static_cast<size_t>(index)].first == selectedLang_) return;
  selectedLang_ = languages_[static_cast<size_t>(index)].first;
  filterResults();
  emit changed();
}

// Clears the old hits and reports loading at once, then replaces hits, languages and rows together
// before a single changed(), so the view does not see a half-updated sheet.
QCoro::Task<void> OpenSubtitlesSheetModel::search() {
  // The earlier search holds its own copy of the token, finds it cancelled when it resumes and
  // leaves without touching the state that now belongs to this one.
  if (searchToken_) searchToken_->cancel("new search");
  CancelToken token;
  searchToken_ = token;
  loading_ = true;
  errorMessage_.reset();
  // selectedLang_ is kept on purpose while the lists are emptied, so the same language is shown
  // again if the new hits include it.
  all_.clear();
  languages_.clear();
  results_->setFiles({});
  emit changed();
  // These copies live in the coroutine frame: the flag can still be read and the client still used
  // if the sheet is destroyed during the request.
  std::shared_ptr<bool> alive = alive_;
  std::shared_ptr<OpenSubtitlesClient> client = services_.client;
  try {
    // Thrown inside the try so that a missing client ends in the same error state as a failed
    // request.
    if (!client) throw std::runtime_error("OpenSubtitles: no client");
    std::optional<bool> forced;
    if (forcedOnly_) forced = true;
    auto searching = client->searchSubtitles(token, request_.tmdbId, request_.seasonNumber,
                                             request_.episodeNumber, forced);
    std::vector<OsSubtitleFile> files = co_await std::move(searching);
    // alive has to be tested first, because open_ is a member and may no longer exist. The token
    // check drops the reply of a search that a newer one has replaced.
    if (!*alive || !open_ || token.isCancelled()) co_return;
    all_ = std::move(files);
    buildAvailableLanguages();
    // With "en" selected and hits in "fr" and "de", in that order, the selection becomes "fr".
    // Without hits it stays as it was. The language list must be built before this and the rows
    // filtered after it.
    if (!languages_.empty() && languageIndex() < 0) selectedLang_ = languages_.front().first;
    filterResults();
    loading_ = false;
    emit changed();
  } catch (const http::HttpException& e) {
    // A replaced or cancelled search is no error. It must not write loading_ or errorMessage_,
    // which may already describe the next search.
    if (!*alive || !open_ || token.isCancelled() || e.kind() == http::HttpErrorKind::cancelled)
      co_return;
    errorMessage_ = AppLocalizations::instance().openSubtitlesSearchError();
    loading_ = false;
    emit changed();
  } catch (const std::exception&) {
    if (!*alive || !open_ || token.isCancelled()) co_return;
    errorMessage_ = AppLocalizations::instance().openSubtitlesSearchError();
    loading_ = false;
    emit changed();
  }
}

// Languages appear in the order of their first hit: "en", "fr", "en" gives two entries, "en" and
// "fr".
void OpenSubtitlesSheetModel::buildAvailableLanguages() {
  languages_.clear();
  for (const OsSubtitleFile& file : all_) {
    const std::string code = openSubtitlesLanguageOf(file);
    const bool seen = std::any_of(languages_.begin(), languages_.end(),
                                  [&](const auto& pair) { return pair.first == code; });
    if (!seen) languages_.emplace_back(code, openSubtitlesLanguageName(code));
  }
}

void OpenSubtitlesSheetModel::filterResults() {
  std::vector<OsSubtitleFile> filtered;
  for (const OsSubtitleFile& file : all_) {
    // Copies the hit instead of moving it, because all_ must stay complete for the next language
    // change.
    if (openSubtitlesLanguageOf(file) == selectedLang_) filtered.push_back(file);
  }
  results_->setFiles(std::move(filtered));
}

void OpenSubtitlesSheetModel::download(int row) {
  if (!open_ || row < 0 || row >= results_->rowCount()) return;
  // A copy, since a language change or a new search replaces the model's rows while the download
  // is still running.
  const OsSubtitleFile file = results_->files()[static_cast<size_t>(row)];
  if (downloading_ == file.fileId) return;
  detach(downloadFile(file), "os");
}

// Asks for a link, fetches the bytes, stores them and books the quota, in that order. A failure in
// any step skips the ones after it and ends in the catch blocks. After the first co_await the
// steps work on locals, and members are used only behind stillOpen().
QCoro::Task<void> OpenSubtitlesSheetModel::downloadFile(OsSubtitleFile file) {
  downloading_ = file.fileId;
  results_->setDownloading(downloading_);
  CancelToken token;
  // Shared with the sheet so that close() can cancel the two requests below.
  downloadToken_ = token;
  emit changed();
  std::shared_ptr<bool> alive = alive_;
  // Kept here: the sheet may close while the download runs.
  OpenSubtitlesSheetServices services = services_;
  const OpenSubtitlesSheetRequest request = request_;
  const std::string fallbackLanguage = selectedLang_;
  // The order counts: once *alive is false, open_ is not read.
  auto stillOpen = [&] { return *alive && open_; };
  try {
    if (!services.client || !services.subStorage)
      throw std::runtime_error("OpenSubtitles: not available");
    auto asking = services.client->requestDownload(file.fileId, token);
    const OsDownloadResult reply = co_await std::move(asking);
    auto fetching = services.client->downloadFileBytes(reply.link, token);
    std::string bytes = co_await std::move(fetching);
    // A missing or empty format becomes "srt", and "VTT" becomes "vtt". The store compares with
    // lower-case "vtt" to choose the file extension.
    std::string format = file.format ? *file.format : std::string("srt");
    std::transform(format.begin(), format.end(), format.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (format.empty()) format = "srt";
    // Falls back to the language selected when the download began, even if the user has since
    // picked another.
    const std::string language =
        file.languageCode && !file.languageCode->empty() ? *file.languageCode : fallbackLanguage;
    auto saving = services.subStorage->save(std::move(bytes), request.channelId, file.fileId,
                                            file.fileName, format, language);
    const OsStoredSubtitle saved = co_await std::move(saving);
    if (services.onDownloadCompleted) {
      auto booking = services.onDownloadCompleted(reply.remaining, reply.resetTimeUtc);
      co_await std::move(booking);
    }
    // The player gets the file before close() completes closed_, so code waiting for the sheet to
    // close resumes after the hand-over. close() also emits the changed() for the cleared mark.
    if (stillOpen()) {
      downloading_.reset();
      results_->setDownloading(std::nullopt);
      if (request.onDownloaded) request.onDownloaded(saved.filePath, language);
      close();
    }
    co_return;
  } catch (const http::HttpException& e) {
    // A cancelled request shows no message, but the mark is still cleared below.
    if (stillOpen() && e.kind() != http::HttpErrorKind::cancelled) showDownloadError(e.what());
  } catch (const CancelledException&) {
    // A cancelled download shows nothing.
  } catch (const std::exception& e) {
    if (stillOpen()) showDownloadError(e.what());
  }
  // Reached only after a failure or cancellation. It asks stillOpen() again because the message
  // callback above may have closed the sheet.
  if (stillOpen()) {
    downloading_.reset();
    results_->setDownloading(std::nullopt);
    emit changed();
  }
}

// Picks the message from the exception's text, which itself is not shown: a text with "406" in it
// gives the quota message, one with none of the three words the general download error.
void OpenSubtitlesSheetModel::showDownloadError(const std::string& text) {
  const AppLocalizations& l = AppLocalizations::instance();
  const bool quota = text.find("quota") != std::string::npos ||
                     text.find("406") != std::string::npos ||
                     text.find("remaining") != std::string::npos;
  const QString message = quota ? l.openSubtitlesQuotaExceeded() : l.openSubtitlesDownloadError();
  if (request_.showMessage) request_.showMessage(message, kMessageDuration);
}

void OpenSubtitlesSheetModel::close() {
  if (!open_) return;
  // Set before the cancellations, so a coroutine that resumes because of them already sees a
  // closed sheet. It also makes a second close() do nothing.
  open_ = false;
  if (searchToken_) searchToken_->cancel("disposed");
  if (downloadToken_) downloadToken_->cancel("disposed");
  if (*alive_) emit changed();
  closed_->complete();
}

QCoro::Task<void> OpenSubtitlesSheetModel::closed() {
  // The frame holds its own reference to the completion, so a waiter can outlive the sheet.
  std::shared_ptr<SharedCompletion> done = closed_;
  auto waiting = done->wait();
  co_await std::move(waiting);
}

}  // namespace ombrix
