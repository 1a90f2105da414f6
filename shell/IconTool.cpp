// Writes the program's icon as the PNG files of a desktop icon theme:
//   pictaro-icon FOLDER   ->  FOLDER/hicolor/NxN/apps/pictaro.png
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "shell/Icons.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pictaro-icon FOLDER\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    const QString folder = QString("%1/hicolor/%2x%2/apps").arg(argv[1]).arg(size);
    if (!QDir().mkpath(folder) || !pictaro::ProgramIcon(size).save(folder + "/pictaro.png")) {
      std::fprintf(stderr, "pictaro-icon: cannot write %s\n", qPrintable(folder));
      return 1;
    }
  }
  return 0;
}
