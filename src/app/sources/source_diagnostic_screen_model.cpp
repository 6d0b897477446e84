/*
 * Drives the diagnostic screen of one source: starts and stops runs, keeps the latest report and
 * turns it into rows, texts and glyphs. start() subscribes to the source and target cells.
 * startRun() reloads the target, hands it to the starter and stores the reports from the stream in
 * report_, announcing them with changed(). Rows and texts are worked out from report_ and the
 * cells when asked for, not cached. Code that resumes after a wait in startRun() checks alive_ and
 * generation_, since the model may be destroyed or a newer run begun meanwhile.
 */
#include "app/sources/source_diagnostic_screen_model.h"

#include <QUrl>
#include <QUrlQuery>
#include <QVariantMap>

#include "app/kit/app_context.h"
#include "app/kit/snack_bar_host.h"
#include "base/async/async.h"
#include "providers/source_diagnostic_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/l10n/date_skeleton_format.h"
#include "runtime/l10n/source_content_count_format.h"
#include "runtime/net/source_dns.h"
#include "runtime/platform/app_info.h"
#include "runtime/platform/clipboard.h"

namespace ombrix {

// checkRows() gives out a DiagnosticCheckStatus as a plain int, so both enums need the same
// numbers. Two values are compared here; the others have to be kept equal by hand.
static_assert(static_cast<int>(SourceDiagnosticScreenModel::CheckStatus::CheckPending) ==
                  static_cast<int>(DiagnosticCheckStatus::pending) &&
              static_cast<int>(SourceDiagnosticScreenModel::CheckStatus::CheckUnavailable) ==
                  static_cast<int>(DiagnosticCheckStatus::unavailable));

namespace {

using Id = DiagnosticCheckId;
using Status = DiagnosticCheckStatus;
using Outcome = DiagnosticOutcome;

QString glyph(char32_t codePoint) { return QString::fromUcs4(&codePoint, 1); }

// Lucide glyphs of the screen.
constexpr char32_t kXtreamGlyph = 57683;  // server
constexpr char32_t kPlaylistGlyph = 57602;
constexpr char32_t kReadyGlyph = 57400;
constexpr char32_t kHealthyGlyph = 57894;
constexpr char32_t kNetworkGlyph = 57775;
constexpr char32_t kDnsGlyph = 57576;
constexpr char32_t kTlsGlyph = 57854;
constexpr char32_t kAccountGlyph = 58477;
constexpr char32_t kLocalGlyph = 57517;
constexpr char32_t kInconclusiveGlyph = 57474;
constexpr char32_t kCancelledGlyph = 57475;
constexpr char32_t kRunningGlyph = 57526;
constexpr char32_t kPendingGlyph = 57462;
constexpr char32_t kWarningGlyph = 57747;
constexpr char32_t kFailedGlyph = 57476;
constexpr char32_t kUnavailableGlyph = 57470;
constexpr char32_t kConnectionGlyph = 57666;
constexpr char32_t kRerunGlyph = 57669;
constexpr char32_t kShareGlyph = 57686;
constexpr char32_t kErrorGlyph = 57463;

// The row shape of the account and local details. `name` is a fixed, untranslated key; `label` and
// `value` are display text.
QVariantMap valueRow(const QString& name, const QString& label, const QString& value) {
  return QVariantMap{{"name", name}, {"label", label}, {"value", value}};
}

QString number(int64_t value) { return QString::number(value); }

// The screen's local data before any run: catalogue and guide from the counts.
SourceDiagnosticReport localPlaceholder(const SourceDiagnosticTarget& target, DateTime now) {
  SourceDiagnosticReport report;
  report.startedAt = now;
  report.sourceType = target.sourceType;
  report.outcome = Outcome::notRun;
  report.catalogue = target.catalogue;
  const DiagnosticCatalogue& local = target.catalogue;
  // One item of any kind is enough to pass: 0 movies, 0 series and 1 live channel pass, three
  // zeros give a warning. The guide below is judged by its programmes alone.
  report.checks.push_back(DiagnosticCheck{
      Id::catalogue,
      local.movies + local.series + local.live < 1 ? Status::warning : Status::passed, "pending",
      std::nullopt});
  report.checks.push_back(DiagnosticCheck{
      Id::epg, local.epgPrograms < 1 ? Status::warning : Status::passed, "pending", std::nullopt});
  return report;
}

// Takes the time from the container's clock, so overriding that provider also sets the times in
// reports made here. Without a container the system time is used.
DateTime nowOf(state::ProviderContainer* container) {
  if (!container) return DateTime::systemNow();
  return container->read(sourceDiagnosticClockProvider)->now();
}

}  // namespace

DiagnosticOutcomePresentation outcomePresentation(const AppLocalizations& l10n, Outcome outcome) {
  using Tone = SourceDiagnosticScreenModel::Tone;
  // There is no default label, so a compiler that checks enum switches can point out an outcome
  // added without a case.
  switch (outcome) {
    case Outcome::notRun:
      return {glyph(kReadyGlyph), l10n.doctorReadyTitle(), l10n.doctorReadySubtitle(),
              Tone::Primary};
    case Outcome::running:
      return {glyph(kRunningGlyph), l10n.doctorRunningTitle(), l10n.doctorRunningSubtitle(),
              Tone::Primary};
    case Outcome::healthy:
      return {glyph(kHealthyGlyph), l10n.doctorHealthyTitle(), l10n.doctorHealthySubtitle(),
              Tone::Success};
    case Outcome::networkIssue:
      return {glyph(kNetworkGlyph), l10n.doctorNetworkTitle(), l10n.doctorNetworkSubtitle(),
              Tone::Danger};
    case Outcome::dnsIssue:
      return {glyph(kDnsGlyph), l10n.doctorDnsTitle(), l10n.doctorDnsSubtitle(), Tone::Danger};
    case Outcome::providerIssue:
      return {glyph(kXtreamGlyph), l10n.doctorProviderTitle(), l10n.doctorProviderSubtitle(),
              Tone::Danger};
    case Outcome::tlsIssue:
      return {glyph(kTlsGlyph), l10n.doctorTlsTitle(), l10n.doctorTlsSubtitle(), Tone::Danger};
    case Outcome::accountIssue:
      return {glyph(kAccountGlyph), l10n.doctorAccountTitle(), l10n.doctorAccountSubtitle(),
              Tone::Danger};
    case Outcome::localCatalogueIssue:
      return {glyph(kLocalGlyph), l10n.doctorCatalogueTitle(), l10n.doctorCatalogueSubtitle(),
              Tone::Warning};
    case Outcome::inconclusive:
      return {glyph(kInconclusiveGlyph), l10n.doctorInconclusiveTitle(),
              l10n.doctorInconclusiveSubtitle(), Tone::Warning};
    case Outcome::cancelled:
      return {glyph(kCancelledGlyph), l10n.doctorCancelledTitle(), l10n.doctorCancelledSubtitle(),
              Tone::Muted};
  }
  // Reached by a value without a case above; the caller then gets a default presentation.
  return {};
}

DiagnosticOutcomePresentation outcomePresentation(const AppLocalizations& l10n,
                                                  const SourceDiagnosticReport& report) {
  DiagnosticOutcomePresentation shown = outcomePresentation(l10n, report.outcome);
  // Other outcomes have one fixed subtitle; this one is narrowed down to the part that is missing.
  if (report.outcome != Outcome::localCatalogueIssue) return shown;
  const auto missing = [&report](Id id) {
    const DiagnosticCheck* check = report.check(id);
    // A check that is not in the report does not count as missing data, nor does one with a status
    // other than warning.
    return check && check->status == Status::warning;
  };
  const bool catalogue = missing(Id::catalogue);
  const bool guide = missing(Id::epg);
  // With an empty catalogue and a filled guide the subtitle names the catalogue, and the other way
  // round. When both are empty the general subtitle from above stays.
  if (catalogue && !guide) shown.subtitle = l10n.doctorCatalogueMissingSubtitle();
  if (guide && !catalogue) shown.subtitle = l10n.doctorGuideMissingSubtitle();
  return shown;
}

QString diagnosticCheckLabel(const AppLocalizations& l10n, Id id) {
  switch (id) {
    case Id::internet:
      return l10n.doctorInternetCheck();
    case Id::ombrixService:
      return l10n.doctorOmbrixCheck();
    case Id::systemDns:
      return l10n.doctorSystemDnsCheck();
    case Id::cloudflareDns:
      return l10n.doctorCloudflareDnsCheck();
    case Id::googleDns:
      return l10n.doctorGoogleDnsCheck();
    case Id::adguardDns:
      return l10n.doctorAdguardDnsCheck();
    case Id::tcp:
      return l10n.doctorTcpCheck();
    case Id::tls:
      return l10n.doctorTlsCheck();
    case Id::providerService:
      return l10n.doctorProviderCheck();
    case Id::account:
      return l10n.doctorAccountCheck();
    case Id::catalogue:
      return l10n.doctorCatalogueCheck();
    case Id::epg:
      return l10n.doctorEpgCheck();
  }
  return {};
}

QVariantList diagnosticAccountRows(const AppLocalizations& l10n,
                                   const std::optional<DiagnosticAccount>& account) {
  QVariantList rows;
  if (!account) return rows;
  // Lower case makes "Active" and "ACTIVE" match alike. A status outside the four below, such as
  // "trial", keeps the unknown text.
  const QString status = QString::fromStdString(account->status).toLower();
  QString statusText = l10n.providerStatusUnknown();
  if (status == QLatin1String("active")) statusText = l10n.providerStatusActive();
  if (status == QLatin1String("expired")) statusText = l10n.providerStatusExpired();
  if (status == QLatin1String("disabled")) statusText = l10n.providerStatusDisabled();
  if (status == QLatin1String("banned")) statusText = l10n.providerStatusBanned();
  rows.push_back(valueRow("status", l10n.providerStatus(), statusText));
  // An account without an expiry date gets no row for it, rather than an empty one.
  if (account->expiresAt)
    rows.push_back(
        valueRow("expiration", l10n.providerExpirationDate(),
                 formatDateSkeleton(l10n.catalogue(), account->expiresAt->toLocal(), "yMMMd")));
  rows.push_back(valueRow("activeConnections", l10n.providerActiveConnections(),
                          number(account->activeConnections)));
  // A limit of 0 or less gives no row, while the active connections above are listed even at 0.
  if (account->maxConnections > 0)
    rows.push_back(
        valueRow("maxConnections", l10n.providerMaxConnections(), number(account->maxConnections)));
  return rows;
}

// Collects the strings that shareText() passes on for redaction: the source's id, name and
// address, the tested address, its host and its query values.
std::vector<std::string> diagnosticRedactedValues(const Source& source,
                                                  const SourceDiagnosticTarget& target) {
  std::vector<std::string> values{source.id, source.name, source.url, target.uri};
  const QUrl uri(QString::fromStdString(target.uri));
  // Listed on its own, because the host can turn up in a text without the rest of the address.
  values.push_back(uri.host().toStdString());
  const QUrlQuery query(uri);
  // Values are taken decoded and without their keys: "username=u1&password=a%40b" adds "u1" and
  // "a@b".
  for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
    values.push_back(value.toStdString());
  return values;
}

SourceDiagnosticScreenModel::SourceDiagnosticScreenModel(QObject* parent)
    : SourceContentModel(parent) {}

// Subscribes to nothing yet; that is left to start(), once a container is known.
SourceDiagnosticScreenModel::SourceDiagnosticScreenModel(SourceDiagnosticScreenServices services,
                                                         QString sourceId, QObject* parent)
    : SourceContentModel(std::move(sourceId), parent), services_(std::move(services)) {}

SourceDiagnosticScreenModel::~SourceDiagnosticScreenModel() {
  *alive_ = false;
  // Ends a run still going on, which would otherwise continue without a screen to show it.
  stopRun();
}

void SourceDiagnosticScreenModel::stopRun() {
  // The subscription goes first, so reports sent while the run is being cancelled no longer reach
  // this model.
  subscription_.cancel();
  if (run_) {
    // Cancelling is asynchronous and the destructor cannot wait for it, so it is left to finish by
    // itself.
    if (run_->cancel) detach(run_->cancel(), "source diagnostic");
    run_.reset();
  }
}

void SourceDiagnosticScreenModel::componentComplete() {
  // The content's container replaces one passed in the services, while the clipboard and the toast
  // are filled in only where none was given.
  if (content()) services_.container = &content()->container();
  if (!services_.clipboard) services_.clipboard = &Clipboard::system();
  if (!services_.showToast) {
    services_.showToast = [](const QString& message) { ToastMessenger::showText(message); };
  }
  start();
}

void SourceDiagnosticScreenModel::start() {
  // Without a container the call leaves started_ unset, so a later one can still start. Once
  // started, further calls do nothing, which prevents double subscriptions.
  if (started_ || !services_.container) return;
  started_ = true;
  if (services_.appVersion.isEmpty()) services_.appVersion = AppInfo::versionWithBuild();
  // The source's DNS choice, read once.
  dnsChoice_ = SourceDnsPreferences::instance().getForSource(sourceId().toStdString());
  const std::string id = sourceId().toStdString();
  state::ProviderContainer& container = *services_.container;
  // The callbacks ignore the new value and just signal; the getters read the cells again.
  subscriptions_.push_back(
      container.listen(diagnosticSourceProvider(id), [this](const auto&...) { emit changed(); }));
  subscriptions_.push_back(container.listen(sourceDiagnosticTargetProvider(id),
                                            [this](const auto&...) { emit changed(); }));
  emit changed();
}

// Empty without a container and also while the cell holds no value, so callers have to handle both
// as "not known yet". target() works the same way.
std::optional<Source> SourceDiagnosticScreenModel::source() const {
  if (!services_.container) return std::nullopt;
  return services_.container->read(diagnosticSourceProvider(sourceId().toStdString()))
      .valueOrNull();
}

std::optional<SourceDiagnosticTarget> SourceDiagnosticScreenModel::target() const {
  if (!services_.container) return std::nullopt;
  return services_.container->read(sourceDiagnosticTargetProvider(sourceId().toStdString()))
      .valueOrNull();
}

// The source is judged before the target, so when both failed the screen shows the source's error.
SourceDiagnosticScreenModel::View SourceDiagnosticScreenModel::view() const {
  if (!services_.container) return View::Loading;
  const std::string id = sourceId().toStdString();
  // A cell that reloads keeps showing what it had; one without anything
  // yet shows the spinner.
  const auto& src = services_.container->read(diagnosticSourceProvider(id));
  if (src.isLoading() && !src.hasValue()) return View::Loading;
  // An error wins here even if the cell still holds an older value.
  if (src.hasError()) return View::SourceError;
  if (!src.hasValue()) return View::Loading;
  const auto& tgt = services_.container->read(sourceDiagnosticTargetProvider(id));
  if (tgt.isLoading() && !tgt.hasValue()) return View::Loading;
  if (tgt.hasError()) return View::TargetError;
  if (!tgt.hasValue()) return View::Loading;
  return View::Content;
}

std::optional<std::string> SourceDiagnosticScreenModel::shownHost() const {
  const std::optional<Source> s = source();
  const std::optional<SourceDiagnosticTarget> t = target();
  // A received share gives no host, so the subtitle does not show the receiver which server is
  // behind it.
  if (!s || !t || s->share) return std::nullopt;
  const std::string host = QUrl(QString::fromStdString(t->uri)).host().toStdString();
  // An address that cannot be parsed, or has no host part, ends here.
  if (host.empty()) return std::nullopt;
  return host;
}

QString SourceDiagnosticScreenModel::sourceName() const {
  const std::optional<Source> s = source();
  return s ? QString::fromStdString(s->name) : QString();
}

QString SourceDiagnosticScreenModel::sourceSubtitle() const {
  const std::optional<Source> s = source();
  if (!s) return {};
  QString text = s->isXtream() ? QStringLiteral("XTREAM") : QStringLiteral("M3U");
  if (const auto host = shownHost())
    text += QStringLiteral("  ·  ") +
            AppLocalizations::instance().doctorSourceHost(QString::fromStdString(*host));
  return text;
}

QString SourceDiagnosticScreenModel::sourceGlyph() const {
  const std::optional<Source> s = source();
  return glyph(s && s->isXtream() ? kXtreamGlyph : kPlaylistGlyph);
}

DiagnosticOutcome SourceDiagnosticScreenModel::currentOutcome() const {
  return report_ ? report_->outcome : Outcome::notRun;
}

DiagnosticOutcomePresentation SourceDiagnosticScreenModel::presentation() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  // Before the first report, and again while a new run prepares, the screen shows the texts of
  // notRun.
  return report_ ? outcomePresentation(l10n, *report_) : outcomePresentation(l10n, Outcome::notRun);
}

