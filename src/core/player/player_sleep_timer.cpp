#include "core/player/player_sleep_timer.h"

#include <QPointer>

#include "base/async/async.h"
#include "core/player/player_controls.h"
#include "core/player/player_input.h"
#include "core/player/player_lifecycle.h"
#include "core/player/player_panels.h"
#include "core/player/player_progress.h"
#include "runtime/l10n/app_localizations.h"
#include "runtime/theme/lucide_icons.h"

namespace ombrix {

PlayerSleepTimer::PlayerSleepTimer(PlayerSession& state)
    : QObject(&state),
      s_(state),
      controller_(state.clock()),
      rows_(new PlayerChoiceRowsModel(this)) {
  controller_.onExpire = [this] { onExpire(); };
  connect(&controller_, &SleepTimerController::changed, this, [this] { s_.refresh(); });
  state.facets().panels->options()->addEntry({
      .id = QStringLiteral("sleepTimer"),
      .order = PlayerOptionsModel::kSleepTimerOrder,
      .label = [] { return AppLocalizations::instance().sleepTimer(); },
      .detail = [this] { return controller_.label(AppLocalizations::instance().sleepTimer()); },
      .activate = [this] { detach(showSleepTimerPicker(), "Player"); },
  });
}

PlayerSleepTimer::~PlayerSleepTimer() { controller_.dispose(); }

QCoro::Task<void> PlayerSleepTimer::showSleepTimerPicker() {
  QPointer<PlayerSleepTimer> self(this);
  s_.facets().input->cancelTouchGestures();
  s_.facets().controls->beginPlayerPanel();
  options_ = SleepTimerOption::pickerOptions(s_.screen().isLive);
  std::vector<PlayerChoiceRow> rows;
  int active = -1;
  for (size_t i = 0; i < options_.size(); ++i) {
    const SleepTimerOption& option = options_[i];
    const PlayerChoiceRowsModel::Icon icon = option.off ? PlayerChoiceRowsModel::Icon::Off
                                             : option.endOfContent
                                                 ? PlayerChoiceRowsModel::Icon::EndOfContent
                                                 : PlayerChoiceRowsModel::Icon::Clock;
    rows.push_back({option.label, QString::number(i), icon});
    if (active < 0 && controller_.isOptionActive(option)) active = static_cast<int>(i);
  }
  rows_->setRows(std::move(rows));
  if (active >= 0) {
    rows_->setSelectedValue(QString::number(active));
  } else {
    rows_->clearSelection();
  }
  initialFocusRow_ = std::max(0, active);
  emit pickerChanged();
  PlayerPanels::Spec spec;
  spec.kind = PlayerPanels::Kind::SleepTimer;
  spec.title = AppLocalizations::instance().sleepTimer();
  spec.width = PlayerPanels::kDefaultWidth;
  spec.showFooter = true;
  spec.model = this;
  spec.onBack = [self] {
    if (self) self->s_.facets().controls->openPlayerOptions();
  };
  auto showing = s_.facets().panels->showPlayerPanel(std::move(spec));
  co_await std::move(showing);
  if (!self) co_return;
  s_.facets().controls->endPlayerPanel();
}

void PlayerSleepTimer::choose(int row) {
  if (row < 0 || row >= static_cast<int>(options_.size())) return;
  const SleepTimerOption option = options_[static_cast<size_t>(row)];
  s_.facets().panels->close();
  controller_.applyOption(option);
}

void PlayerSleepTimer::checkEndOfContent() {
  if (!controller_.endOfContentMode() || s_.screen().isLive || !s_.alive()) return;
  if (!s_.facets().progress->hasReachedPlaybackEnd()) return;
  detach(s_.facets().lifecycle->exit(false), "Player");
}

void PlayerSleepTimer::onExpire() {
  if (!s_.alive()) return;
  const PlayerScreenServices& services = s_.services();
  if (services.popRoutesAbovePlayer) services.popRoutesAbovePlayer();
  const QString text = AppLocalizations::instance().sleepTimerGoodNight();
  if (services.showIconMessage) {
    services.showIconMessage(text, kGoodNightDuration, lucide::glyph(lucide::moon));
  } else {
    s_.message(text, kGoodNightDuration);
  }
  detach(s_.facets().lifecycle->exit(false), "Player");
}

}  // namespace ombrix
