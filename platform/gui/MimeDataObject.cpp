/*
 * Lists in its constructor the clipboard formats a Qt drag can supply, and makes the bytes only
 * when GetData asks for one. The local files and the web address are gathered first, because later
 * offers depend on them. AddOffer keeps the first offer of a format, so the order of its calls
 * decides which source wins. EnumFormatEtc reports the same list that GetData searches through
 * FindOffer; after Detach the list remains, but GetData fails.
 */
#include "platform/gui/MimeDataObject.h"

#include <QFile>
#include <QUrl>
#include <algorithm>

#include "platform/DropFiles.h"
#include "platform/HtmlClip.h"

namespace pictaro::gui {

using namespace platform;

namespace {

const QString RawPrefix = QStringLiteral("application/x-qt-windows-mime;value=\"");

// The name of a raw format, empty when mimeType is not one.
QString RawFormatName(const QString& mimeType) {
  if (!mimeType.startsWith(RawPrefix) || !mimeType.endsWith(u'"')) return {};
  // The extra 1 drops the closing quote, so value="ABC" gives ABC.
  return mimeType.mid(RawPrefix.size(), mimeType.size() - RawPrefix.size() - 1);
}

// The texts browsers put in their own formats: UTF-16 (with a byte-order mark,
// or little-endian with NUL bytes) or UTF-8.
QString DecodeBrowserText(const QByteArray& bytes) {
  const bool bom = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
  // ASCII text in UTF-16 has a zero in every other byte, so a NUL in data of even length is taken
  // as UTF-16. With a byte-order mark the length may be odd; the division then drops the last
  // byte.
  if (bom || (bytes.size() % 2 == 0 && bytes.contains('\0'))) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()),
                              bytes.size() / 2);
  }
  return QString::fromUtf8(bytes);
}

// The first line of a browser text, as a URL.
QUrl FirstLineUrl(const QByteArray& bytes) {
  QString text = DecodeBrowserText(bytes);
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  // Later lines, such as a title after the address, are cut off; trimming also removes the CR of a
  // CRLF line end.
  return QUrl(text.section(u'\n', 0, 0).trimmed());
}

std::string Utf8(const QString& text) { return text.toStdString(); }

std::string WithNul(std::string bytes) {
  bytes += '\0';
  return bytes;
}

}  // namespace

MimeDataObject::MimeDataObject(const QMimeData* data) : FData(data) {
  if (data == nullptr) return;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) {
      FLocalFiles.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
    } else if (FWebAddress.empty() && url.isValid() && !url.isRelative()) {
      FWebAddress = url.toEncoded().toStdString();
    }
  }
  // Consulted only when the URL list gave no web address; a local file named here is not taken as
  // one.
  if (FWebAddress.empty() && data->hasFormat(QStringLiteral("text/x-moz-url"))) {
    const QUrl url = FirstLineUrl(data->data(QStringLiteral("text/x-moz-url")));
    if (url.isValid() && !url.isRelative() && !url.isLocalFile()) {
      FWebAddress = url.toEncoded().toStdString();
    }
  }

  // Raw formats first: what the source gave under a format's own name wins
  // over the same format made from other MIME types.
  for (const QString& mimeType : data->formats()) {
    const QString name = RawFormatName(mimeType);
    if (!name.isEmpty()) AddOffer(RegisterClipboardFormatA(Utf8(name)), Source::Raw, mimeType);
  }
  if (data->hasHtml()) AddOffer(RegisterClipboardFormatA("HTML Format"), Source::Html);
  if (!FWebAddress.empty())
    AddOffer(RegisterClipboardFormatA("UniformResourceLocator"), Source::Url);
  // Only text of its own: Qt also reads dragged addresses as text.
  if (data->hasFormat(QStringLiteral("text/plain"))) {
    AddOffer(CfText, Source::Text);
    AddOffer(CfUnicodeText, Source::UnicodeText);
  }
  if (!FLocalFiles.empty()) AddOffer(CfHdrop, Source::Files);
}

void MimeDataObject::AddOffer(ClipFormat format, Source from, const QString& mimeType) {
  // Zero stands for no format, and a format already offered keeps its earlier source.
  if (format == 0 || FindOffer(format) != nullptr) return;
  FOffers.push_back({format, from, mimeType});
}

// The pointer goes into FOffers and would dangle if an offer were added; only the constructor adds
// them.
const MimeDataObject::Offer* MimeDataObject::FindOffer(ClipFormat format) const {
  const auto found = std::find_if(FOffers.begin(), FOffers.end(),
                                  [format](const Offer& offer) { return offer.Format == format; });
  return found == FOffers.end() ? nullptr : &*found;
}

// Reads FData without a check, so GetData tests it for null first.
std::string MimeDataObject::Bytes(const Offer& offer) const {
  switch (offer.From) {
    case Source::Raw:
      return FData->data(offer.MimeType).toStdString();
    case Source::Html: {
      // The page the HTML came from, passed as an empty string when the drag does not name a valid
      // one.
      const QUrl source = FirstLineUrl(FData->data(QStringLiteral("text/x-moz-url-priv")));
      return MakeHtmlFormat(Utf8(FData->html()),
                            source.isValid() ? source.toEncoded().toStdString() : std::string());
    }
    case Source::Url:
      return WithNul(FWebAddress);
    case Source::Text:
      return WithNul(Utf8(FData->text()));
    case Source::UnicodeText: {
      const QString text = FData->text();
      std::string bytes;
      bytes.reserve(static_cast<std::size_t>(text.size()) * 2 + 2);
      for (const QChar c : text) {
        // Low byte first, whatever the host's byte order: U+20AC becomes AC 20. Two NUL bytes end
        // the text, so "ab" takes 6 bytes.
        bytes += static_cast<char>(c.unicode() & 0xFF);
        bytes += static_cast<char>(c.unicode() >> 8);
      }
      return bytes.append(2, '\0');
    }
    case Source::Files:
      return MakeDropFiles(FLocalFiles);
  }
  return {};
}

HResult MimeDataObject::GetData(const FormatEtc& format, StgMedium& medium) {
  const Offer* offer = FindOffer(format.CfFormat);
  if (offer == nullptr) return DvEFormatEtc;
  if (format.Aspect != DvAspectContent) return DvEDvAspect;
  // Tymed is a set of bits: a caller may accept several media, as long as global memory is among
  // them.
  if ((format.Tymed & TymedHGlobal) == 0) return DvETymed;
  if (format.Index != -1 && format.Index != 0) return DvELIndex;
  if (FData == nullptr) return EFail;
  // The medium is written only once every check has passed, so a failed call leaves it as it was.
  medium.HGlobal = Bytes(*offer);
  medium.Tymed = TymedHGlobal;
  return SOk;
}

HResult MimeDataObject::EnumFormatEtc(std::uint32_t direction,
                                      std::unique_ptr<IEnumFormatEtc>& enumerator) {
  if (direction != DataDirGet) return ENotImpl;
  std::vector<FormatEtc> formats;
  formats.reserve(FOffers.size());
  for (const Offer& offer : FOffers)
    formats.push_back({offer.Format, DvAspectContent, -1, TymedHGlobal});
  enumerator = MakeFormatEnumerator(std::move(formats));
  return SOk;
}

}  // namespace pictaro::gui
