// TOleDropTarget: a non-visual component that makes one widget of a form a
// drop target. It turns the four calls of a drag over the widget into four
// events, records the names of the formats the dragged data offers, and reads
// the dropped data: one format as raw bytes, or the dropped file list.
// TDropTargetObj is the drop target object it registers for the widget.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Ole.h"

namespace pictaro {

class TOleDropTarget;

// The drop target object of a TOleDropTarget. Its calls always succeed: an
// exception from an event handler does not leave them but goes to the
// application's error path once the drag call has returned.
class TDropTargetObj : public platform::IDropTarget {
 public:
  explicit TDropTargetObj(TOleDropTarget* owner) : FOwner(owner) {}
  // The owner is gone: the calls do nothing from now on.
  void Disconnect() { FOwner = nullptr; }

  platform::HResult DragEnter(const std::shared_ptr<platform::IDataObject>& dataObj,
                              std::uint32_t keyState, platform::Point pt,
                              std::uint32_t& effect) override;
  platform::HResult DragOver(std::uint32_t keyState, platform::Point pt,
                             std::uint32_t& effect) override;
  platform::HResult DragLeave() override;
  platform::HResult Drop(const std::shared_ptr<platform::IDataObject>& dataObj,
                         std::uint32_t keyState, platform::Point pt,
                         std::uint32_t& effect) override;

 private:
  TOleDropTarget* FOwner;
};

class TOleDropTarget : public QObject {
 public:
  // dwEffect comes in as the effects the source allows; what the handler
  // leaves in it is the effect the drag takes (0: refused). pt is in screen
  // coordinates, grfKeyState the mouse-button and key state (platform/Ole.h).
  using TDragDropEvent = std::function<void(
      TOleDropTarget* sender, const std::shared_ptr<platform::IDataObject>& dataObj,
      std::uint32_t grfKeyState, platform::Point pt, std::uint32_t& dwEffect)>;
  using TNotifyEvent = std::function<void(TOleDropTarget* sender)>;

  explicit TOleDropTarget(QObject* owner = nullptr);
  ~TOleDropTarget() override;

  // The widget whose drops are taken. When it goes, the component forgets it
  // and is no longer enabled.
  QWidget* Target() const { return FTarget; }
  void SetTarget(QWidget* target);
  // The data being dragged and the names of its formats in the order it offers
  // them; set from DragEnter until DragLeave or the end of Drop.
  const std::shared_ptr<platform::IDataObject>& DataObject() const { return FDataObject; }
  const std::vector<std::string>& Formats() const { return FFormats; }
  // Registers or revokes the target. Fails with "Drag-and-drop: Target window
  // not specified", "Failed to enable drag-and-drop" or "Failed to disable
  // drag-and-drop", keeping the previous value. While loading only stores.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);

  // A form that sets properties while it is being built calls BeginLoading
  // first and Loaded at the end; Enabled registers in Loaded, when the target
  // exists.
  void BeginLoading() { FLoading = true; }
  virtual void Loaded();

  // The data of the named format (a name of Formats in any letter case; the
  // data is that of the format as Formats names it) as the whole memory block,
  // which may carry NULs and bytes after the data. Fails with "Format not
  // available" or "Data not available".
  void GetFormatData(std::string_view formatName, std::string& data);
  // The dropped file names. Fails with "CF_HDROP Format not available" when no
  // file list is offered; false when it could not be read.
  bool GetDroppedFiles(std::vector<std::string>& list);

  // The drop target object registered for the widget.
  const std::shared_ptr<TDropTargetObj>& DropTargetObj() const { return FDropTarget; }

  TDragDropEvent OnDragEnter;
  TDragDropEvent OnDragOver;
  TNotifyEvent OnDragLeave;
  TDragDropEvent OnDrop;

 protected:
  // Whether Formats holds the name, letter case ignored.
  bool HasFormat(std::string_view formatName) const;

 private:
  // The entry of Formats that matches the name ignoring letter case, or none.
  const std::string* FindFormat(std::string_view formatName) const;

  friend class TDropTargetObj;

  void TargetDestroyed();
  void DragEntered(const std::shared_ptr<platform::IDataObject>& dataObj, std::uint32_t keyState,
                   platform::Point pt, std::uint32_t& effect);
  void DraggedOver(std::uint32_t keyState, platform::Point pt, std::uint32_t& effect);
  void DragLeft();
  void Dropped(const std::shared_ptr<platform::IDataObject>& dataObj, std::uint32_t keyState,
               platform::Point pt, std::uint32_t& effect);
  void EndDrag();

  const std::shared_ptr<TDropTargetObj> FDropTarget;
  QPointer<QWidget> FTarget;
  QMetaObject::Connection FTargetWatch;
  std::shared_ptr<platform::IDataObject> FDataObject;
  std::vector<std::string> FFormats;
  bool FEnabled = false;
  bool FLoading = false;
  QPointer<QWidget> FRegistered;  // the widget registered while enabled
};

}  // namespace pictaro
