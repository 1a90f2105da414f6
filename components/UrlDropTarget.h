// TUrlDropTarget: a drop target that turns whatever is dropped on its widget
// into a list of addresses (the links of a dragged piece of a page, a dragged
// link or picture address, lines of text that are URLs, dropped shortcut files,
// the contents of a dragged shortcut) and hands the list over in one event,
// OnUrlDrop, raised from the event loop after the drop itself has ended.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/OleDropTarget.h"

namespace pictaro {

class TUrlDropTarget : public TOleDropTarget {
 public:
  // urls belongs to the component and is freed when the handler returns; a
  // handler copies what it needs.
  using TOnUrlDropEvent =
      std::function<void(TUrlDropTarget* sender, const std::vector<std::string>& urls)>;

  explicit TUrlDropTarget(QObject* owner = nullptr);

  // The addresses the data of the current drop carries, from the first of
  // these formats that is offered and yields any: "HTML Format",
  // "UniformResourceLocator", "Netscape Bookmark", "Netscape Image Format",
  // "TEXT", "HDROP", "FileContents". A format whose data cannot be read yields
  // nothing. Only "HTML Format" sorts its addresses and drops duplicates.
  std::vector<std::string> ExtractUrls(const std::shared_ptr<platform::IDataObject>& dataObj);

  // Raised after each drop (also with an empty list) when assigned at the drop
  // and still assigned when the event comes. An exception that leaves it goes
  // to the application's error path.
  TOnUrlDropEvent OnUrlDrop;

  // Asked at each drop: whether lines of dropped text and the contents of a
  // dragged shortcut may be https addresses. Unassigned, they may not.
  std::function<bool()> KnowsHttps;

 private:
  // The inherited drop event is taken by the component's own drop handler.
  using TOleDropTarget::OnDrop;

  void DropHandler(const std::shared_ptr<platform::IDataObject>& dataObj);
  void UrlsDropped(std::unique_ptr<std::vector<std::string>> urls);
  std::vector<std::string> FileContentsUrls(const std::shared_ptr<platform::IDataObject>& dataObj,
                                            bool knowsHttps);
};

}  // namespace pictaro