QString SourceDiagnosticScreenModel::outcomeGlyph() const { return presentation().glyph; }
QString SourceDiagnosticScreenModel::outcomeTitle() const { return presentation().title; }
QString SourceDiagnosticScreenModel::outcomeSubtitle() const { return presentation().subtitle; }
SourceDiagnosticScreenModel::Tone SourceDiagnosticScreenModel::outcomeTone() const {
  return presentation().tone;
}

QString SourceDiagnosticScreenModel::lastChecked() const {
  // A report without an end time, as from a run still in progress, shows no time.
  if (!report_ || !report_->finishedAt) return {};
  const AppLocalizations& l10n = AppLocalizations::instance();
  return l10n.doctorLastChecked(
      formatDateSkeleton(l10n.catalogue(), report_->finishedAt->toLocal(), "Hm"));
}

// Builds one row for each requested id, in the order asked, whatever the report contains. The
// number of rows therefore stays the same through a run, and only their contents change.
QVariantList SourceDiagnosticScreenModel::checkRows(std::initializer_list<Id> ids,
                                                    const SourceDiagnosticReport* report) const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  QVariantList rows;
  for (Id id : ids) {
    const DiagnosticCheck* check = report ? report->check(id) : nullptr;
    // No report, or a report without this check, reads as pending.
    const Status status = check ? check->status : Status::pending;
    QString badge;
    Tone tone = Tone::Subtle;
    QString trailing;
    // Where a time was measured it replaces the word at the end of the row, for warnings and
    // failures as well as passed checks.
    const std::optional<QString> latency =
        check && check->latency
            ? std::optional<QString>(l10n.doctorDuration(check->latency->count() / 1000))
            : std::nullopt;
    switch (status) {
      case Status::pending:
        badge = glyph(kPendingGlyph);
        trailing = l10n.doctorPending();
        break;
      // A running check has no glyph; `busy` in the row marks it instead.
      case Status::running:
        trailing = l10n.doctorPending();
        break;
      case Status::passed:
        badge = glyph(kHealthyGlyph);
        tone = Tone::Success;
        trailing = latency.value_or(l10n.ok());
        break;
      case Status::warning:
        badge = glyph(kWarningGlyph);
        tone = Tone::Warning;
        trailing = latency.value_or(l10n.doctorNeedsAttention());
        break;
      case Status::failed:
        badge = glyph(kFailedGlyph);
        tone = Tone::Danger;
        trailing = latency.value_or(l10n.error());
        break;
      case Status::unavailable:
        badge = glyph(kUnavailableGlyph);
        trailing = l10n.doctorUnavailable();
        break;
    }
    // Status and tone are passed as ints, and `id` stays the same in every language.
    rows.push_back(QVariantMap{{"id", QString::fromLatin1(toString(id))},
                               {"label", diagnosticCheckLabel(l10n, id)},
                               {"status", static_cast<int>(status)},
                               {"glyph", badge},
                               {"tone", static_cast<int>(tone)},
                               {"trailing", trailing},
                               {"busy", status == Status::running}});
  }
  return rows;
}

