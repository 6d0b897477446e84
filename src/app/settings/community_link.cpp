/*
 * Wraps the invite address that a macro fixes at compile time in a QUrl.
 */
#include "app/settings/settings_screen_model.h"

#ifndef OMBRIX_DISCORD_INVITE_URL
// Applies only when the build defines no address of its own.
#define OMBRIX_DISCORD_INVITE_URL ""
#endif

namespace ombrix {

QUrl communityInviteUrl() { return QUrl(QStringLiteral(OMBRIX_DISCORD_INVITE_URL)); }

}  // namespace ombrix
