#include "components/UrlDropTarget.h"

#include <optional>
#include <string_view>
#include <utility>

#include "components/CBFmts.h"
#include "components/DropFormats.h"
#include "platform/Exception.h"

namespace pictaro {

using namespace platform;

TUrlDropTarget::TUrlDropTarget(QObject* owner) : TOleDropTarget(owner) {
  OnDrop = [this](TOleDropTarget*, const std::shared_ptr<IDataObject>& dataObj, std::uint32_t,
                  Point, std::uint32_t&) { DropHandler(dataObj); };
}

// Runs inside the drop, while the data can be read; the event comes later, from
// the event loop, once the drag source has its answer.
void TUrlDropTarget::DropHandler(const std::shared_ptr<IDataObject>& dataObj) {
  if (!OnUrlDrop) return;
  auto urls = std::make_unique<std::vector<std::string>>(ExtractUrls(dataObj));
  QMetaObject::invokeMethod(
      this, [this, urls = std::move(urls)]() mutable { UrlsDropped(std::move(urls)); },
      Qt::QueuedConnection);
}

// The list goes when this returns, also when the handler raises.
void TUrlDropTarget::UrlsDropped(std::unique_ptr<std::vector<std::string>> urls) {
  if (OnUrlDrop) OnUrlDrop(this, *urls);
}

std::vector<std::string> TUrlDropTarget::ExtractUrls(const std::shared_ptr<IDataObject>& dataObj) {
  std::vector<std::string> urls;
  const bool knowsHttps = KnowsHttps && KnowsHttps();
  const auto offered = [&](std::string_view name) { return urls.empty() && HasFormat(name); };
  // The data of an offered format; nothing when it cannot be read.
  const auto read = [this](std::string_view name) -> std::optional<std::string> {
    std::string data;
    try {
      GetFormatData(name, data);
    } catch (const Exception&) {
      return std::nullopt;
    }
    return data;
  };

  if (offered("HTML Format")) {
    if (const auto block = read("HTML Format")) urls = HtmlFormatLinks(*block);
  }
  for (const std::string_view name : {"UniformResourceLocator", "Netscape Bookmark"}) {
    if (offered(name)) {
      if (const auto block = read(name)) urls.push_back(CleanText(*block));
    }
  }
  if (offered("Netscape Image Format")) {
    if (const auto block = read("Netscape Image Format")) {
      if (auto text = NetscapeImageText(*block)) urls.push_back(std::move(*text));
    }
  }
  if (offered("TEXT")) {
    if (const auto block = read("TEXT")) urls = TextUrls(*block, knowsHttps);
  }
  if (offered("HDROP")) {
    try {
      std::vector<std::string> files;
      if (GetDroppedFiles(files)) urls = ShortcutUrls(files);
    } catch (const std::exception&) {
      urls.clear();
    }
  }
  if (offered("FileContents")) urls = FileContentsUrls(dataObj, knowsHttps);
  return urls;
}

// The contents of the first dragged file, asked of the data object itself.
std::vector<std::string> TUrlDropTarget::FileContentsUrls(
    const std::shared_ptr<IDataObject>& dataObj, bool knowsHttps) {
  const FormatEtc format{static_cast<ClipFormat>(ClipboardFormatFromName("FileContents")),
                         DvAspectContent, 0, TymedHGlobal};
  StgMedium medium;
  if (dataObj == nullptr || !Succeeded(dataObj->GetData(format, medium)) ||
      medium.Tymed != TymedHGlobal) {
    return {};
  }
  const std::optional<std::string> url = FileContentsUrl(medium.HGlobal, knowsHttps);
  ReleaseStgMedium(medium);
  if (!url) return {};
  return {*url};
}

}  // namespace pictaro