QVariantList SourceDiagnosticScreenModel::connectionRows() const {
  // The null report before the first run makes these six rows pending.
  return checkRows({Id::internet, Id::ombrixService, Id::systemDns, Id::cloudflareDns,
                    Id::googleDns, Id::adguardDns},
                   report_ ? &*report_ : nullptr);
}

QVariantList SourceDiagnosticScreenModel::serverRows() const {
  return checkRows({Id::tcp, Id::tls, Id::providerService, Id::account},
                   report_ ? &*report_ : nullptr);
}

QVariantList SourceDiagnosticScreenModel::localRows() const {
  // Once a report exists the rows come from it alone, so a report that has not reached these
  // checks shows them as pending, even if the placeholder had shown a result.
  if (report_) return checkRows({Id::catalogue, Id::epg}, &*report_);
  const std::optional<SourceDiagnosticTarget> t = target();
  if (!t) return checkRows({Id::catalogue, Id::epg}, nullptr);
  // The counts are known without a run, so these two checks can be judged at once. The placeholder
  // has to live just until checkRows() returns, which copies what it needs into the rows.
  const SourceDiagnosticReport placeholder = localPlaceholder(*t, nowOf(services_.container));
  return checkRows({Id::catalogue, Id::epg}, &placeholder);
}

QVariantList SourceDiagnosticScreenModel::serverDetails() const {
  const std::optional<Source> s = source();
  // Account details need a report, and are withheld for a received share.
  if (!report_ || !s || s->share) return {};
  return diagnosticAccountRows(AppLocalizations::instance(), report_->account);
}

