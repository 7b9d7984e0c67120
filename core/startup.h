#pragma once
// The program's start: date format, connection, version check, default
// financial year, reconnection to that year's database, the workstation's
// unit, then the splash screen.

enum class StartupResult { Ready, Failed, Ended };

// Runs every step; on success the splash screen is shown when showSplash is set.
StartupResult runStartup(bool showSplash = true);

inline constexpr const char* kAppVersion = "V1.0";
