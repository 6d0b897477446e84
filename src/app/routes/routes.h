#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/router/route.h"

namespace ombrix {

// Pages: the QML files of the feature modules, by their address in the
// resources (as moduleQmlUrl gives them).
inline constexpr const char* kPlaceholderPage = "qrc:/qt/qml/Ombrix/Main/PlaceholderScreen.qml";
inline constexpr const char* kRouteErrorPage = "qrc:/qt/qml/Ombrix/Main/RouteErrorScreen.qml";
inline constexpr const char* kInvalidLinkPage = "qrc:/qt/qml/Ombrix/Main/InvalidLinkScreen.qml";
inline constexpr const char* kDisclaimerPage = "qrc:/qt/qml/Ombrix/Auth/DisclaimerScreen.qml";
inline constexpr const char* kHomePage = "qrc:/qt/qml/Ombrix/Home/HomeScreen.qml";
inline constexpr const char* kRecentlyAddedPage =
    "qrc:/qt/qml/Ombrix/Catalogue/RecentlyAddedPage.qml";
inline constexpr const char* kCategoryPage = "qrc:/qt/qml/Ombrix/Catalogue/CategoryPage.qml";
inline constexpr const char* kActorProfilePage =
    "qrc:/qt/qml/Ombrix/Details/ActorProfileScreen.qml";
inline constexpr const char* kChannelDetailPage =
    "qrc:/qt/qml/Ombrix/Details/ChannelDetailScreen.qml";
inline constexpr const char* kSearchPage = "qrc:/qt/qml/Ombrix/Search/SearchScreen.qml";
inline constexpr const char* kPlayerLaunchPage = "qrc:/qt/qml/Ombrix/Player/PlayerLaunchScreen.qml";
inline constexpr const char* kDebugLogPage = "qrc:/qt/qml/Ombrix/Settings/DebugLogScreen.qml";
inline constexpr const char* kLoginPage = "qrc:/qt/qml/Ombrix/Auth/LoginScreen.qml";
inline constexpr const char* kForgotPasswordPage =
    "qrc:/qt/qml/Ombrix/Auth/ForgotPasswordScreen.qml";
inline constexpr const char* kTvLoginPage = "qrc:/qt/qml/Ombrix/Devices/TvLoginScreen.qml";
inline constexpr const char* kPairingPage = "qrc:/qt/qml/Ombrix/Devices/PairingScreen.qml";
inline constexpr const char* kSourceSetupPage = "qrc:/qt/qml/Ombrix/Sources/SourceSetupScreen.qml";
inline constexpr const char* kSourceDiagnosticPage =
    "qrc:/qt/qml/Ombrix/Sources/SourceDiagnosticScreen.qml";
inline constexpr const char* kSourceSharePage = "qrc:/qt/qml/Ombrix/Sources/SourceShareScreen.qml";
inline constexpr const char* kDeviceLinkPage = "qrc:/qt/qml/Ombrix/Devices/DeviceLinkScreen.qml";
// The settings screen: the overview and every category page.
inline constexpr const char* kSettingsPage = "qrc:/qt/qml/Ombrix/Settings/SettingsScreen.qml";
inline constexpr const char* kSettingsSearchPage =
    "qrc:/qt/qml/Ombrix/Settings/SettingsSearchScreen.qml";
inline constexpr const char* kSourceRefreshSchedulePage =
    "qrc:/qt/qml/Ombrix/Sources/SourceRefreshScheduleScreen.qml";
inline constexpr const char* kChannelManagementPage =
    "qrc:/qt/qml/Ombrix/Settings/ChannelManagementScreen.qml";
inline constexpr const char* kAppearancePage = "qrc:/qt/qml/Ombrix/Settings/AppearanceScreen.qml";
inline constexpr const char* kCustomizationPage =
    "qrc:/qt/qml/Ombrix/Settings/CustomizationSettingsScreen.qml";
inline constexpr const char* kAttributionsPage =
    "qrc:/qt/qml/Ombrix/Settings/AttributionsScreen.qml";
inline constexpr const char* kProfileSelectionPage =
    "qrc:/qt/qml/Ombrix/Profiles/ProfileSelectionScreen.qml";
inline constexpr const char* kOnboardingPage = "qrc:/qt/qml/Ombrix/Profiles/OnboardingScreen.qml";
inline constexpr const char* kOnboardingProfilePage =
    "qrc:/qt/qml/Ombrix/Profiles/OnboardingProfileScreen.qml";
inline constexpr const char* kRecordingsPage = "qrc:/qt/qml/Ombrix/Recordings/RecordingsScreen.qml";
inline constexpr const char* kStatsPage = "qrc:/qt/qml/Ombrix/Stats/StatsScreen.qml";
inline constexpr const char* kRecapPage = "qrc:/qt/qml/Ombrix/Stats/RecapScreen.qml";
inline constexpr const char* kCustomListsPage = "qrc:/qt/qml/Ombrix/Lists/CustomListsScreen.qml";
inline constexpr const char* kCustomListDetailPage =
    "qrc:/qt/qml/Ombrix/Lists/CustomListDetailScreen.qml";
inline constexpr const char* kSubscriptionDetailPage =
    "qrc:/qt/qml/Ombrix/Lists/SubscriptionDetailScreen.qml";
inline constexpr const char* kSharedListPreviewPage =
    "qrc:/qt/qml/Ombrix/Lists/SharedListPreviewScreen.qml";
inline constexpr const char* kIptvCollectionPage =
    "qrc:/qt/qml/Ombrix/Collections/IptvCollectionScreen.qml";
inline constexpr const char* kFavoritesPage = "qrc:/qt/qml/Ombrix/Lists/FavoritesPageScreen.qml";
inline constexpr const char* kDownloadsPage = "qrc:/qt/qml/Ombrix/Downloads/DownloadsScreen.qml";
inline constexpr const char* kStremioCatalogPage =
    "qrc:/qt/qml/Ombrix/Stremio/StremioCatalogPageScreen.qml";
inline constexpr const char* kStremioAddonsPage =
    "qrc:/qt/qml/Ombrix/Stremio/StremioAddonsScreen.qml";
inline constexpr const char* kStremioDetailPage =
    "qrc:/qt/qml/Ombrix/Stremio/StremioDetailScreen.qml";
inline constexpr const char* kSeriesCalendarPage =
    "qrc:/qt/qml/Ombrix/Tracking/SeriesCalendarScreen.qml";

// Where a link that names no screen of the application lands.
inline constexpr const char* kInvalidLinkLocation = "/invalid-link";

// The application's routes, flat, in matching order: the 53 screens, then
// the invalid-link page. Route-level redirects are attached ("/player" and
// "/favorites" without a valid payload go to "/home"; some settings
// locations move to the screen that now holds their setting).
const std::vector<RouteDef>& ombrixRouteTable();

// True when the path of `location` matches a route of the table
// (percent-decoded segments, as the router matches them).
bool isKnownRouteLocation(std::string_view location);

// The name of the settings category a settings route opens
// ("notifications", "advancedPlayback", …), or "" for other routes.
std::string settingsCategoryOf(const RouterState& state);

}  // namespace ombrix
