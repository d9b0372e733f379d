#pragma once
// The application's profile, what the registry keeps under HKEY_CURRENT_USER
// "Software\Brambly\Folivex 4.0": window placement, pane sizes, the colour
// theme, the recent databases. The application name is also the title other
// programs of the system look for, so neither name may change.

#include "Platform/Profile.h"

inline constexpr const char* kProfileCompany = "Brambly";
inline constexpr const char* kApplicationName = "Folivex 4.0";

inline Platform::Profile AppProfile() { return Platform::Profile(kProfileCompany, kApplicationName); }
