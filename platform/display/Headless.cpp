// The presenter that shows nothing: the desktop image is still composed, so
// tests and screenshots see exactly what a real window would show.

#include <chrono>
#include <thread>

#include "platform/display/Presenter.h"
#include "platform/display/Presenters.h"
#include "platform/win/Desktop.h"

namespace kestrane {

namespace {

class THeadlessPresenter : public TPresenter {
 public:
  void Present() override {
    TDesktop::Instance().Compose();
    TDesktop::Instance().TakeComposed();
  }
  // Nothing comes from outside; waiting only lets real time pass.
  bool PumpEvents(int timeoutMs) override {
    if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return true;
  }
  const char* Name() const override { return "headless"; }
};

}  // namespace

std::unique_ptr<TPresenter> CreateHeadlessPresenter() { return std::make_unique<THeadlessPresenter>(); }

}  // namespace kestrane
