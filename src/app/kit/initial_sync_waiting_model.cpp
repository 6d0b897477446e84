/*
 * Steps through waiting messages on a repeating timer and builds status pills from two sync flags.
 * The message list is not stored but derived from the flags on each read; only the index into it
 * persists. A flag change must therefore pass through refit, which brings the index back into
 * range before it emits the signal.
 */
#include "app/kit/initial_sync_waiting_model.h"

#include <QVariantMap>

#include "runtime/theme/lucide_icons.h"

namespace ombrix {

namespace {

constexpr Millis kRotation{2000};

}  // namespace

InitialSyncWaitingModel::InitialSyncWaitingModel(QObject* parent)
    : InitialSyncWaitingModel(Clock::system(), parent) {}

InitialSyncWaitingModel::InitialSyncWaitingModel(Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock) {
  // The callback captures `this`, and the model owns the timer. The clock is held by reference and
  // must outlive the model.
  timer_ = clock_.schedule(
      kRotation, [this] { tick(); }, true);
}

InitialSyncWaitingModel::~InitialSyncWaitingModel() = default;

void InitialSyncWaitingModel::setContentSyncing(bool v) {
  if (contentSyncing_ == v) return;
  contentSyncing_ = v;
  refit();
}

void InitialSyncWaitingModel::setTmdbSyncing(bool v) {
  if (tmdbSyncing_ == v) return;
  tmdbSyncing_ = v;
  refit();
}

QStringList InitialSyncWaitingModel::messagesFor(bool contentSyncing, bool tmdbSyncing) {
  QStringList list;
  if (contentSyncing) {
    list << QStringLiteral("On prépare vos films et séries…")
         << QStringLiteral("On remplit votre accueil avec les premiers contenus…")
         << QStringLiteral("Encore un instant, votre catalogue prend forme…");
  }
  if (tmdbSyncing) {
    list << QStringLiteral("On récupère aussi les affiches et les infos TMDB…")
         << QStringLiteral("Les visuels et résumés arrivent en arrière-plan…");
  }
  // Keeps the list from ever being empty, which message() relies on when it calls front().
  if (list.isEmpty()) list << QStringLiteral("Chargement de votre catalogue…");
  return list;
}

QString InitialSyncWaitingModel::title() const { return QStringLiteral("Votre catalogue arrive"); }

QString InitialSyncWaitingModel::message() const {
  const QStringList list = messages();
  return list.value(index_, list.front());
}

QString InitialSyncWaitingModel::glyph() const { return lucide::glyph(0xE412); }

QVariantList InitialSyncWaitingModel::pills() const {
  QVariantList list;
  if (contentSyncing_) {
    list << QVariantMap{{"glyph", lucide::glyph(lucide::galleryVerticalEnd)},
                        {"text", QStringLiteral("Films & séries en synchronisation")},
                        {"secondary", false}};
  }
  if (tmdbSyncing_) {
    list << QVariantMap{{"glyph", lucide::glyph(0xE0F6)},
                        {"text", QStringLiteral("TMDB enrichit les affiches et métadonnées")},
                        {"secondary", true}};
  }
  return list;
}

void InitialSyncWaitingModel::tick() {
  const auto count = static_cast<int>(messages().size());
  if (count < 2) return;
  // With both flags set there are five messages, so the index runs from 0 to 4 and wraps to 0.
  index_ = (index_ + 1) % count;
  emit changed();
}

void InitialSyncWaitingModel::refit() {
  // At index 4 with both flags set, clearing the TMDB flag leaves three messages and restarts at
  // 0; index 2 would stay. The signal is sent either way, because the pills change too.
  if (index_ >= messages().size()) index_ = 0;
  emit changed();
}

}  // namespace ombrix
