#pragma once

// Keys of the profile's talvix.cfg, named once for every program and module that reads them.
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
// The updater: the download site's https base address, the CA bundle of the maker's
// signing chain and the SHA-256 (hexadecimal) of the maker's signing certificate.
inline constexpr char updateSite[] = "update/site";
inline constexpr char updateCaFile[] = "update/cafile";
inline constexpr char updateSigner[] = "update/signer";
// The address editor's suggestion service: its https endpoint and its access key (kept
// protected by vexa::SecretStore; a clear value is still read).
inline constexpr char suggestUrl[] = "plug_addressedit/suggestUrl";
inline constexpr char suggestKey[] = "plug_addressedit/suggestKey";
} // namespace SettingsKeys
} // namespace talvix
