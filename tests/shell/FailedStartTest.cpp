// A project whose start page is refused, for real: the download manager
// stand-in fails the job, the main window says why; once the site is up,
// Retry brings the project's pictures.
#include <gtest/gtest.h>

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <set>

#include "platform/Files.h"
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

TEST(FailedStart, ARefusedStartPageSaysWhyAndRetryBringsThePicturesOnceTheSiteIsUp) {
  morvane::test::Morvane nm;
  nm.Start({"--rescan-seconds", "1"});
  ASSERT_TRUE(
      morvane::test::Morvane::WaitFor([] { return GetNMStatus() == TNMStatus::nmRunning; }));
  const int port = test::LocalWebSite::FreePort();
  ASSERT_NE(port, 0);
  const std::string site = "http://127.0.0.1:" + std::to_string(port);
  test::TempDir program;
  std::filesystem::copy_file(PICTARO_ADVERT, program / "advert.dll");
  test::GuiAnswers answers;

  TMainForm form(TProgramPlace{program.Path(), "pictaro"});
  TProjDialog dialog(&form, form.State());
  form.SetForms({nullptr, nullptr, &dialog, nullptr});
  form.SetWebSite(site);
  form.show();
  test::WhenModalShown([&](QWidget*) { QTest::mouseClick(dialog.OKBtn, Qt::LeftButton); });
  form.Sampleproject1Click();
  ASSERT_EQ(dialog.result(), QDialog::Accepted) << testing::PrintToString(answers.Errors);
  // The new project is the one in view.
  EXPECT_EQ(form.State().CurrProject(), "Sample Project");

  // Nothing listens on the port: the start page fails, and the reason shows.
  const std::string start = site + "/sample.html";
  // The reason is the download manager's, as the last line of its log says it
  // (the log comes a moment after the state).
  const std::string lead = start + " \u2014 the start page failed: ";
  const bool failedShown = test::ProcessUntil(
      [&] {
        form.Timer1Timer();
        return form.StatusText(1).starts_with(lead);
      },
      60s);
  ASSERT_TRUE(failedShown) << form.StatusText(1) << "\n" << nm.Output();
  const std::string reason = form.StatusText(1).substr(lead.size());
  const std::string log = nm.Log(form.State().Selected()->Proj->Links.Items(0).JobId);
  EXPECT_TRUE(log.ends_with(reason + "\n")) << log;
  EXPECT_NE(reason.find("onnect"), std::string::npos) << reason;  // refused, could not connect
  const QListWidgetItem* item = form.ListView1->currentItem();
  ASSERT_NE(item, nullptr);
  EXPECT_NE(item->toolTip().toStdString().find("1 failed"), std::string::npos);
  EXPECT_TRUE(form.Retryfailed1->isEnabled());
  test::Screenshot(form, "refused-start-page");

  // The site is up; Retry.
  test::LocalWebSite up(port);
  ASSERT_TRUE(up.Serving());
  form.Retryfailed1->trigger();
  EXPECT_TRUE(answers.Errors.empty()) << testing::PrintToString(answers.Errors);
  EXPECT_EQ(form.StatusText(1), start);

  ASSERT_TRUE(test::TickUntilSettled(form, 240s)) << nm.Output();
  const std::string folder = form.State().ProjDir() + "Sample Project/";
  const auto proj = LoadProject(folder + "Project.dat");
  EXPECT_GT(proj->CurrImages, 20);
  EXPECT_EQ(static_cast<int>(test::PicturesIn(folder).size()), proj->CurrImages) << nm.Output();
  form.Timer1Timer();
  test::ProcessUntil([] { return false; }, 500ms);
  test::Screenshot(form, "retried-project");
  EXPECT_TRUE(answers.Errors.empty()) << testing::PrintToString(answers.Errors);
}

}  // namespace
}  // namespace pictaro