bool SourceDiagnosticScreenModel::showLegend() const {
  const std::optional<SourceDiagnosticTarget> t = target();
  // The same condition decides in localDetails() whether the total has a provider count beside it.
  return t && t->catalogue.allProviderCountsKnown();
}

QVariantList SourceDiagnosticScreenModel::localDetails() const {
  const std::optional<SourceDiagnosticTarget> t = target();
  if (!t) return {};
  const AppLocalizations& l10n = AppLocalizations::instance();
  const DiagnosticCatalogue& local = t->catalogue;
  QVariantList rows;
  // A total needs all three provider counts: 120, 30 and 50 give 200, but with the series unknown
  // there is no total, as 170 would be too low. The dereferences rely on that test.
  const std::optional<qint64> providerTotal =
      local.allProviderCountsKnown()
          ? std::optional<qint64>(*local.providerMovies + *local.providerSeries +
                                  *local.providerLive)
          : std::nullopt;
  rows.push_back(valueRow(
      "allContent", l10n.allContent(),
      formatSourceContentCount(l10n, local.movies + local.series + local.live, providerTotal)));
  rows.push_back(valueRow("movies", l10n.movies(),
                          formatSourceContentCount(l10n, local.movies, local.providerMovies)));
  rows.push_back(valueRow("series", l10n.series(),
                          formatSourceContentCount(l10n, local.series, local.providerSeries)));
  rows.push_back(valueRow("liveTV", l10n.liveTV(),
                          formatSourceContentCount(l10n, local.live, local.providerLive)));
  rows.push_back(valueRow("epg", l10n.doctorEpgCheck(), number(local.epgPrograms)));
  QString synced = l10n.neverSynced();
  // The time is made local once, so date and clock time come from the same local moment.
  if (local.lastSyncedAt) {
    const DateTime at = local.lastSyncedAt->toLocal();
    synced = formatDateSkeleton(l10n.catalogue(), at, "yMMMd") + QStringLiteral(" ") +
             formatDateSkeleton(l10n.catalogue(), at, "Hm");
  }
  rows.push_back(valueRow("sync", l10n.sync(), synced));
  return rows;
}

