#pragma once
// Style objects and their XML form: every published property of a style
// object becomes an attribute (scalars, margins, regions) or a child element
// (element states), written and read through the published-property registry
// alone. Margins and regions are the two small value objects that appear as
// attribute text everywhere in style XML.

#include <cstdint>
#include <functional>
#include <string_view>

#include "dockstyles/QZTDckBase.h"
#include "dockstyles/QZTDckColors.h"
#include "xml/QZTXML.h"

namespace kestrane {

class TQZTXmlElemView;

class TQZTStyleObject : public TObject {
  KESTRANE_CLASS(TQZTStyleObject, TObject)

 public:
  TQZTStyleObject() = default;
  using TQZTEnumPropProc = std::function<void(PPropInfo AProp)>;
  // Every published property, inherited ones first, in declaration order.
  static void EnumProps(TClass AClass, const TQZTEnumPropProc& AProc);
};

enum TQZTValType : uint8_t { vtString, vtNode };

// Appends a new child element named like the property and returns it.
using TQZTNodeGetter = std::function<IPtr<IQZTXmlElement>()>;

// One XML value: attribute text or a node getter.
struct TQZTValue {
  UnicodeString Text;
  TQZTNodeGetter Node;
};

class TQZTValueObject : public TQZTStyleObject {
  KESTRANE_CLASS(TQZTValueObject, TQZTStyleObject)

 public:
  // AValue arrives with a node getter. True: the object wrote itself into a
  // child element; False: AValue.Text holds its attribute text.
  virtual bool WriteValue(TQZTValue& AValue) = 0;
  // vtString: AValue.Text is the attribute text; vtNode: AValue.Node gives
  // the child element. False when the form is not accepted.
  virtual bool ReadValue(TQZTValType AType, const TQZTValue& AValue) = 0;
  // Attribute text read in place: as ReadValue(vtString, ...) with AText,
  // which the small value objects parse without a string of their own.
  virtual bool ReadText(std::u16string_view AText);
  // A child element read through a borrowed view of the library's own node:
  // as ReadValue(vtNode, ...) with that node, which objects read often
  // (element states) walk without the interfaces.
  virtual bool ReadNode(const TQZTXmlElemView& ANode);
};

class TQZTMargins : public TQZTValueObject {
  KESTRANE_CLASS(TQZTMargins, TQZTValueObject)

 public:
  TQZTMargins() = default;

  Integer Left() const { return FLeft; }
  Integer Top() const { return FTop; }
  Integer Right() const { return FRight; }
  Integer Bottom() const { return FBottom; }
  void SetLeft(Integer V) { FLeft = V; }
  void SetTop(Integer V) { FTop = V; }
  void SetRight(Integer V) { FRight = V; }
  void SetBottom(Integer V) { FBottom = V; }
  void SetAll(Integer L, Integer T, Integer R, Integer B) { FLeft = L, FTop = T, FRight = R, FBottom = B; }

  void AdjustRect(const TRect& ARect, TRect& AResult) const;
  void UnadjustRect(const TRect& ARect, TRect& AResult) const;
  TSize AdjustSize(const TRect& ARect) const;
  TSize AdjustSize(Integer AWidth, Integer AHeight) const;
  TSize AdjustSize(const TSize& ASize) const;
  TSize UnadjustSize(const TRect& ARect) const;
  TSize UnadjustSize(Integer AWidth, Integer AHeight) const;
  TSize UnadjustSize(const TSize& ASize) const;
  bool IsEqualTo(const TQZTMargins* AOther) const;

  bool WriteValue(TQZTValue& AValue) override;
  bool ReadValue(TQZTValType AType, const TQZTValue& AValue) override;
  bool ReadText(std::u16string_view AText) override;

 private:
  Integer FRight = 0, FBottom = 0, FTop = 0, FLeft = 0;
};

// The largest picture a style describes on its own (a rectangle of its
// sheet, a docking guide): no side longer than the largest surface side and
// QZTMaxPicturePixels pixels at most, so that whatever a style load takes
// has its surfaces when it paints. A style asking for more is refused at load
// ("Invalid value"). A negative side (an inverted, empty rectangle) counts
// by its length.
constexpr Int64 QZTMaxPicturePixels = Int64(1) << 20;
bool QZTPictureFits(Int64 AWidth, Int64 AHeight);

class TQZTRegion : public TQZTValueObject {
  KESTRANE_CLASS(TQZTRegion, TQZTValueObject)

 public:
  TQZTRegion() = default;

  bool IsEmpty() const;
  const TRect& Rect() const { return FRect; }
  void SetRect(const TRect& R) { FRect = R; }
  // 0 Left, 1 Top, 2 Right, 3 Bottom, 4 Width, 5 Height (the last two read only).
  Integer Get(Integer AIndex) const;
  void Set(Integer AIndex, Integer AValue);
  Integer Left() const { return FRect.Left; }
  Integer Top() const { return FRect.Top; }
  Integer Right() const { return FRect.Right; }
  Integer Bottom() const { return FRect.Bottom; }
  // Saturated, so extreme coordinates from a file cannot overflow.
  Integer Width() const { return Sat(Int64(FRect.Right) - FRect.Left); }
  Integer Height() const { return Sat(Int64(FRect.Bottom) - FRect.Top); }
  static Integer Sat(Int64 V) { return Integer(V < INT32_MIN ? INT32_MIN : V > INT32_MAX ? INT32_MAX : V); }

  bool WriteValue(TQZTValue& AValue) override;
  bool ReadValue(TQZTValType AType, const TQZTValue& AValue) override;
  // Four numbers making a rectangle QZTPictureFits takes; else "Invalid
  // value", with the region as it was.
  bool ReadText(std::u16string_view AText) override;

 private:
  TRect FRect;
};

class TXmlUtils {
 public:
  using TFilterProc = std::function<bool(const TQZTString& AName)>;

  static void WriteProps(TObject* AInstance, const IPtr<IQZTXmlElement>& ANode);
  // Unknown names, bad values and conversion errors raise EQZTDockStyles
  // "<class>.<name>: <message>".
  static void ReadProps(TObject* AInstance, const IPtr<IQZTXmlElement>& ANode, const TFilterProc& AFilter = nullptr);
  // The same, leaving out what ASkipName names (ignoring case).
  static void ReadProps(TObject* AInstance, const IPtr<IQZTXmlElement>& ANode, const UnicodeString& ASkipName);
  // The same for one of the library's own elements, walked through ANode;
  // leaving out what *ASkipName (when given) names.
  static void ReadViewProps(TObject* AInstance, const TQZTXmlElemView& ANode, const UnicodeString* ASkipName = nullptr);
  static UnicodeString ValToStr(TQZTValType AType, const TQZTValue& AValue);
  // Items of a comma (or blank) separated list as integers; 0 when there
  // are none or more than ABuffSize.
  static Integer ParseInts(std::u16string_view AText, Integer ABuffSize, Integer* ABuff);
};

// QZTSameText for the names in style descriptions, which repeat a few
// spellings many times: each spelling's comparison form is worked out once.
bool QZTDckSameName(const UnicodeString& A, const UnicodeString& B);

}  // namespace kestrane
