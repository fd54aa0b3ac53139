#pragma once
// Constructors of the presenters, for CreatePresenter. Not for other folders.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/Presenter.h"

namespace kestrane {

std::unique_ptr<TPresenter> CreateHeadlessPresenter();

// The sdl presenter's modes; FromEnvironment reads KESTRANE_PRESENTER
// ("windows", the default, or "desktop").
enum class TSdlMode : uint8_t { FromEnvironment, Windows, Desktop };
std::unique_ptr<TPresenter> CreateSdlPresenter(const std::string& title, TSdlMode mode);
std::unique_ptr<TPresenter> CreateSdlDesktopPresenter(const std::string& title);
std::unique_ptr<TPresenter> CreateSdlWindowsPresenter(const std::string& title);

}  // namespace kestrane
