#pragma once

// Keys of the profile's talvix.cfg that both the session profile and the scheduler read.
namespace talvix {
namespace SettingsKeys {
inline constexpr char serverUrl[] = "server/url";
inline constexpr char serverTimeout[] = "server/timeout";
inline constexpr char proxyUse[] = "proxy/use";
inline constexpr char proxyAddress[] = "proxy/addr";
inline constexpr char proxyPort[] = "proxy/port";
inline constexpr char proxyType[] = "proxy/type";
inline constexpr char proxyAuth[] = "proxy/auth";
inline constexpr char proxyLogin[] = "proxy/login";
inline constexpr char proxyPassword[] = "proxy/pas";
inline constexpr char cronLog[] = "cron/log";
} // namespace SettingsKeys
} // namespace talvix
