/*
 * Holds the C strings handed to libmpv as they stand: options, properties, commands and their
 * flags. libmpv looks a name up at run time, so a misspelt one still builds and shows up as an
 * error code from the call that uses it.
 */
#pragma once

// Option, property and command names of libmpv used by the application. No
// other file spells one out.
namespace ombrix::mpv_names {

// Options set before initialisation.
inline constexpr const char* kVideoOutput = "vo";
inline constexpr const char* kAudioOutput = "ao";
// States which decoding is wanted; hwdec-current tells what is in use.
inline constexpr const char* kHardwareDecoding = "hwdec";
// When off, a file that runs out is unloaded and reported by an end-file event instead of resting
// on its last frame.
inline constexpr const char* kKeepOpen = "keep-open";
inline constexpr const char* kIdle = "idle";
inline constexpr const char* kTerminal = "terminal";
inline constexpr const char* kNetworkTimeout = "network-timeout";
inline constexpr const char* kLoadScripts = "load-scripts";
inline constexpr const char* kYtdl = "ytdl";
inline constexpr const char* kConfig = "config";
// The stream's name in the desktop's sound mixer.
inline constexpr const char* kAudioClientName = "audio-client-name";

// Playback state.
inline constexpr const char* kTimePosition = "time-pos";
// In seconds, like time-pos; unavailable while the length is unknown.
inline constexpr const char* kDuration = "duration";
// The pause that was asked for. A halt for lack of data shows in paused-for-cache instead, so both
// are needed to tell why nothing moves.
inline constexpr const char* kPause = "pause";
inline constexpr const char* kPausedForCache = "paused-for-cache";
inline constexpr const char* kSeeking = "seeking";
// A list of maps, one for each track, with its type, id and selected flag.
inline constexpr const char* kTrackList = "track-list";
inline constexpr const char* kVideoParamsWidth = "video-params/w";
inline constexpr const char* kVideoParamsHeight = "video-params/h";
inline constexpr const char* kAudioParams = "audio-params";
inline constexpr const char* kDemuxerCacheDuration = "demuxer-cache-duration";
inline constexpr const char* kVolume = "volume";
// Takes a track's id as text; "no" switches the kind off and "auto" leaves the choice to libmpv.
// The same holds for sid.
inline constexpr const char* kAudioId = "aid";
inline constexpr const char* kSubtitleId = "sid";
// A string list. Set as plain text, a comma would split an entry, so header values need a real
// list.
inline constexpr const char* kHttpHeaderFields = "http-header-fields";
inline constexpr const char* kUserAgent = "user-agent";
// Readable even while sub-visibility is off, which lets the application draw text subtitles
// itself.
inline constexpr const char* kSubText = "sub-text";
inline constexpr const char* kSubVisibility = "sub-visibility";
// Where the engine draws its subtitles, in percent of the height (100: the bottom).
inline constexpr const char* kSubPosition = "sub-pos";
// A path that follows the selected subtitle track; unavailable when none is selected.
inline constexpr const char* kCurrentTracksSubCodec = "current-tracks/sub/codec";

// Diagnostics.
inline constexpr const char* kHwdecCurrent = "hwdec-current";
inline constexpr const char* kEstimatedVfFps = "estimated-vf-fps";
// Frames the video output dropped; the next name counts those skipped at the decoder.
inline constexpr const char* kFrameDropCount = "frame-drop-count";
inline constexpr const char* kDecoderFrameDropCount = "decoder-frame-drop-count";
inline constexpr const char* kVideoCodec = "video-codec";
inline constexpr const char* kVideoParamsColormatrix = "video-params/colormatrix";
inline constexpr const char* kVideoParamsPrimaries = "video-params/primaries";
inline constexpr const char* kVideoParamsGamma = "video-params/gamma";
inline constexpr const char* kVideoParamsColorlevels = "video-params/colorlevels";
inline constexpr const char* kAudioCodecName = "audio-codec-name";
inline constexpr const char* kFileFormat = "file-format";
inline constexpr const char* kVideoBitrate = "video-bitrate";
inline constexpr const char* kAudioBitrate = "audio-bitrate";

// Rendering defaults applied at every open.
inline constexpr const char* kTargetPrim = "target-prim";
inline constexpr const char* kTargetTrc = "target-trc";
inline constexpr const char* kToneMapping = "tone-mapping";
inline constexpr const char* kDither = "dither";
inline constexpr const char* kDitherDepth = "dither-depth";
inline constexpr const char* kHwdecSoftwareFallback = "hwdec-software-fallback";

// Cache and demuxer.
inline constexpr const char* kCache = "cache";
// A limit in seconds. The byte limits below apply as well, so whichever is reached first ends the
// reading ahead.
inline constexpr const char* kCacheSecs = "cache-secs";
inline constexpr const char* kCachePause = "cache-pause";
inline constexpr const char* kCachePauseInitial = "cache-pause-initial";
inline constexpr const char* kCachePauseWait = "cache-pause-wait";
// Bounds data not yet played; the next name bounds data kept behind the position for seeking back.
inline constexpr const char* kDemuxerMaxBytes = "demuxer-max-bytes";
inline constexpr const char* kDemuxerMaxBackBytes = "demuxer-max-back-bytes";
inline constexpr const char* kDemuxerDonateBuffer = "demuxer-donate-buffer";
inline constexpr const char* kDemuxerReadaheadSecs = "demuxer-readahead-secs";
inline constexpr const char* kDemuxerLavfOptions = "demuxer-lavf-o";
// Options for FFmpeg's network layer, while demuxer-lavf-o goes to its demuxer. The protocol list
// belongs here.
inline constexpr const char* kStreamLavfOptions = "stream-lavf-o";
inline constexpr const char* kDemuxerLavfAnalyzeDuration = "demuxer-lavf-analyzeduration";
inline constexpr const char* kDemuxerLavfProbeSize = "demuxer-lavf-probesize";

// Subtitle look.
inline constexpr const char* kSubAssOverride = "sub-ass-override";
inline constexpr const char* kSubScale = "sub-scale";
inline constexpr const char* kSubBold = "sub-bold";
inline constexpr const char* kSubColor = "sub-color";
inline constexpr const char* kSubOutlineColor = "sub-outline-color";
// Where libmpv knows both words, "border" is another name for "outline", so setting both writes
// the same value twice. This also goes for the size.
inline constexpr const char* kSubBorderColor = "sub-border-color";
inline constexpr const char* kSubBackColor = "sub-back-color";
inline constexpr const char* kSubBorderStyle = "sub-border-style";
inline constexpr const char* kSubOutlineSize = "sub-outline-size";
inline constexpr const char* kSubBorderSize = "sub-border-size";
inline constexpr const char* kSubShadowOffset = "sub-shadow-offset";
inline constexpr const char* kSubFont = "sub-font";

// Commands.
inline constexpr const char* kLoadFile = "loadfile";
inline constexpr const char* kStop = "stop";
inline constexpr const char* kSeek = "seek";
inline constexpr const char* kSubAdd = "sub-add";
// A flag of seek: the position counts from the start of the file and not from the current place.
inline constexpr const char* kSeekAbsolute = "absolute";
// A flag of loadfile: the new file takes the place of the playing one instead of queueing behind
// it.
inline constexpr const char* kLoadReplace = "replace";
// A flag of sub-add: the added subtitle is shown at once.
inline constexpr const char* kSubAddSelect = "select";

}  // namespace ombrix::mpv_names