QString SourceDiagnosticScreenModel::runLabel() const {
  const AppLocalizations& l10n = AppLocalizations::instance();
  return report_ ? l10n.doctorRerun() : l10n.doctorRun();
}

QString SourceDiagnosticScreenModel::runGlyph() const {
  // Follows the same test as runLabel(), so glyph and label change together.
  return glyph(report_ ? kRerunGlyph : kReadyGlyph);
}
QString SourceDiagnosticScreenModel::shareGlyph() const { return glyph(kShareGlyph); }
QString SourceDiagnosticScreenModel::errorGlyph() const { return glyph(kErrorGlyph); }
QString SourceDiagnosticScreenModel::connectionGlyph() const { return glyph(kConnectionGlyph); }
QString SourceDiagnosticScreenModel::serverGlyph() const { return glyph(kXtreamGlyph); }
QString SourceDiagnosticScreenModel::localGlyph() const { return glyph(kLocalGlyph); }

void SourceDiagnosticScreenModel::run() {
  // Only this entry refuses a second run; startRun() has no such test and replaces a run it finds.
  if (running()) return;
  detach(startRun(), "source diagnostic");
}

// Runs in four steps: end the old run, clear the report, reload the target, then start and listen.
QCoro::Task<void> SourceDiagnosticScreenModel::startRun() {
  // Taken before the first wait. It expires with the model's own alive_ pointer, so it can be
  // tested without touching the model.
  std::weak_ptr<bool> alive = alive_;
  state::ProviderContainer* container = services_.container;
  if (!container) co_return;
  // Numbers the calls. If call 1 is waiting when call 2 raises the counter to 2, call 1 resumes,
  // finds 1 against 2 and stops, so a single run gets started.
  const uint64_t generation = ++generation_;
  subscription_.cancel();
  if (run_) {
    // Moved into a local so that it lives through the wait, while run_ is already empty and
    // neither stopRun() nor another call cancels the same run again.
    std::optional<SourceDiagnosticRun> previous = std::move(run_);
    run_.reset();
    if (previous->cancel) co_await previous->cancel();
  }
  // The order of the two tests matters: generation_ belongs to the model and may be read only once
  // alive is known to hold.
  if (alive.expired() || generation != generation_) co_return;
  // Clears the old result before the target loads, so it is not taken for the new one.
  report_.reset();
  emit changed();

  const std::string id = sourceId().toStdString();
  SourceDiagnosticTarget target;
  try {
    // Invalidated first, so the run gets a newly loaded target and not the one the cell already
    // holds.
    container->invalidate(sourceDiagnosticTargetProvider(id));
    auto preparing = container->read(sourceDiagnosticTargetProvider(id).future());
    target = co_await std::move(preparing);
  } catch (...) {
    co_return;  // the target cell holds the error, which the view shows
  }
  // Loading the target was another wait, so both conditions are tested again before a run is
  // created.
  if (alive.expired() || generation != generation_) co_return;

  const SourceDiagnosticStarter starter = container->read(sourceDiagnosticStarterProvider);
  // Stored before listening, because the subscription is made on the stream inside run_ and
  // stopRun() needs it there to cancel.
  run_ = starter(target);
  subscription_ = run_->stream.listen(state::StreamObserver<SourceDiagnosticReport>{
      [this, alive](const SourceDiagnosticReport& report) {
        if (alive.expired()) return;
        // A report replaces the previous one as a whole; nothing is merged.
        report_ = report;
        emit changed();
      },
      [this, alive, container, target](const std::exception_ptr&) {
        if (alive.expired()) return;
        // A failing stream still leaves a report: inconclusive, with the target's catalogue but no
        // checks, so the check rows read pending.
        SourceDiagnosticReport failed;
        failed.startedAt = nowOf(container);
        // An end time is needed for lastChecked() to show when this happened.
        failed.finishedAt = failed.startedAt;
        failed.sourceType = target.sourceType;
        failed.catalogue = target.catalogue;
        failed.outcome = Outcome::inconclusive;
        report_ = std::move(failed);
        emit changed();
      },
      {}});
}

