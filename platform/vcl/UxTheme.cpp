/*
 * Holds the theme properties in one process-wide flag word that starts with all three flags set,
 * and reports theming as active whenever the style services are enabled.
 */
#include "platform/vcl/UxTheme.h"

#include "platform/vcl/Themes.h"

namespace kestrane {

namespace {
DWORD gThemeAppProperties = STAP_ALLOW_NONCLIENT | STAP_ALLOW_CONTROLS | STAP_ALLOW_WEBCONTENT;
}  // namespace

BOOL IsThemeActive() { return StyleServices()->Enabled() ? 1 : 0; }

DWORD GetThemeAppProperties() { return gThemeAppProperties; }

void SetThemeAppProperties(DWORD AFlags) { gThemeAppProperties = AFlags; }

bool UseThemes() { return StyleServices()->Enabled() && (gThemeAppProperties & STAP_ALLOW_CONTROLS) != 0; }

}  // namespace kestrane
