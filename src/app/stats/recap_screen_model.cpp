/*
 * Backs the recap screen: it turns the chosen period into a provider key, listens for that
 * period's statistics and formats them for QML, and it saves the recap card as a picture. Changing
 * the period or mode goes through `start` to `listen`, whose callback sets `kind_` and `recap_`
 * together and emits `changed`; the text getters read `recap_` and give empty strings without it.
 * Sharing runs from `share` over an asynchronous grab to `save`, and each way out passes through
 * `finishShare`.
 */
#include "app/stats/recap_screen_model.h"

#include <regex>
#include <system_error>

#include <QDir>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QStandardPaths>

#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "base/async/clock.h"
#include "providers/stats_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/platform/url_launcher.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {

namespace {

QString recapText(const std::string& s) { return QString::fromStdString(s); }

// Only a period this screen makes names a file: "2026" or "2026-03".
bool safePeriod(const std::string& period) {
  // Just digits and one hyphen get through, so the period can't bring a path separator into the
  // file name: "2026-03" passes, "2026-3" and "2026/03" don't.
  static const std::regex pattern("^[0-9]{4}(-[0-9]{2})?$");
  return std::regex_match(period, pattern);
}

std::filesystem::path picturesFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // Falls back to a Pictures folder in the home directory when the platform names none.
  if (!pictures.isEmpty()) return pictures.toStdString();
  return (QDir::homePath() + QStringLiteral("/Pictures")).toStdString();
}

}  // namespace

RecapScreenModel::RecapScreenModel(QObject* parent) : ContentModel(parent) {}

RecapScreenModel::RecapScreenModel(StatsScreenServices services, RecapShareServices share,
                                   QObject* parent)
    : ContentModel(parent), services_(std::move(services)), shareServices_(std::move(share)) {}

RecapScreenModel::~RecapScreenModel() = default;

void RecapScreenModel::componentComplete() {
  // The services are completed from the content before `start`, which does nothing without a
  // container.
  if (content()) completeStatsScreenServices(services_, *content());
  start();
}

void RecapScreenModel::start() {
  if (services_.container) listen();
}

std::chrono::year_month_day RecapScreenModel::today() const {
  // Periods are counted from this day; a clock passed in with the services replaces the system
  // clock.
  Clock& clock = services_.clock ? *services_.clock : Clock::system();
  return calendarDayOf(clock.now());
}

std::string RecapScreenModel::periodText() const { return period_.text(today()); }

QString RecapScreenModel::periodLabel() const {
  return period_.label(today(), AppLocalizations::instance());
}

void RecapScreenModel::listen() {
  std::string language = services_.language;
  if (language.empty()) language = AppLocalizations::instance().languageCode();
  // Assigning replaces the subscription of the previous period, so the screen follows one period
  // at a time.
  subscription_ = services_.container->listen(
      statsRecapProvider(RecapKey{language, periodText()}),
      [this](const state::AsyncValue<RecapStats>& value) {
        // Loading is tested first, and it drops the old recap, so figures of one period never
        // stand under the label of another while new ones load.
        if (value.isLoading()) {
          kind_ = Kind::loading;
          recap_.reset();
        } else if (value.hasError()) {
          kind_ = Kind::failed;
          recap_.reset();
        } else if (value.hasValue()) {
          kind_ = Kind::content;
          recap_ = *value.valueOrNull();
        }
        emit changed();
      },
      true);
}

void RecapScreenModel::previous() {
  --period_.offset;
  // Emitted before the new listening starts, so the label already names the new period when its
  // state arrives.
  emit periodChanged();
  start();
}

void RecapScreenModel::next() {
  if (!canGoNext()) return;
  ++period_.offset;
  emit periodChanged();
  start();
}

void RecapScreenModel::setMode(int mode) {
  // 1 selects years; any other number selects months.
  period_.mode = mode == 1 ? RecapPeriod::Mode::year : RecapPeriod::Mode::month;
  // The offset counts in units of the mode, so it can't be carried over: three months back would
  // turn into three years back.
  period_.offset = 0;
  emit periodChanged();
  start();
}

