#include <gtest/gtest.h>

#include <memory>

#include "platform/vcl/ImgList.h"

namespace kestrane {
namespace {

// A 32 x 16 strip: left half red, right half blue, with a fuchsia corner
// pixel in each half; painted by colour operations (alpha 0 = opaque).
std::unique_ptr<TBitmap> Strip() {
  auto b = std::make_unique<TBitmap>(32, 16, pf32bit);
  b->Canvas()->Brush()->SetColor(clRed);
  b->Canvas()->FillRect({0, 0, 16, 16});
  b->Canvas()->Brush()->SetColor(clBlue);
  b->Canvas()->FillRect({16, 0, 32, 16});
  b->Canvas()->SetPixel(0, 0, clFuchsia);
  b->Canvas()->SetPixel(16, 0, clFuchsia);
  return b;
}

uint32_t Rgb(TBitmap& B, Integer X, Integer Y) { return static_cast<uint32_t*>(B.ScanLine(Y))[X] & 0xFFFFFF; }

TEST(ImageListTest, DrawsEnabledAndDisabledPixels) {
  TImageList list(nullptr);
  auto strip = Strip();
  EXPECT_EQ(list.AddMasked(strip.get(), clFuchsia), 0);
  ASSERT_EQ(list.Count(), 2);  // the strip gives two images

  TBitmap target(40, 20, pf32bit);
  target.Canvas()->Brush()->SetColor(clWhite);
  target.Canvas()->FillRect({0, 0, 40, 20});
  list.Draw(target.Canvas(), 2, 2, 0, true);
  list.Draw(target.Canvas(), 20, 2, 1, false);
  EXPECT_EQ(Rgb(target, 2, 2), 0xFFFFFFu);  // masked corner: the white stays
  EXPECT_EQ(Rgb(target, 3, 2), 0xFF0000u);  // enabled red
  EXPECT_EQ(Rgb(target, 17, 17), 0xFF0000u);
  EXPECT_EQ(Rgb(target, 20, 2), 0xFFFFFFu);
  // Disabled blue: its grey (luminance 28) moved halfway to white.
  EXPECT_EQ(Rgb(target, 21, 2), 0x8D8D8Du);
  EXPECT_EQ(Rgb(target, 18, 2), 0xFFFFFFu);  // between the images nothing was drawn
  // An index outside the list draws nothing.
  list.Draw(target.Canvas(), 2, 2, 7, true);
  list.Draw(target.Canvas(), 2, 2, -1, true);
  EXPECT_EQ(Rgb(target, 2, 2), 0xFFFFFFu);
}

TEST(ImageListTest, AlphaAndMasksAndChanges) {
  TImageList list(nullptr);
  list.SetSize(4, 4);
  Integer changes = 0, linkChanges = 0;
  list.SetOnChange([&](TObject*) { ++changes; });
  auto link = std::make_unique<TChangeLink>();
  link->SetOnChange([&](TObject* Sender) {
    EXPECT_EQ(Sender, &list);
    ++linkChanges;
  });
  list.RegisterChanges(link.get());

  // A 32-bit image with alpha keeps it (premultiplied).
  TBitmap alpha(4, 4, pf32bit);
  static_cast<uint32_t*>(alpha.ScanLine(1))[1] = 0x80400000;
  EXPECT_EQ(list.Add(&alpha), 0);
  EXPECT_EQ(list.PixelOf(0, 1, 1), 0x80400000u);
  EXPECT_EQ(list.PixelOf(0, 0, 0), 0u);
  // A mask makes its non-black pixels transparent; a smaller image is padded.
  TBitmap small(2, 2, pf24bit);
  small.Canvas()->Brush()->SetColor(clLime);
  small.Canvas()->FillRect({0, 0, 2, 2});
  TBitmap mask(2, 2, pf24bit);
  mask.Canvas()->SetPixel(1, 1, clWhite);
  EXPECT_EQ(list.Add(&small, &mask), 1);
  EXPECT_EQ(list.PixelOf(1, 0, 0), 0xFF00FF00u);
  EXPECT_EQ(list.PixelOf(1, 1, 1), 0u);
  EXPECT_EQ(list.PixelOf(1, 3, 3), 0u);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(linkChanges, 2);

  // Bad input is refused and changes nothing.
  EXPECT_THROW(list.Add(nullptr), EInvalidOperation);
  EXPECT_THROW(list.Delete(2), EInvalidOperation);
  EXPECT_THROW(list.SetSize(0, 4), EInvalidOperation);
  EXPECT_THROW(list.SetSize(4, 100000), EInvalidOperation);
  EXPECT_THROW(list.AddPixels({1, 2, 3}), EInvalidOperation);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(changes, 2);

  list.BeginUpdate();
  list.Delete(0);
  list.Clear();
  EXPECT_EQ(changes, 2);
  list.EndUpdate();
  EXPECT_EQ(changes, 3);  // one notice for the batch
  // A link that goes away unregisters itself; one whose list goes away is let go.
  link.reset();
  list.SetSize(8, 8);
  EXPECT_EQ(changes, 4);
  EXPECT_EQ(linkChanges, 3);
  auto other = std::make_unique<TImageList>(nullptr);
  TChangeLink late;
  other->RegisterChanges(&late);
  other.reset();
  EXPECT_EQ(late.Sender(), nullptr);
}

TEST(ImageListTest, StandardIcons) {
  TImageList list(nullptr);
  EXPECT_EQ(AddStandardIcons(&list), 0);
  ASSERT_EQ(list.Count(), StandardIconCount);
  for (Integer i = 0; i < StandardIconCount; ++i) {
    Integer opaque = 0;
    for (Integer y = 0; y < 16; ++y)
      for (Integer x = 0; x < 16; ++x) opaque += (list.PixelOf(i, x, y) >> 24) == 0xFF;
    EXPECT_GT(opaque, 20) << i;   // something is drawn
    EXPECT_LT(opaque, 256) << i;  // on a transparent ground
    EXPECT_EQ(list.PixelOf(i, 0, 0) >> 24, 0u) << i;
  }
  TImageList big(nullptr);
  big.SetSize(32, 32);
  EXPECT_THROW(AddStandardIcons(&big), EInvalidOperation);
}

}  // namespace
}  // namespace kestrane
