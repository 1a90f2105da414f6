// A data object that presents the MIME data of a Qt drag as clipboard formats:
//   text/plain                                   TEXT (UTF-8 and a NUL), UNICODETEXT
//   text/uri-list of local files                 HDROP (the file list)
//   text/uri-list, text/x-moz-url (web address)  "UniformResourceLocator" (address and a NUL)
//   text/html                                    "HTML Format"
//   application/x-qt-windows-mime;value="NAME"   the registered format NAME, raw bytes
// The data is converted when asked for, and only while the drag lasts.
#pragma once

#include <QMimeData>
#include <QPointer>
#include <QString>
#include <string>
#include <vector>

#include "platform/Ole.h"

namespace pictaro::gui {

class MimeDataObject : public platform::IDataObject {
 public:
  explicit MimeDataObject(const QMimeData* data);

  const QMimeData* MimeData() const { return FData; }
  // The drag is over: the MIME data may be gone or reused, so every GetData
  // fails from now on.
  void Detach() { FData = nullptr; }

  platform::HResult GetData(const platform::FormatEtc& format,
                            platform::StgMedium& medium) override;
  platform::HResult EnumFormatEtc(std::uint32_t direction,
                                  std::unique_ptr<platform::IEnumFormatEtc>& enumerator) override;

 private:
  enum class Source { Raw, Html, Url, Text, UnicodeText, Files };
  struct Offer {
    platform::ClipFormat Format = 0;
    Source From = Source::Raw;
    QString MimeType;  // of a raw format
  };

  void AddOffer(platform::ClipFormat format, Source from, const QString& mimeType = {});
  const Offer* FindOffer(platform::ClipFormat format) const;
  std::string Bytes(const Offer& offer) const;

  QPointer<const QMimeData> FData;
  std::vector<Offer> FOffers;
  std::string FWebAddress;               // the first web address of the drag
  std::vector<std::string> FLocalFiles;  // the dragged local files
};

}  // namespace pictaro::gui
