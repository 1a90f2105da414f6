/*
 * Stamps a regular file with its size and its modification time in nanoseconds; a failed stat or
 * another file type gives an empty stamp.
 */
#include "platform/gui/FileStamp.h"

#include <sys/stat.h>

#include <QFile>

namespace pictaro::gui {

TFileStamp FileStamp(const QString& path) {
  struct stat status {};
  if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
    return {};
  return {static_cast<std::int64_t>(status.st_size),
          static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

}  // namespace pictaro::gui
