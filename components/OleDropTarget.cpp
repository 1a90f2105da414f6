/*
 * Connects the system's drag calls to a component's events. Each call reaches TDropTargetObj,
 * which forwards it to its TOleDropTarget through Guarded, so that handler exceptions surface
 * later from the event loop. DragEntered stores the data object and its format names, which the
 * reading methods depend on, and EndDrag clears both after a leave or a drop. Registration is tied
 * to SetEnabled, which Loaded repeats for a value stored while loading.
 */
#include "components/OleDropTarget.h"

#include <QCoreApplication>
#include <algorithm>
#include <climits>
#include <exception>

#include "components/CBFmts.h"
#include "platform/DropFiles.h"
#include "platform/Exception.h"
#include "platform/Text.h"
#include "platform/gui/DragDrop.h"

namespace pictaro {

using namespace platform;

namespace {

// Runs a drag call's work; an exception does not leave the call but is
// raised again from a queued call, where the application's error path shows it.
template <typename Work>
void Guarded(Work&& work) {
  try {
    work();
  } catch (...) {
    // current_exception keeps the exception alive until the queued call runs. The drag call itself
    // goes on to return normally, with effect as the handler left it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [error = std::current_exception()] { std::rethrow_exception(error); },
        Qt::QueuedConnection);
  }
}

// Runs its function when the scope ends, also when an exception passes.
template <typename Function>
struct AtScopeExit {
  Function Run;
  // A destructor is noexcept by default, so a Run that throws would end the program; EndDrag only
  // resets and clears.
  ~AtScopeExit() { Run(); }
};

FormatEtc HGlobalFormat(int format) {
  return {static_cast<ClipFormat>(format), DvAspectContent, -1, TymedHGlobal};
}

bool GetHGlobal(IDataObject* dataObject, const FormatEtc& format, StgMedium& medium) {
  // The null test covers calls made outside a drag, when no data object is held. After true, the
  // caller has to release the medium.
  return dataObject != nullptr && Succeeded(dataObject->GetData(format, medium)) &&
         medium.Tymed == TymedHGlobal;
}

}  // namespace

HResult TDropTargetObj::DragEnter(const std::shared_ptr<IDataObject>& dataObj,
                                  std::uint32_t keyState, Point pt, std::uint32_t& effect) {
  // Capturing by reference works because Guarded runs the work before returning; only a caught
  // exception is deferred.
  if (FOwner != nullptr) Guarded([&] { FOwner->DragEntered(dataObj, keyState, pt, effect); });
  return SOk;
}

HResult TDropTargetObj::DragOver(std::uint32_t keyState, Point pt, std::uint32_t& effect) {
  if (FOwner != nullptr) Guarded([&] { FOwner->DraggedOver(keyState, pt, effect); });
  return SOk;
}

HResult TDropTargetObj::DragLeave() {
  if (FOwner != nullptr) Guarded([&] { FOwner->DragLeft(); });
  return SOk;
}

HResult TDropTargetObj::Drop(const std::shared_ptr<IDataObject>& dataObj, std::uint32_t keyState,
                             Point pt, std::uint32_t& effect) {
  if (FOwner != nullptr) Guarded([&] { FOwner->Dropped(dataObj, keyState, pt, effect); });
  return SOk;
}

TOleDropTarget::TOleDropTarget(QObject* owner)
    : QObject(owner), FDropTarget(std::make_shared<TDropTargetObj>(this)) {}

TOleDropTarget::~TOleDropTarget() {
  // Others may still share the drop target object, so its pointer back to this component is
  // cleared before the component goes.
  FDropTarget->Disconnect();
  // The registration never outlives the component.
  if (FEnabled && FRegistered != nullptr) (void)gui::RevokeDragDrop(FRegistered);
}

void TOleDropTarget::SetTarget(QWidget* target) {
  if (target == FTarget) return;
  // Without this, the destruction of the former widget would clear the state kept for the new one.
  disconnect(FTargetWatch);
  FTarget = target;
  if (target != nullptr) {
    FTargetWatch = connect(target, &QObject::destroyed, this, [this] { TargetDestroyed(); });
  }
}

// The target's registration goes with it; nothing is asked of the system.
void TOleDropTarget::TargetDestroyed() {
  // The fields are set directly because SetEnabled(false) would ask for a revocation or throw for
  // lack of a target.
  FEnabled = false;
  FTarget = nullptr;
  FRegistered = nullptr;
}

void TOleDropTarget::SetEnabled(bool value) {
  if (value == FEnabled) return;
  if (!FLoading) {
    if (FTarget == nullptr) throw Exception("Drag-and-drop: Target window not specified");
    if (value) {
      if (gui::RegisterDragDrop(FTarget, FDropTarget) != SOk) {
        throw Exception("Failed to enable drag-and-drop");
      }
      FRegistered = FTarget;
    } else {
      if (gui::RevokeDragDrop(FTarget) != SOk) throw Exception("Failed to disable drag-and-drop");
      FRegistered = nullptr;
    }
  }
  // Reached only when nothing above has thrown, so a failed registration leaves the previous value
  // in place.
  FEnabled = value;
}

