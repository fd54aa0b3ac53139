#pragma once
// Constructors of the presenters, for CreatePresenter. Not for other folders.

#include <memory>
#include <string>

#include "platform/display/Presenter.h"

namespace kestrane {

std::unique_ptr<TPresenter> CreateHeadlessPresenter();
std::unique_ptr<TPresenter> CreateSdlPresenter(const std::string& title);

}  // namespace kestrane
