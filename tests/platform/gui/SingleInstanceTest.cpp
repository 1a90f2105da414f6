// One running copy per program folder, whatever path leads to the folder; a
// copy of the folder elsewhere is an installation of its own; a later copy
// calls the running one forward.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>

#include "platform/gui/SingleInstance.h"
#include "tests/QtApp.h"
#include "tests/TempDir.h"

namespace pictaro::gui {
namespace {

// The application object is the test program's one (DragDropTest.cpp).

TEST(SingleInstance, OneRunningCopyPerFolderWhateverThePath) {
  test::TempDir runtime, program, copy, links;
  setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  chmod(runtime.Path().c_str(), 0700);
  std::filesystem::create_directory_symlink(program.Path(), links / "program");

  TSingleInstance running(program.Path());
  ASSERT_TRUE(running.First());
  int calls = 0;
  running.OnActivate = [&] { ++calls; };
  for (const std::string& path : {program.Path(), links / "program", program.Path() + "/."}) {
    SCOPED_TRACE(path);
    TSingleInstance later(path);
    EXPECT_FALSE(later.First());
    const int before = calls;
    later.ActivateRunning();
    EXPECT_TRUE(test::ProcessUntil([&] { return calls == before + 1; }));
  }
  EXPECT_TRUE(TSingleInstance(copy.Path()).First());
}

TEST(SingleInstance, TheFolderIsFreeOnceItsCopyHasEnded) {
  test::TempDir runtime, program;
  setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
  chmod(runtime.Path().c_str(), 0700);
  { TSingleInstance running(program.Path()); }
  TSingleInstance next(program.Path());
  EXPECT_TRUE(next.First());
  // The new running copy is the one called forward.
  int calls = 0;
  next.OnActivate = [&] { ++calls; };
  TSingleInstance(program.Path()).ActivateRunning();
  EXPECT_TRUE(test::ProcessUntil([&] { return calls == 1; }));
}

}  // namespace
}  // namespace pictaro::gui
