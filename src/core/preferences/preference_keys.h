#pragma once

#include <array>
#include <string_view>

// Names of the preference store's keys that more than one file needs. Key
// names and encodings are a persisted format: never rename one.
namespace ombrix::preference_keys {

// The keys whose values belong to a profile, in the order every walk over
// them uses.
inline constexpr std::array<std::string_view, 42> kProfileScoped = {
    "theme_mode",
    "visual_theme",
    "card_scale",
    "floating_navbar",
    "preferred_audio_lang",
    "preferred_subtitle_lang",
    "preferred_audio_pref_v2",
    "preferred_subtitle_pref_v2",
    "preferred_quality",
    "default_audio_language",
    "default_subtitle_language",
    "buffer_level",
    "live_buffer_level",
    "player_tunneling_mode",
    "player_audio_passthrough_mode",
    "player_force_frame_rate_matching",
    "subtitle_style_v1",
    "next_episode_trigger_percent",
    "arrow_seek_seconds",
    "episode_spoiler_protection",
    "live_show_separate_channels",
    "home_section_order",
    "hidden_home_sections",
    "home_section_card_styles_v1",
    "home_featured_section_v1",
    "catalogue_section_order_movie",
    "catalogue_section_order_series",
    "hidden_catalogue_sections_movie",
    "hidden_catalogue_sections_series",
    "stremio_catalog_order_movie",
    "stremio_catalog_order_series",
    "hidden_stremio_catalogs_movie",
    "hidden_stremio_catalogs_series",
    "platform_slider_order",
    "platform_slider_hidden",
    "external_use_detection",
    "live_auto_merge",
    "live_channel_name_rules",
    "live_display_mode",
    "voice_search_auto_start",
    "external_player",
    "menu_customization",
};

// The keys of the settings export file, in file order (30 profile-scoped, 12 global).
inline constexpr std::array<std::string_view, 42> kExported = {
    "theme_mode",
    "visual_theme",
    "floating_navbar",
    "preferred_audio_lang",
    "preferred_subtitle_lang",
    "preferred_audio_pref_v2",
    "preferred_subtitle_pref_v2",
    "preferred_quality",
    "buffer_level",
    "live_buffer_level",
    "player_tunneling_mode",
    "player_audio_passthrough_mode",
    "subtitle_style_v1",
    "next_episode_trigger_percent",
    "arrow_seek_seconds",
    "home_section_order",
    "hidden_home_sections",
    "home_section_card_styles_v1",
    "home_featured_section_v1",
    "platform_slider_order",
    "platform_slider_hidden",
    "catalogue_section_order_movie",
    "catalogue_section_order_series",
    "hidden_catalogue_sections_movie",
    "hidden_catalogue_sections_series",
    "mini_player_enabled",
    "allow_multi_screen",
    "auto_source_switch",
    "auto_quality_switch",
    "external_use_detection",
    "live_auto_merge",
    "live_display_mode",
    "voice_search_auto_start",
    "external_player",
    "playback_engine_live",
    "playback_engine_movie",
    "playback_engine_series",
    "playback_engine_replay",
    "playback_engine_fallback",
    "download_location",
    "os_username",
    "preferred_video_app",
};

// Keys an earlier version kept in secure storage; moved to the preference
// store once.
inline constexpr std::array<std::string_view, 14> kMovedFromSecureStorage = {
    "disclaimer_accepted",
    "default_profile_id",
    "theme_mode",
    "preferred_audio_lang",
    "preferred_subtitle_lang",
    "preferred_quality",
    "buffer_level",
    "next_episode_trigger_percent",
    "home_section_order",
    "hidden_home_sections",
    "device_id",
    "allow_multi_screen",
    "auto_source_switch",
    "downloads_manifest",
};

// Device-level keys: kept by the sign-out wipe.
inline constexpr std::array<std::string_view, 5> kDeviceKeys = {
    "disclaimer_accepted",       "device_id",           "app_locale",
    "player_touch_help_seen_v1", "tvos_speaker_layout",
};
inline constexpr std::array<std::string_view, 2> kDeviceKeyPrefixes = {
    "seasonal_theme_notification",
    "update_notification_",
};

// Secure-storage entries and the plain copies an earlier version wrote.
inline constexpr std::string_view kAccessToken = "access_token";
inline constexpr std::string_view kRefreshToken = "refresh_token";
inline constexpr std::string_view kPlainAccessToken = "access_token_prefs";
inline constexpr std::string_view kPlainRefreshToken = "refresh_token_prefs";

// Store-internal keys of the profile scheme.
inline constexpr std::string_view kProfilePrefPrefix = "profile_pref.";
inline constexpr std::string_view kInitializedPrefix = "profile_pref_initialized.";
inline constexpr std::string_view kEnabledPrefix = "profile_pref_enabled.";
inline constexpr std::string_view kRemoteHydratedPrefix = "profile_pref_remote_hydrated.";
inline constexpr std::string_view kLiveRulesImportedPrefix = "profile_pref_live_rules_imported.";
inline constexpr std::string_view kPendingPrefix = "profile_pref_pending.";
inline constexpr std::string_view kLegacyClaimant = "profile_pref_legacy_claimant";
inline constexpr std::string_view kLiveRulesClaimed = "profile_pref_live_rules_claimed";
inline constexpr std::string_view kMigratedV1 = "_prefs_migrated_v1";
inline constexpr std::string_view kBackgroundSyncPrefix = "catalog_background_sync.";
inline constexpr std::string_view kSpoilerStringSuffix = ".episode_spoiler_protection_string";

// Keys with special rules in the profile scheme.
inline constexpr std::string_view kThemeMode = "theme_mode";
inline constexpr std::string_view kVisualTheme = "visual_theme";
inline constexpr std::string_view kCardScale = "card_scale";
inline constexpr std::string_view kFloatingNavbar = "floating_navbar";
inline constexpr std::string_view kArrowSeekSeconds = "arrow_seek_seconds";
inline constexpr std::string_view kEpisodeSpoilerProtection = "episode_spoiler_protection";
inline constexpr std::string_view kLiveShowSeparateChannels = "live_show_separate_channels";
inline constexpr std::string_view kLiveChannelNameRules = "live_channel_name_rules";
inline constexpr std::string_view kExternalPlayer = "external_player";
inline constexpr std::string_view kMenuCustomization = "menu_customization";
inline constexpr std::string_view kDeviceId = "device_id";

}  // namespace ombrix::preference_keys
