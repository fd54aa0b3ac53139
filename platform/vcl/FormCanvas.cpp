// A form's own client area: its canvas, Paint and OnPaint; and the
// application's hint cancelling.

#include "platform/vcl/Forms.h"

namespace kestrane {

TCanvas* TCustomForm::Canvas() const {
  if (!FCanvas) {
    FCanvas = std::make_unique<TControlCanvas>();
    FCanvas->SetControl(const_cast<TCustomForm*>(this));
  }
  return FCanvas.get();
}

void TCustomForm::Paint() {
  if (FOnPaint) FOnPaint(this);
}

void TCustomForm::PaintWindow(HDC DC) {
  auto* canvas = static_cast<TControlCanvas*>(Canvas());
  canvas->FreeHandle();
  canvas->Lock();
  canvas->SetHandle(DC);
  struct TRestore {
    TControlCanvas* C;
    ~TRestore() {
      C->SetHandle(0);
      C->Unlock();
    }
  } restore{canvas};
  Paint();
}

}  // namespace kestrane
