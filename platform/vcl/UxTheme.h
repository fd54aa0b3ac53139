#pragma once
// The theme calls of the system interface, answered from our own themes:
// theming is always active (every theme of Themes.h draws), and a program may
// switch it off for the non-client area or the controls through its theme
// properties.

#include "platform/rtl/FileApi.h"

namespace kestrane {

constexpr DWORD STAP_ALLOW_NONCLIENT = 0x1;
constexpr DWORD STAP_ALLOW_CONTROLS = 0x2;
constexpr DWORD STAP_ALLOW_WEBCONTENT = 0x4;

BOOL IsThemeActive();
DWORD GetThemeAppProperties();
void SetThemeAppProperties(DWORD AFlags);
// Whether controls draw themed: the style services are available and the
// theme properties allow controls.
bool UseThemes();

}  // namespace kestrane
