/*
 * Takes pictures of the menu reorder sheet in its desktop and TV forms, two window sizes each. One
 * provider container with a memory-only app-meta store serves both forms, while each form gets its
 * own sheet model, edited once and then shown at both sizes. The TV override is set before the
 * model is made and cleared at the end, since it would otherwise stay on for later shots.
 */
#include "menu_reorder_shots.h"

#include <memory>

#include <QCoreApplication>

#include "app/kit/menu_reorder_sheet_model.h"
#include "data/local/stores/app_meta_storage.h"
#include "providers/menu_customization_cells.h"
#include "runtime/platform/platform_utils.h"
#include "runtime/state/container.h"

namespace ombrix {

namespace {

// The app-meta row kept in memory: the shots write nothing to disk.
class ShotAppMeta : public AppMetaStorage {
 public:
  QCoro::Task<std::optional<std::string>> get(std::string) override { co_return std::nullopt; }
  QCoro::Task<void> put(std::string, std::string) override { co_return; }
};

}  // namespace

bool shootMenuReorderSheet(const ShootFile& shoot) {
  std::vector<state::ProviderOverride> overrides;
  overrides.push_back(menuCustomizationAppMetaProvider.overrideWith(
      [](state::Ref&) -> std::shared_ptr<AppMetaStorage> {
        return std::make_shared<ShotAppMeta>();
      }));
  state::ProviderContainer container(std::move(overrides));
  bool ok = true;
  const QString sheetFile =
      QStringLiteral(OMBRIX_SOURCE_DIR "/tools/screenshots/MenuReorderSheetShot.qml");
  for (const bool tv : {false, true}) {
    PlatformUtils::setTVOverride(tv);
    MenuReorderSheetModel sheet(&container, tv);
    // Gives the menu at most 200 event passes to load; after that the shots go on with what is
    // there.
    for (int i = 0; i < 200 && !container.read(menuCustomizationProvider).hasValue(); ++i)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    sheet.reset();
    // The move swaps entries 0 and 1, so index 2 below still means the same entry as before it.
    sheet.moveDown(0);          // Movies first
    sheet.toggleVisibility(2);  // Series hidden
    const auto sizes = tv ? std::vector<std::pair<int, int>>{{1920, 1080}, {1280, 720}}
                          : std::vector<std::pair<int, int>>{{1280, 800}, {500, 900}};
    for (const auto& [width, height] : sizes) {
      ok &= shoot(sheetFile, {{"given", QVariant::fromValue(&sheet)}}, width, height,
                  QString("%1menu-reorder-sheet-%2x%3").arg(tv ? "tv-" : "").arg(width).arg(height),
                  "sheet");
    }
  }
  PlatformUtils::setTVOverride(std::nullopt);
  return ok;
}

}  // namespace ombrix
