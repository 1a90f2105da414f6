/*
 * Checks that FindWindow finds a class name while a WindowClassHolder for it lives, in this
 * process or another, and no longer once it is gone. The fixture gives each test its own runtime
 * and configuration folders, where the lock files go.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/WindowClass.h"
#include "tests/TempDir.h"

namespace pictaro::platform {
namespace {

class WindowClass : public testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_RUNTIME_DIR", FRuntime.Path().c_str(), 1);
    setenv("XDG_CONFIG_HOME", FConfig.Path().c_str(), 1);
  }
  void TearDown() override {
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("XDG_CONFIG_HOME");
  }

  test::TempDir FRuntime;
  test::TempDir FConfig;
};

// A process that holds the class until it is killed.
pid_t StartHolder(const char* className) {
  // The child reports through the pipe once its holder is constructed, so the class is already
  // held when this function returns its process ID.
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    WindowClassHolder holder(className);
    const char held = holder.Held() ? 'y' : 'n';
    if (write(ready[1], &held, 1) != 1) _exit(1);
    for (;;) pause();
  }
  // With the parent's write end closed, a child that dies early ends the read instead of blocking
  // it.
  close(ready[1]);
  char held = 0;
  const bool ok = pid > 0 && read(ready[0], &held, 1) == 1 && held == 'y';
  close(ready[0]);
  return ok ? pid : -1;
}

TEST_F(WindowClass, FoundWhileAnotherProcessHoldsItAndGoneWhenItDies) {
  EXPECT_FALSE(FindWindow("TBasket"));
  const pid_t holder = StartHolder("TBasket");
  ASSERT_GT(holder, 0);
  EXPECT_TRUE(FindWindow("TBasket"));
  EXPECT_FALSE(FindWindow("TBasket2"));
  {
    // A refused holder must leave the first one's lock alone when it is destroyed, which the
    // search after this block checks.
    WindowClassHolder second("TBasket");
    EXPECT_FALSE(second.Held());
  }
  EXPECT_TRUE(FindWindow("TBasket"));
  kill(holder, SIGKILL);
  // The kill takes effect at some later moment; after the wait the process is certainly gone.
  waitpid(holder, nullptr, 0);
  EXPECT_FALSE(FindWindow("TBasket"));
}

TEST_F(WindowClass, HeldInThisProcessUntilTheHolderGoes) {
  {
    WindowClassHolder holder("TPictaroMain");
    EXPECT_TRUE(holder.Held());
    EXPECT_TRUE(FindWindow("TPictaroMain"));
  }
  EXPECT_FALSE(FindWindow("TPictaroMain"));
}

TEST_F(WindowClass, LockFilesStayInsideTheLayersFolder) {
  // The name has path separators and parent folders in it, and must still work as a class name.
  WindowClassHolder holder("../../escape/x y");
  EXPECT_TRUE(holder.Held());
  EXPECT_TRUE(FindWindow("../../escape/x y"));
  EXPECT_FALSE(std::filesystem::exists(FRuntime.Path() + "/../escape"));
  EXPECT_TRUE(std::filesystem::is_directory(FRuntime / "pictaro-windows"));
}

TEST_F(WindowClass, WithoutARuntimeFolderTheRegistryFolderIsUsed) {
  unsetenv("XDG_RUNTIME_DIR");
  WindowClassHolder holder("TBasket");
  EXPECT_TRUE(holder.Held());
  EXPECT_TRUE(std::filesystem::exists(FConfig / "pictaro-registry/pictaro-windows/TBasket.lock"));
}

}  // namespace
}  // namespace pictaro::platform