void RecapScreenModel::retry() {
  if (!services_.container) return;
  std::string language = services_.language;
  if (language.empty()) language = AppLocalizations::instance().languageCode();
  // The key must be built as in `listen`, with the same language fallback; a different key would
  // leave the provider being listened to untouched.
  services_.container->invalidate(statsRecapProvider(RecapKey{language, periodText()}));
}

void RecapScreenModel::openTop(int index) {
  if (!recap_) return;
  // The same list that `topWatched` shows, so a row's index there fits here: index 0 is the row
  // ranked "#1".
  const std::vector<WatchedChannel> top = recapTopWatched(*recap_);
  // Guards against an index from a list that has changed since the tap.
  if (index < 0 || index >= static_cast<int>(top.size())) return;
  if (services_.open) services_.open(watchedTitleRoute(top[static_cast<size_t>(index)]));
}

void RecapScreenModel::leave() {
  if (services_.leave) services_.leave();
}

QString RecapScreenModel::watchTime() const {
  return recap_ ? recapText(recap_->formattedWatchTime()) : QString();
}

QString RecapScreenModel::dailyAverage() const {
  return recap_ ? recapDailyAverage(*recap_, AppLocalizations::instance()) : QString();
}

bool RecapScreenModel::hasChange() const { return recap_ && recapChange(*recap_).has_value(); }

QString RecapScreenModel::changeText() const {
  if (!recap_) return {};
  const std::optional<RecapChange> change = recapChange(*recap_);
  return change ? recapText(change->text) : QString();
}

QString RecapScreenModel::changeGlyph() const {
  const std::optional<RecapChange> change = recap_ ? recapChange(*recap_) : std::nullopt;
  // Without a change the rising glyph is returned; `hasChange` tells whether there is a change to
  // show.
  return lucide::glyph(!change || change->rising ? lucide::trendingUp : lucide::trendingDown);
}

QString RecapScreenModel::moviesChip() const {
  // A count of zero gives an empty text instead of a "0" chip; `seriesChip` and `streakValue` do
  // the same.
  if (!recap_ || recap_->moviesWatched <= 0) return {};
  return QString::number(recap_->moviesWatched) + QLatin1Char(' ') +
         AppLocalizations::instance().movies();
}

QString RecapScreenModel::seriesChip() const {
  if (!recap_ || recap_->seriesWatched <= 0) return {};
  return QString::number(recap_->seriesWatched) + QLatin1Char(' ') +
         AppLocalizations::instance().series();
}

QVariantList RecapScreenModel::topWatched() const {
  QVariantList out;
  if (!recap_) return out;
  int rank = 0;
  for (const WatchedChannel& item : recapTopWatched(*recap_)) {
    // The rank is raised before it is written, so the rows read "#1", "#2" and so on. A missing
    // poster becomes an empty string.
    out << QVariantMap{{QStringLiteral("rank"), QStringLiteral("#") + QString::number(++rank)},
                       {QStringLiteral("name"), recapText(item.name)},
                       {QStringLiteral("posterUrl"), recapText(item.posterUrl.value_or(""))}};
  }
  return out;
}

QString RecapScreenModel::dominantGenre() const {
  return recap_ && recap_->dominantGenre ? recapText(recap_->dominantGenre->name) : QString();
}

QString RecapScreenModel::streakValue() const {
  if (!recap_ || recap_->maxStreakDays <= 0) return {};
  return AppLocalizations::instance().days(static_cast<int>(recap_->maxStreakDays));
}

QString RecapScreenModel::filmGlyph() { return lucide::glyph(lucide::clapperboard); }
QString RecapScreenModel::seriesGlyph() { return lucide::glyph(lucide::tvMinimal); }
QString RecapScreenModel::genreGlyph() { return lucide::glyph(lucide::tag); }
QString RecapScreenModel::streakGlyph() { return lucide::glyph(lucide::flame); }
QString RecapScreenModel::shareGlyph() { return lucide::glyph(lucide::share2); }
QString RecapScreenModel::previousGlyph() { return lucide::glyph(lucide::chevronLeft); }
QString RecapScreenModel::nextGlyph() { return lucide::glyph(lucide::chevronRight); }

