// The small object layer behind drag and drop: result codes, format
// descriptions, memory-block storage media, and the interfaces of a dragged
// data object, its format enumerator and a drop target. Objects are shared
// through std::shared_ptr: holding one is holding a reference, and an object
// goes when its last holder lets it go. No window is needed here; the bridge to
// Qt's drag events is platform/gui/DragDrop.h.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/ClipFormats.h"

namespace pictaro::platform {

using HResult = std::int32_t;

inline constexpr HResult SOk = 0;
inline constexpr HResult SFalse = 1;
inline constexpr HResult ENotImpl = static_cast<HResult>(0x80004001u);
inline constexpr HResult EFail = static_cast<HResult>(0x80004005u);
inline constexpr HResult EInvalidArg = static_cast<HResult>(0x80070057u);
inline constexpr HResult DvEFormatEtc = static_cast<HResult>(0x80040064u);
inline constexpr HResult DvELIndex = static_cast<HResult>(0x80040068u);
inline constexpr HResult DvETymed = static_cast<HResult>(0x80040069u);
inline constexpr HResult DvEDvAspect = static_cast<HResult>(0x8004006Bu);
inline constexpr HResult DragDropENotRegistered = static_cast<HResult>(0x80040100u);
inline constexpr HResult DragDropEAlreadyRegistered = static_cast<HResult>(0x80040101u);
inline constexpr HResult DragDropEInvalidHwnd = static_cast<HResult>(0x80040102u);
inline constexpr HResult CoENotInitialized = static_cast<HResult>(0x800401F0u);

inline constexpr bool Succeeded(HResult result) { return result >= 0; }

// The aspect, medium and direction values this layer knows.
inline constexpr std::uint32_t DvAspectContent = 1;
inline constexpr std::uint32_t TymedNull = 0;
inline constexpr std::uint32_t TymedHGlobal = 1;
inline constexpr std::uint32_t DataDirGet = 1;

// Drop effects (the same bits as Qt's drop actions) and the key and mouse
// button state that comes with every drag call.
inline constexpr std::uint32_t DropEffectNone = 0;
inline constexpr std::uint32_t DropEffectCopy = 1;
inline constexpr std::uint32_t DropEffectMove = 2;
inline constexpr std::uint32_t DropEffectLink = 4;
inline constexpr std::uint32_t MkLButton = 0x01;
inline constexpr std::uint32_t MkRButton = 0x02;
inline constexpr std::uint32_t MkShift = 0x04;
inline constexpr std::uint32_t MkControl = 0x08;
inline constexpr std::uint32_t MkMButton = 0x10;
inline constexpr std::uint32_t MkAlt = 0x20;

// One format of a data object. There are no target devices in this layer.
struct FormatEtc {
  ClipFormat CfFormat = 0;
  std::uint32_t Aspect = DvAspectContent;
  std::int32_t Index = -1;  // -1: all of the data; 0, 1, ...: one item (the first file)
  std::uint32_t Tymed = TymedHGlobal;
};

// A storage medium: with TymedHGlobal, a memory block whose size (all of
// HGlobal) may be larger than the data it carries.
struct StgMedium {
  std::uint32_t Tymed = TymedNull;
  std::string HGlobal;
};

// Frees the medium's storage.
void ReleaseStgMedium(StgMedium& medium);

class IEnumFormatEtc {
 public:
  virtual ~IEnumFormatEtc() = default;
  // Fills formats from the current position on and moves past them; fetched
  // (when given) receives how many were filled. SOk when all were filled,
  // SFalse when the list ended first.
  virtual HResult Next(std::span<FormatEtc> formats, std::uint32_t* fetched) = 0;
};

// An enumerator over a fixed list of formats, in its order.
std::unique_ptr<IEnumFormatEtc> MakeFormatEnumerator(std::vector<FormatEtc> formats);

class IDataObject {
 public:
  virtual ~IDataObject() = default;
  // The data of one format in a new medium that the caller owns.
  virtual HResult GetData(const FormatEtc& format, StgMedium& medium) = 0;
  // An enumerator of the formats offered in the direction (DataDirGet).
  virtual HResult EnumFormatEtc(std::uint32_t direction,
                                std::unique_ptr<IEnumFormatEtc>& enumerator) = 0;
};

struct Point {
  int X = 0;
  int Y = 0;
};

// The four calls a drag makes on the target under the cursor: DragEnter, any
// number of DragOver, then DragLeave or Drop. effect comes in as the effects the
// source allows and goes back as the one the target takes (DropEffectNone:
// refused). pt is in screen coordinates.
class IDropTarget {
 public:
  virtual ~IDropTarget() = default;
  virtual HResult DragEnter(const std::shared_ptr<IDataObject>& dataObj, std::uint32_t keyState,
                            Point pt, std::uint32_t& effect) = 0;
  virtual HResult DragOver(std::uint32_t keyState, Point pt, std::uint32_t& effect) = 0;
  virtual HResult DragLeave() = 0;
  virtual HResult Drop(const std::shared_ptr<IDataObject>& dataObj, std::uint32_t keyState,
                       Point pt, std::uint32_t& effect) = 0;
};

}  // namespace pictaro::platform
