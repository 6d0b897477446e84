/*
 * Each card looks up its fixed name and colours in one table by its service, while status,
 * identity and expansion change at run time and are announced by signals, mostly only on a real
 * difference.
 */
#include "app/services/external_service_card.h"

namespace ombrix {
namespace {

struct CardLook {
  const char* targetId;
  const char* name;
  QRgb start;
  QRgb end;
};

const CardLook& lookOf(ExternalServiceCard::Service service) {
  // The enum value is the row index (trakt 0 to subtitles 4), so the rows must keep the order of
  // Service. Colours are 0xAARRGGBB: 0xFF8B1D65 is opaque with red 139, green 29, blue 101.
  static const CardLook looks[] = {
      {"trakt", "Trakt", 0xFF8B1D65, 0xFFC91F32},
      {"simkl", "SIMKL", 0xFF303238, 0xFF17181B},
      {"seenr", "Seenr", 0xFF572786, 0xFF315487},
      {"tmdb", "TMDB", 0xFF124E58, 0xFF123A4B},
      {"subtitles", "OpenSubtitles", 0xFF284C71, 0xFF20344C},
  };
  return looks[static_cast<int>(service)];
}

}  // namespace

ExternalServiceCard::ExternalServiceCard(Service service, QObject* parent)
    : QObject(parent), service_(service) {}

QString ExternalServiceCard::targetId() const {
  return QString::fromLatin1(lookOf(service_).targetId);
}
QString ExternalServiceCard::name() const { return QString::fromLatin1(lookOf(service_).name); }
QColor ExternalServiceCard::startColor() const { return QColor::fromRgba(lookOf(service_).start); }
QColor ExternalServiceCard::endColor() const { return QColor::fromRgba(lookOf(service_).end); }

void ExternalServiceCard::setStatus(const QString& text, bool needsAttention) {
  if (text == statusText_ && needsAttention == needsAttention_) return;
  statusText_ = text;
  needsAttention_ = needsAttention;
  emit changed();
}

void ExternalServiceCard::setProfileId(const QString& profileId) {
  if (!isTracker()) return;
  // Profile "p1" on the trakt card gives "trakt-p1"; an empty profile id gives an empty identity,
  // not "trakt-".
  const QString identity = profileId.isEmpty() ? QString() : targetId() + u'-' + profileId;
  if (identity == identity_) return;
  identity_ = identity;
  if (expanded_) {
    expanded_ = false;
    emit changed();
  }
  emit identityChanged();
}

void ExternalServiceCard::toggle() {
  expanded_ = !expanded_;
  emit changed();
}

}  // namespace ombrix
