// What the window tests share: one application object for the whole test
// program (offscreen unless the test command chose a platform, thumbnails kept
// in a folder of its own) and small generated pictures.
#pragma once

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/QtApp.h"
#include "tests/TempDir.h"

namespace pictaro::test {

inline QApplication& GuiApplication() {
  static int argc = 1;
  static char name[] = "gui_tests";
  static char* argv[] = {name, nullptr};
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Never the user's thumbnail cache.
  static const TempDir cache;
  static const bool cacheSet = setenv("XDG_CACHE_HOME", cache.Path().c_str(), 1) == 0;
  (void)cacheSet;
  // Never destroyed: at exit, the devices Qt made for the test clicks are
  // already gone.
  static auto* app = new QApplication(argc, argv);
  return *app;
}

// A picture file of one colour, which a placeholder never has.
inline void WritePicture(const std::string& path, int width, int height, QColor color,
                         const char* format = nullptr) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(color);
  picture.save(QString::fromStdString(path), format);
}

// An animated picture of two frames, red and then blue, 50 ms each, looping
// for ever. The encoder is the smallest that is valid: each pair of pixels
// comes after a clear code, so the code width never grows past three bits.
inline void WriteBlinkingGif(const std::string& path, int width, int height) {
  std::vector<std::uint8_t> bytes = {'G', 'I', 'F', '8', '9', 'a'};
  const auto word = [&bytes](int value) {
    bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
  };
  word(width);
  word(height);
  bytes.insert(bytes.end(), {0xF1, 0, 0});  // a table of four colours
  bytes.insert(bytes.end(), {255, 0, 0, 0, 0, 255, 0, 255, 0, 255, 255, 255});
  bytes.insert(bytes.end(), {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0',
                             3, 1, 0, 0, 0});
  for (int colour : {0, 1}) {
    bytes.insert(bytes.end(), {0x21, 0xF9, 4, 0, 5, 0, 0, 0});
    bytes.push_back(0x2C);
    word(0);
    word(0);
    word(width);
    word(height);
    bytes.push_back(0);
    bytes.push_back(2);  // smallest code size
    std::vector<std::uint8_t> data;
    std::uint32_t bits = 0;
    int count = 0;
    const auto code = [&](int value) {
      bits |= static_cast<std::uint32_t>(value) << count;
      count += 3;
      while (count >= 8) {
        data.push_back(static_cast<std::uint8_t>(bits & 0xFF));
        bits >>= 8;
        count -= 8;
      }
    };
    for (int pixel = 0; pixel < width * height; pixel += 2) {
      code(4);
      code(colour);
      code(colour);
    }
    code(5);
    if (count > 0) data.push_back(static_cast<std::uint8_t>(bits & 0xFF));
    for (std::size_t at = 0; at < data.size(); at += 255) {
      const std::size_t length = std::min<std::size_t>(255, data.size() - at);
      bytes.push_back(static_cast<std::uint8_t>(length));
      bytes.insert(bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + length));
    }
    bytes.push_back(0);
  }
  bytes.push_back(0x3B);
  QFile file(QString::fromStdString(path));
  if (file.open(QIODevice::WriteOnly))
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
}

}  // namespace pictaro::test