QString SourceDiagnosticScreenModel::shareText() const {
  const std::optional<Source> s = source();
  const std::optional<SourceDiagnosticTarget> t = target();
  // Needs the report and both cells, as the values to redact come from the source and the target.
  if (!report_ || !s || !t) return {};
  return QString::fromStdString(report_->toShareText(services_.appVersion.toStdString(),
                                                     diagnosticRedactedValues(*s, *t), !s->share));
}

void SourceDiagnosticScreenModel::share() {
  if (!canShare()) return;
  const QString text = shareText();
  if (text.isEmpty()) return;
  // A share handler that returns true ends the matter. Without one, or when it returns false, the
  // text goes to the clipboard and a toast says so.
  if (services_.share && services_.share(text)) return;
  if (services_.clipboard) services_.clipboard->setText(text);
  if (services_.showToast) services_.showToast(AppLocalizations::instance().doctorReportCopied());
}

void SourceDiagnosticScreenModel::retry() {
  if (!services_.container) return;
  const std::string id = sourceId().toStdString();
  // view() is asked before anything is invalidated, because its answer depends on the cells. The
  // source is reloaded only if it was the one that failed, the target in either case.
  if (view() == View::SourceError) services_.container->invalidate(diagnosticSourceProvider(id));
  services_.container->invalidate(sourceDiagnosticTargetProvider(id));
  emit changed();
}

}  // namespace ombrix
