// What the main window's tests share: a program folder, a registry and a
// runtime folder of the test's own, with the download manager installed and
// running unless a test says otherwise; and pictures that look like something.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <filesystem>
#include <memory>
#include <string>

#include "jobs/NMJobs.h"
#include "platform/Registry.h"
#include "platform/WindowClass.h"
#include "projects/Proj.h"
#include "shell/Main.h"
#include "shell/ProjDlg.h"
#include "shell/ZoomFrm.h"
#include "tests/FileBytes.h"
#include "tests/GuiAnswers.h"
#include "tests/TempDir.h"

namespace pictaro {

using test::GuiAnswers;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

inline constexpr const char* AppPathsKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Morvane.exe";

// A program folder, a registry and a runtime folder of the test's own, with the
// download manager installed and running unless a test says otherwise.
class MainForm : public testing::Test {
 protected:
  MainForm() {
    setenv("XDG_CONFIG_HOME", FConfig.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", FRuntime.Path().c_str(), 1);
    const std::string nm = FNM / "morvane";
    WriteBytes(nm, "#!/bin/sh\n");
    chmod(nm.c_str(), 0755);
    platform::RegWriteString(platform::Hive::LocalMachine, AppPathsKey, "", nm);
    FRunning = std::make_unique<platform::WindowClassHolder>(NMWindowClass);
    std::filesystem::copy_file(PICTARO_ADVERT, FProgram / "advert.dll");
  }

  // The main window and its full-screen viewer (which the window owns).
  TMainForm* Start() {
    FForm = std::make_unique<TMainForm>(TProgramPlace{FProgram.Path(), "pictaro"});
    FZoom = new TZoomForm(*FForm);
    FProjDialog = new TProjDialog(FForm.get(), FForm->State());
    FForm->SetForms({nullptr, FZoom, FProjDialog, nullptr});
    return FForm.get();
  }
  std::string Program(const std::string& name) const { return FProgram / name; }
  void MakeProject(const std::string& name, const std::string& startUrl = "") {
    const std::string folder = Program("Projects/" + name);
    std::filesystem::create_directories(folder);
    if (startUrl.empty()) return;
    TProj proj;
    proj.Links.AddUrl(startUrl).JobId = "10000001";
    SaveProject(proj, folder + "/Project.dat");
  }
  static void Select(TMainForm& form, const std::string& caption) {
    const auto items = form.ListView1->findItems(QString::fromStdString(caption), Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    form.ListView1->setCurrentItem(items.front());
  }
  static QAction* ActionNamed(QWidget& form, const char* name) {
    return form.findChild<QAction*>(name);
  }

  TempDir FProgram, FConfig, FRuntime, FNM;
  GuiAnswers FAnswers;
  std::unique_ptr<platform::WindowClassHolder> FRunning;
  std::unique_ptr<TMainForm> FForm;
  TZoomForm* FZoom = nullptr;
  TProjDialog* FProjDialog = nullptr;
};

// Pictures that look like something: a gradient with a disc, one colour each.
inline void WritePictures(const std::string& folder, int count) {
  for (int i = 0; i < count; ++i) {
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 480);
    sky.setColorAt(0, QColor::fromHsv(i * 30 % 360, 120, 250));
    sky.setColorAt(1, QColor::fromHsv(i * 30 % 360, 200, 120));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor::fromHsv((i * 30 + 180) % 360, 220, 240));
    painter.drawEllipse(QPoint(200 + i * 20, 240), 120, 120);
    painter.end();
    image.save(QString::fromStdString(folder + "/picture" + std::to_string(i) + ".jpg"));
  }
}

}  // namespace pictaro
