// The about page with an available update, before and during its download.
#include "update_shots.h"

#include <QCoreApplication>

#include "app/update/update_section_model.h"
#include "providers/update_cells.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/state/container.h"

namespace ombrix {

namespace {

// A download held at one state.
class HeldDownload : public UpdateDownloadNotifier {
 public:
  // Keeps its own copy of the state and returns it from each build, so a rebuilt provider shows
  // the same progress again.
  explicit HeldDownload(DownloadState state) : state_(std::move(state)) {}
  DownloadState build(state::Ref&) override { return state_; }

 private:
  DownloadState state_;
};

}  // namespace

// Takes four images, each phase at a wide and a narrow size. The release is the same in both
// phases, so only the download state differs.
bool shootUpdatePages(const ShootPage& shoot) {
  const UpdateInfo release{"1.4.0",
                           140,
                           "https://releases.example/Ombrix-1.4.0-x86_64.AppImage",
                           "Faster start-up, a fresher programme guide and smoother zapping "
                           "between live channels.",
                           {}};
  struct Phase {
    const char* name;
    DownloadState state;
  };
  const Phase phases[] = {
      {"idle", DownloadState{}},
      {"downloading", DownloadState{DownloadPhase::downloading, 0.42, std::nullopt}},
  };
  bool ok = true;
  for (const Phase& phase : phases) {
    // Overrides are given at construction, so each phase needs its own container. The factory
    // captures a copy of the state and does not depend on the loop variable.
    state::ProviderContainer container({
        updateStatusProvider.overrideWithData(UpdateStatus{UpdateAvailability::available, release}),
        updateDownloadProvider.overrideWith(
            [state = phase.state] { return std::make_shared<HeldDownload>(state); }),
    });
    // Declared after the container it reads, so it is destroyed first.
    UpdateSectionModel model(container);
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    // The page takes its category from a nested args map, the shape of a navigation entry.
    const QVariantMap entry{{"args", QVariantMap{{"category", "about"}}}};
    for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{500, 900}}) {
      ok &= shoot("SettingsScreen.qml",
                  {{"entry", entry}, {"updateModel", QVariant::fromValue(&model)}}, width, height,
                  QString("about-update-%1-%2x%3").arg(phase.name).arg(width).arg(height));
    }
  }
  return ok;
}

}  // namespace ombrix
