#pragma once

// The fields every request to the central server carries, whoever sends it.
namespace talvix {

inline constexpr char kCommandField[] = "CMD";
inline constexpr char kAuthField[] = "Auth";
inline constexpr char kClientVersionField[] = "ClientVer";

} // namespace talvix
