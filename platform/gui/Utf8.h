// The program keeps text as UTF-8 byte strings; Qt keeps it as QString. These
// two cross between them.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace pictaro::gui {

inline QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string Bytes(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace pictaro::gui
