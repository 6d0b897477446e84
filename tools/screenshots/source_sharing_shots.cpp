/*
 * Shoots the share screen, the priority sheet and the expiry banner from one container whose
 * providers return fixed data. For each size a new model is started, the event loop runs until it
 * reaches the expected state, and the shot follows. The priority sheet is also shot in TV mode
 * during the wide pass. The account expiries are set relative to the current time, so the banner
 * shows the same cards on whatever day the shots are taken.
 */
#include "source_sharing_shots.h"
#include "app/qml_modules.h"

#include <QCoreApplication>

#include "app/sources/source_expiration_banner_model.h"
#include "app/sources/source_priority_sheet_model.h"
#include "app/sources/source_share_screen_model.h"
#include "core/sources/source.h"
#include "providers/profile_cells.h"
#include "providers/source_cells.h"
#include "providers/source_expiration_cells.h"
#include "providers/source_priority_cells.h"
#include "providers/source_share_cells.h"
#include "providers/source_status_cells.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/state/container.h"

namespace ombrix {

namespace {

// Returns when the condition holds or after 2000 passes, without saying which; the caller goes on
// to its shot either way.
void processSharingUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 2000 && !done(); ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The day in January 2026 gives each source a creation time of its own.
Source shotSource(const char* id, const char* name, int day) {
  Source s;
  s.id = id;
  s.name = name;
  s.isActive = true;
  s.sourceType = SourceKind::xtream;
  s.createdAt = DateTime::utc(2026, 1, day);
  return s;
}

}  // namespace

bool shootSourceSharing(const ShootFile& shoot) {
  const std::vector<Source> sources{shotSource("living", "Living room", 1),
                                    shotSource("sports", "Sports package", 2),
                                    shotSource("cinema", "Cinema club", 3)};
  // Read once, so that all three expiries below count from the same instant.
  const DateTime now = DateTime::systemNow();
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(currentProfileProvider.overrideWith([](state::Ref&) -> QCoro::Task<Profile> {
    co_return Profile{"p1", "Ada"};
  }));
  overrides.push_back(sourcesProvider.overrideWith(
      [sources](state::Ref&) -> QCoro::Task<ProfileScopedList<Source>> {
        co_return ProfileScopedList<Source>(std::nullopt, sources);
      }));
  overrides.push_back(sourceSharesProvider(std::string("living"))
                          .overrideWith([](state::Ref&) -> QCoro::Task<std::vector<SourceShare>> {
                            co_return std::vector<SourceShare>{
                                {"s1", "bea@example.com", DateTime::local(2026, 12, 20, 21, 30)},
                                {"s2", "carl.with.a.long.address@example.com",
                                 DateTime::local(2026, 12, 22, 9, 5)}};
                          }));
  // Only the sports source has a stored priority; the other two have no entry.
  overrides.push_back(sourcePrioritiesProvider.overrideWith(
      [](state::Ref&) -> QCoro::Task<std::vector<SourcePriorityEntry>> {
        co_return std::vector<SourcePriorityEntry>{{"sports", 1}};
      }));
  // Builds a provider body for an account that expires the given number of seconds from `now`; a
  // negative number puts the expiry in the past. Both values are captured by copy because the body
  // runs long after this call has returned.
  auto account = [now](int64_t seconds) {
    return [now, seconds](state::Ref&) -> QCoro::Task<XtreamAccountInfo> {
      XtreamAccountInfo info;
      info.status = "Active";
      // Seconds become microseconds here: 5 × 86,400 + 60 = 432,060 s is added as 432,060,000,000
      // µs, which needs the 64-bit type.
      info.expiry = DateTime::fromMicrosecondsSinceEpoch(
          now.microsecondsSinceEpoch() + seconds * 1'000'000, true);
      co_return info;
    };
  };
  // The extra 60 s keep the time left at five full days while the shots are being taken. With 5 ×
  // 86,400 alone it would already be just under five days when the banner reads it.
  overrides.push_back(
      xtreamAccountInfoProvider(std::string("living")).overrideWith(account(5 * 86'400 + 60)));
  // Expired an hour ago.
  overrides.push_back(
      xtreamAccountInfoProvider(std::string("sports")).overrideWith(account(-3600)));
  // Ninety days ahead, which is too far off for a card: the wait for the banner below expects two
  // cards from three sources.
  overrides.push_back(
      xtreamAccountInfoProvider(std::string("cinema")).overrideWith(account(90 * 86'400)));
  // Every source answers that its notice was not dismissed, so no stored dismissal can hide a
  // card.
  for (const char* id : {"living", "sports", "cinema"}) {
    overrides.push_back(
        persistedExpirationDismissalProvider(std::string(id))
            .overrideWith([](state::Ref&) -> QCoro::Task<bool> { co_return false; }));
  }
  state::ProviderContainer container(std::move(overrides));

  bool ok = true;
  for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{500, 900}}) {
    const QString size = QString("%1x%2").arg(width).arg(height);

    SourceShareScreenServices shareServices;
    shareServices.container = &container;
    shareServices.showToast = [](const QString&) {};
    SourceShareScreenModel share(shareServices, "living");
    share.start();
    // The shares arrive through a coroutine, so the list is not there right after start().
    processSharingUntil(
        [&] { return share.sharesState() == SourceShareScreenModel::SharesState::List; });
    share.setCode("ab2c");
    ok &= shoot(ombrix::moduleQmlUrl(QStringLiteral("Ombrix.Sources"),
                                     QStringLiteral("SourceShareScreen.qml"))
                    .toString(),
                {{"model", QVariant::fromValue(&share)}}, width, height, "source-share-" + size,
                nullptr);

    SourcePrioritySheetServices sheetServices;
    sheetServices.container = &container;
    sheetServices.showSnackBar = [](const QString&) {};
    SourcePrioritySheetModel sheet(sheetServices);
    sheet.start();
    processSharingUntil([&] { return sheet.view() == SourcePrioritySheetModel::View::List; });
    // Done once on this size's sheet; the TV shots below use the same model and so show the same
    // moved order.
    sheet.moveDown(1);
    ok &= shoot(QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/SourcePrioritySheetShot.qml"),
                {{"given", QVariant::fromValue(&sheet)}}, width, height,
                "source-priority-sheet-" + size, "sheet");

    // The TV sizes do not depend on the outer size, so they are tied to the wide pass. Without
    // this test they would be shot twice under the same names.
    if (width == 1280) {  // TV mode: the cards with Up and Down, at 1080p and 720p
      PlatformUtils::setTVOverride(true);
      for (const auto& [tvWidth, tvHeight] : {std::pair{1920, 1080}, std::pair{1280, 720}}) {
        ok &= shoot(
            QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/SourcePrioritySheetShot.qml"),
            {{"given", QVariant::fromValue(&sheet)}}, tvWidth, tvHeight,
            QString("tv-source-priority-cards-%1x%2").arg(tvWidth).arg(tvHeight), "sheet");
      }
      // Cleared before the banner and the narrow pass, which are shot without the override.
      PlatformUtils::setTVOverride(std::nullopt);
    }

    SourceExpirationBannerModel banner(&container);
    banner.start();
    // The two cards are the living room, with five days left, and the sports package, already
    // expired.
    processSharingUntil([&] { return banner.cards().size() == 2; });
    ok &= shoot(QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/ExpirationBannerShot.qml"),
                {{"model", QVariant::fromValue(&banner)}}, width, height,
                "source-expiration-banner-" + size, nullptr);
  }
  return ok;
}

}  // namespace ombrix