void TOleDropTarget::Loaded() {
  FLoading = false;
  if (FEnabled) {
    // The stored true must be dropped first, or SetEnabled would see no change and return without
    // registering. If registration then fails, the component stays disabled.
    FEnabled = false;
    SetEnabled(true);
  }
}

const std::string* TOleDropTarget::FindFormat(std::string_view formatName) const {
  const auto found = std::find_if(
      FFormats.begin(), FFormats.end(),
      [formatName](const std::string& name) { return EqualsIgnoringCase(name, formatName); });
  // The pointer leads into FFormats and is valid only until that list changes, at the next
  // DragEntered or EndDrag.
  return found == FFormats.end() ? nullptr : &*found;
}

bool TOleDropTarget::HasFormat(std::string_view formatName) const {
  return FindFormat(formatName) != nullptr;
}

void TOleDropTarget::GetFormatData(std::string_view formatName, std::string& data) {
  const std::string* offered = FindFormat(formatName);
  if (offered == nullptr) throw Exception("Format not available");
  // The offered name: the standard names have their number in their exact case only.
  StgMedium medium;
  if (!GetHGlobal(FDataObject.get(), HGlobalFormat(ClipboardFormatFromName(*offered)), medium)) {
    throw Exception("Data not available");
  }
  // data is assigned only after both checks, so an exception leaves the caller's string untouched.
  // The bytes are moved out before the medium is released.
  data = std::move(medium.HGlobal);
  ReleaseStgMedium(medium);
}

bool TOleDropTarget::GetDroppedFiles(std::vector<std::string>& list) {
  // Cleared before the checks, so the list is empty also when this throws or returns false.
  list.clear();
  if (!HasFormat("HDROP")) throw Exception("CF_HDROP Format not available");
  StgMedium medium;
  if (!GetHGlobal(FDataObject.get(), HGlobalFormat(CfHdrop), medium)) return false;
  const HDrop drop(medium.HGlobal);
  const unsigned count = DragQueryFileA(drop, DragQueryCount, nullptr, 0);
  // Room for the longest path.
  char name[PATH_MAX];
  for (unsigned i = 0; i < count; ++i) {
    // The returned length decides how much of the buffer is copied, so remains of a longer earlier
    // name do not get in.
    const unsigned length = DragQueryFileA(drop, i, name, sizeof name);
    list.emplace_back(name, length);
  }
  ReleaseStgMedium(medium);
  return true;
}

void TOleDropTarget::DragEntered(const std::shared_ptr<IDataObject>& dataObj,
                                 std::uint32_t keyState, Point pt, std::uint32_t& effect) {
  // The data object and formats are recorded before the event, so an OnDragEnter handler can
  // already query them. Clearing the names drops those of a drag that did not end with a leave or
  // drop.
  FDataObject = dataObj;
  FFormats.clear();
  std::unique_ptr<IEnumFormatEtc> formats;
  if (dataObj != nullptr && Succeeded(dataObj->EnumFormatEtc(DataDirGet, formats)) &&
      formats != nullptr) {
    FormatEtc format;
    while (formats->Next({&format, 1}, nullptr) == SOk) {
      FFormats.push_back(ClipboardFormatName(format.CfFormat));
    }
  }
  if (OnDragEnter) OnDragEnter(this, dataObj, keyState, pt, effect);
}

void TOleDropTarget::DraggedOver(std::uint32_t keyState, Point pt, std::uint32_t& effect) {
  // This call brings no data object of its own, so the one kept since DragEntered is passed on.
  if (OnDragOver) OnDragOver(this, FDataObject, keyState, pt, effect);
}

void TOleDropTarget::DragLeft() {
  const AtScopeExit endOfDrag{[this] { EndDrag(); }};
  if (OnDragLeave) OnDragLeave(this);
}

void TOleDropTarget::Dropped(const std::shared_ptr<IDataObject>& dataObj, std::uint32_t keyState,
                             Point pt, std::uint32_t& effect) {
  // Declared before the handler runs so that the cleanup comes after it, even when it throws.
  // OnDrop can therefore still use GetFormatData and GetDroppedFiles, which read the stored object
  // rather than dataObj.
  const AtScopeExit endOfDrag{[this] { EndDrag(); }};
  if (OnDrop) OnDrop(this, dataObj, keyState, pt, effect);
}

void TOleDropTarget::EndDrag() {
  // Gives up this component's share of the source's data. With the names gone too, a later
  // GetFormatData fails with "Format not available".
  FDataObject.reset();
  FFormats.clear();
}

}  // namespace pictaro
