#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/router/route.h"

namespace ombrix {

// Pages (QML files of the application module, relative to its root).
inline constexpr const char* kPlaceholderPage = "screens/PlaceholderScreen.qml";
inline constexpr const char* kRouteErrorPage = "screens/RouteErrorScreen.qml";
inline constexpr const char* kInvalidLinkPage = "screens/InvalidLinkScreen.qml";
inline constexpr const char* kDisclaimerPage = "screens/DisclaimerScreen.qml";
inline constexpr const char* kHomePage = "screens/HomeScreen.qml";
inline constexpr const char* kPlayerLaunchPage = "screens/PlayerLaunchScreen.qml";
inline constexpr const char* kDebugLogPage = "screens/DebugLogScreen.qml";
inline constexpr const char* kLoginPage = "screens/LoginScreen.qml";
inline constexpr const char* kForgotPasswordPage = "screens/ForgotPasswordScreen.qml";
inline constexpr const char* kTvLoginPage = "screens/TvLoginScreen.qml";
inline constexpr const char* kPairingPage = "screens/PairingScreen.qml";
inline constexpr const char* kSourceSetupPage = "screens/SourceSetupScreen.qml";
inline constexpr const char* kSourceDiagnosticPage = "screens/SourceDiagnosticScreen.qml";
inline constexpr const char* kSourceSharePage = "screens/SourceShareScreen.qml";
inline constexpr const char* kDeviceLinkPage = "screens/DeviceLinkScreen.qml";
inline constexpr const char* kSettingsPage = "screens/SettingsScreen.qml";
inline constexpr const char* kSourcesPage = "screens/SourcesScreen.qml";
inline constexpr const char* kSourceRefreshSchedulePage = "screens/SourceRefreshScheduleScreen.qml";
inline constexpr const char* kAboutPage = "screens/AboutScreen.qml";
inline constexpr const char* kAppearancePage = "screens/AppearanceScreen.qml";
inline constexpr const char* kProfileSelectionPage = "screens/ProfileSelectionScreen.qml";
inline constexpr const char* kOnboardingPage = "screens/OnboardingScreen.qml";
inline constexpr const char* kOnboardingProfilePage = "screens/OnboardingProfileScreen.qml";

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