void RecapScreenModel::share(QQuickItem* card) {
  // One share at a time: further calls are ignored until `finishShare` resets the flag.
  if (sharing_) return;
  sharing_ = true;
  emit sharingChanged();
  // A grab needs loaded content and a card that is in a window and has an area. Otherwise the
  // share ends at once with an empty file name, which stands for failure.
  if (kind_ != Kind::content || card == nullptr || card->window() == nullptr ||
      card->width() <= 0 || card->height() <= 0) {
    finishShare({});
    return;
  }
  // The card is rendered at a multiple of its on-screen size, rounded to whole pixels.
  const QSize size(qRound(card->width() * kSharePixelRatio),
                   qRound(card->height() * kSharePixelRatio));
  // Held in a member because the result must stay alive until its `ready` signal.
  grab_ = card->grabToImage(size);
  if (!grab_) {
    finishShare({});
    return;
  }
  // Taken now, since the user may move to another period before the grab is ready; the file is
  // named after the period shown when sharing began.
  const std::string period = periodText();
  connect(grab_.data(), &QQuickItemGrabResult::ready, this, [this, period] {
    const QImage image = grab_ ? grab_->image() : QImage();
    // The result goes once its signal has returned.
    QMetaObject::invokeMethod(
        this,
        [this, image, period] {
          grab_.reset();
          save(image, period);
        },
        Qt::QueuedConnection);
  });
}

void RecapScreenModel::save(const QImage& image, const std::string& period) {
  if (image.isNull() || !safePeriod(period)) {
    finishShare({});
    return;
  }
  const std::filesystem::path temporary =
      shareServices_.temporaryDir.empty() ? std::filesystem::path(QDir::tempPath().toStdString())
                                          : shareServices_.temporaryDir;
  // For "2026-03" this gives "ombrix-recap-2026-03.png".
  const std::string name = "ombrix-recap-" + period + ".png";
  const QString written = QString::fromStdString((temporary / name).string());
  // The picture is written to the temporary folder first and copied from there, so a failed write
  // leaves an earlier picture in the target folder as it was.
  if (!image.save(written, "PNG")) {
    finishShare({});
    return;
  }
  const std::filesystem::path pictures =
      shareServices_.picturesDir.empty() ? picturesFolder() : shareServices_.picturesDir;
  // These overloads report through `error` instead of throwing, and the copy is tried only if the
  // folder exists or could be made.
  std::error_code error;
  std::filesystem::create_directories(pictures, error);
  if (!error) {
    // Sharing the same period again replaces its earlier picture.
    std::filesystem::copy_file(temporary / name, pictures / name,
                               std::filesystem::copy_options::overwrite_existing, error);
  }
  if (error) {
    finishShare({});
    return;
  }
  const AppLocalizations& l10n = AppLocalizations::instance();
  // Copied into the toast's action, so tapping it doesn't depend on this model still being there.
  auto reveal = shareServices_.reveal;
  if (!reveal) {
    reveal = [](const std::filesystem::path& folder) {
      try {
        UrlLauncher().openFolder(folder);
      } catch (const std::exception&) {
        // No file manager: the file stays where the toast said.
      }
    };
  }
  SnackBar bar;
  bar.content = QString::fromStdString(name);
  bar.action = SnackBarAction{l10n.open(), [reveal, pictures] { reveal(pictures); }};
  if (shareServices_.showToast) {
    shareServices_.showToast(bar);
  } else {
    ToastMessenger::showToast(&SnackBarHost::instance(), bar);
  }
  finishShare(QString::fromStdString((pictures / name).string()));
}

void RecapScreenModel::finishShare(const QString& savedFile) {
  // Reset before the signals, so a handler of `shareFinished` can start the next share.
  sharing_ = false;
  emit sharingChanged();
  emit shareFinished(savedFile);
}

}  // namespace ombrix
