// The sample project for real: the product's web site served on this machine,
// the download manager stand-in running, and the main window's own command, its
// dialog and its page timer grabbing the sample pictures.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <set>

#include "platform/Files.h"
#include "platform/gui/Dialogs.h"
#include "projects/Proj.h"
#include "shell/Main.h"
#include "shell/ProjDlg.h"
#include "tests/GuiAnswers.h"
#include "tests/TempDir.h"
#include "tests/morvane/Harness.h"
#include "tests/shell/GuiTest.h"
#include "tests/shell/LocalWebSite.h"
#include "tests/shell/ProjectPictures.h"
#include "tests/shell/TickUntilSettled.h"

namespace pictaro {
namespace {

using namespace std::chrono_literals;
using test::PicturesIn;

TEST(SampleProject, TheSampleCommandGrabsTheSamplePicturesFromTheLocalSite) {
  morvane::test::Morvane nm;  // its own registry and runtime folder for this process
  nm.Start({"--rescan-seconds", "1"});
  // Running before the window opens, whose start-up asks otherwise.
  ASSERT_TRUE(
      morvane::test::Morvane::WaitFor([] { return GetNMStatus() == TNMStatus::nmRunning; }));
  test::LocalWebSite site;
  test::TempDir program;
  std::filesystem::copy_file(PICTARO_ADVERT, program / "advert.dll");
  test::GuiAnswers answers;

  TMainForm form(TProgramPlace{program.Path(), "pictaro"});
  TProjDialog dialog(&form, form.State());
  form.SetForms({nullptr, nullptr, &dialog, nullptr});
  form.SetWebSite(site.Address());

  test::WhenModalShown([&](QWidget*) { QTest::mouseClick(dialog.OKBtn, Qt::LeftButton); });
  form.Sampleproject1Click();
  ASSERT_EQ(dialog.result(), QDialog::Accepted) << testing::PrintToString(answers.Errors);
  // The download manager runs: nothing offered.
  EXPECT_TRUE(answers.Asked.empty()) << testing::PrintToString(answers.Asked);

  ASSERT_TRUE(test::TickUntilSettled(form, 240s)) << nm.Output();
  EXPECT_TRUE(answers.Errors.empty()) << testing::PrintToString(answers.Errors);

  const std::string folder = form.State().ProjDir() + "Sample Project/";
  const auto proj = LoadProject(folder + "Project.dat");
  const std::set<std::string> pictures = PicturesIn(folder);
  EXPECT_GT(proj->CurrImages, 20);
  EXPECT_LE(proj->CurrImages, 60);
  EXPECT_LE(proj->CurrPages, 20);
  EXPECT_EQ(pictures.size(), static_cast<size_t>(proj->CurrImages)) << nm.Output();
  for (const TLink& link : proj->Links) EXPECT_LE(link.Level, 3) << link.Url;

  // In view from its creation on, its thumbnails following the pictures as
  // they arrive; retired at close: every job finished.
  EXPECT_EQ(form.State().CurrProject(), "Sample Project");
  const std::string count =
      std::to_string(pictures.size()) + " picture(s) of " + std::to_string(proj->CurrImages);
  test::ProcessUntil([&] {
    form.Timer1Timer();
    return form.StatusText(0) == count;
  });
  EXPECT_EQ(form.StatusText(0), count);
  form.close();
  EXPECT_FALSE(platform::FileExists(folder + "Project.dat"));
}

}  // namespace
}  // namespace pictaro
