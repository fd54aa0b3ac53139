/*
 * Implements assignment between persistent objects and the component ownership tree. Each
 * component keeps the components it owns and a two-way list of watchers under other owners;
 * insertion, removal, reordering and renaming all bump one shared stamp. Destruction marks the
 * subtree csDestroying, tells the watchers, deletes the owned components newest first and finally
 * leaves its owner. Notifications travel from an owner down to every component it owns.
 */
#include "platform/rtl/Classes.h"

#include <algorithm>
#include <string>

#include "platform/rtl/Text.h"

namespace kestrane {

namespace {
UnicodeString IntText(Int64 value) { return Utf8ToString(std::to_string(value)); }
}  // namespace

// ---------------------------------------------------------------------------
// TPersistent

void TPersistent::Assign(TPersistent* ASource) {
  // Double dispatch: the source's AssignTo decides whether it can copy into this object; a nil
  // source goes straight to the error.
  if (ASource)
    ASource->AssignTo(this);
  else
    AssignError(nullptr);
}

// The base knows no target type, so the destination raises the error, naming this object as the
// source.
void TPersistent::AssignTo(TPersistent* ADest) { ADest->AssignError(this); }

void TPersistent::AssignError(TPersistent* ASource) {
  UnicodeString sourceName = ASource ? ASource->ClassName() : UnicodeString(u"nil");
  throw EConvertError(u"Cannot assign a " + sourceName + u" to a " + ClassName());
}

UnicodeString TPersistent::GetNamePath() const {
  UnicodeString result = ClassName();
  // An owner whose path is empty adds no leading dot.
  if (TPersistent* owner = GetOwner()) {
    UnicodeString ownerPath = owner->GetNamePath();
    if (!ownerPath.empty()) result = ownerPath + u"." + result;
  }
  return result;
}

// ---------------------------------------------------------------------------
// TComponent

bool IsValidIdent(std::u16string_view AIdent) {
  if (AIdent.empty()) return false;
  // The first character may not be a digit: "1a" fails while "_1" passes.
  if (AIdent[0] != u'_' && !IsLetter(AIdent[0])) return false;
  for (WideChar c : AIdent.substr(1))
    if (c != u'_' && !IsLetter(c) && !IsDigit(c)) return false;
  return true;
}

TComponent::TComponent(TComponent* AOwner) {
  // The name is still empty here, so the owner's rename check finds no clash.
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Marking first lets every owned component see csDestroying while the notifications below run.
  Destroying();
  // Tell every watcher; each is unlinked first so that a Notification that
  // does not pass the news on cannot leave a dangling entry behind.
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    other->RemoveNotification(this);
    other->Notification(this, opRemove);
  }
  // Owned components go before this one leaves its owner, so the owner hears of this removal only
  // once the subtree is gone.
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::Free() {
  // The destructor's own Destroying call then returns at once, since the flag is already set.
  Destroying();
  delete this;
}

TComponent* TComponent::Components(Integer AIndex) const {
  if (AIndex < 0 || AIndex >= ComponentCount())
    throw EListError(u"List index out of bounds (" + IntText(AIndex) + u")");
  return FComponents[static_cast<size_t>(AIndex)];
}

Integer TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& list = FOwner->FComponents;
  // Insert and Remove keep FOwner and the owner's list in step, so the search finds this
  // component.
  return static_cast<Integer>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TComponent::SetComponentIndex(Integer AValue) {
  if (!FOwner) return;
  auto& list = FOwner->FComponents;
  Integer count = static_cast<Integer>(list.size());
  Integer current = ComponentIndex();
  // Out-of-range positions are clamped: with 3 components, 7 becomes 2 and -1 becomes 0.
  AValue = std::clamp(AValue, 0, count - 1);
  if (AValue == current) return;
  list.erase(list.begin() + current);
  list.insert(list.begin() + AValue, this);
  ++FNamesStamp;
}

void TComponent::SetName(const UnicodeString& ANewName) {
  // Only an identical string is skipped; a change of case alone still goes through the rename.
  if (FName == ANewName) return;
  if (!ANewName.empty() && !IsValidIdent(ANewName))
    throw EComponentError(u"'" + ANewName + u"' is not a valid component name");
  if (FOwner)
    FOwner->ValidateRename(this, FName, ANewName);
  else
    ValidateRename(nullptr, FName, ANewName);
  // The owner's field is cleared under the old name and set again under the new one.
  SetReference(false);
  ChangeName(ANewName);
  ++FNamesStamp;
  SetReference(true);
}

void TComponent::ValidateRename(TComponent* AComponent, const UnicodeString& ACurName, const UnicodeString& ANewName) {
  // A case-only rename or an empty name cannot clash, so the search is skipped; a null AComponent
  // skips the check too.
  if (AComponent && !AsciiSameText(ACurName, ANewName) && !ANewName.empty()) {
    TComponent* other = FindComponent(ANewName);
    if (other && other != AComponent) throw EComponentError(u"A component named " + ANewName + u" already exists");
  }
}

void TComponent::SetDesigning(bool AValue, bool ASetChildren) {
  if (AValue)
    FComponentState.Include(csDesigning);
  else
    FComponentState.Exclude(csDesigning);
  if (ASetChildren)
    for (TComponent* c : FComponents) c->SetDesigning(AValue, true);
}

TComponent* TComponent::FindComponent(std::u16string_view AName) const {
  if (AName.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (AsciiSameText(c->FName, AName)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (AComponent->FOwner == this) return;
  // Checks the incoming name before any list changes, so a clash leaves AComponent with its old
  // owner.
  ValidateRename(AComponent, UnicodeString(), AComponent->FName);
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  Insert(AComponent);
  AComponent->SetReference(true);
  if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
  // The owner hears of the insertion only after the component is linked, referenced and marked
  // designing.
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (AComponent->FOwner != this) return;
  // The owner and its components are told while the component is still listed and its field
  // reference still set.
  Notification(AComponent, opRemove);
  AComponent->SetReference(false);
  Remove(AComponent);
}

void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
  ++FNamesStamp;
}

void TComponent::Remove(TComponent* AComponent) {
  auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (it != FComponents.end()) FComponents.erase(it);
  AComponent->FOwner = nullptr;
  ++FNamesStamp;
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* last = FComponents.back();
    // One that others watch (free notification) is removed with the news, so
    // its siblings forget it before it goes.
    if (last->FComponentState.Contains(csFreeNotification))
      RemoveComponent(last);
    else
      Remove(last);
    // Unlinking first leaves the child's FOwner nullptr, so its destructor does not call
    // RemoveComponent again.
    delete last;
  }
}

void TComponent::Destroying() {
  // Keeps a second call, from Free and then the destructor, from walking the subtree twice.
  if (FComponentState.Contains(csDestroying)) return;
  FComponentState.Include(csDestroying);
  for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  // Components of one owner hear of each other's death through the owner.
  if (!FOwner || AComponent->FOwner != FOwner) {
    // Links go both ways so either side can unlink from the other when it dies; siblings skip the
    // lists, but the flag below still makes DestroyComponents announce them.
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end())
      FFreeNotifies.push_back(AComponent);
    auto& theirs = AComponent->FFreeNotifies;
    if (std::find(theirs.begin(), theirs.end(), this) == theirs.end()) theirs.push_back(this);
  }
  FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  RemoveNotification(AComponent);
  AComponent->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
  auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent);
  if (it != FFreeNotifies.end()) FFreeNotifies.erase(it);
}

void TComponent::Notification(TComponent* AComponent, TOperation AOperation) {
  // Forgetting the dying component first stops this one from notifying it later.
  if (AOperation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  // Newest first; an owned component may go away while hearing the news, so
  // walk by index and re-check the bounds.
  for (size_t i = FComponents.size(); i-- > 0;) {
    // A nested Notification may have shrunk the list, so indexes past its end are skipped.
    if (i >= FComponents.size()) continue;
    FComponents[i]->Notification(AComponent, AOperation);
  }
}

void TComponent::Loaded() { FComponentState.Exclude(csLoading); }

UnicodeString TComponent::GetNamePath() const { return FName; }

HRESULT TComponent::QueryInterface(const TGUID& AIID, void** AObj) {
  // Maps the object's own interface lookup onto COM-style result codes.
  return GetInterface(AIID, AObj) ? S_OK : E_NOINTERFACE;
}

}  // namespace kestrane
