/*
 * Starts a small shell script through StartProgram and reads back what the script saw of its own
 * process; a missing program must give false instead.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/Files.h"
#include "platform/Shell.h"
#include "tests/TempDir.h"
#include "tests/Wait.h"

namespace pictaro::platform {
namespace {

using namespace std::chrono_literals;

TEST(Shell, StartsAProgramDetachedWithoutArgumentsAndLeavesNoZombie) {
  test::TempDir dir;
  const std::string script = dir / "program";
  // The script writes its argument count, process ID and session ID, then renames the file, so the
  // wait for .out cannot find it half written.
  std::ofstream(script) << "#!/bin/sh\n"
                           "echo \"$# $$ $(cut -d' ' -f6 /proc/$$/stat)\" > \"$0.tmp\"\n"
                           "mv \"$0.tmp\" \"$0.out\"\n";
  chmod(script.c_str(), 0755);
  ASSERT_TRUE(StartProgram(script));
  ASSERT_TRUE(test::WaitUntil([&] { return FileExists(script + ".out"); }));
  std::string out;
  ASSERT_TRUE(ReadWholeFile(script + ".out", out));
  std::istringstream fields(out);
  int arguments = -1;
  long pid = 0;
  long session = 0;
  fields >> arguments >> pid >> session;
  EXPECT_EQ(arguments, 0);
  // A process whose session ID equals its own ID leads a session of its own.
  EXPECT_EQ(session, pid);
  EXPECT_TRUE(test::WaitUntil([&] {
    // A zombie keeps its /proc entry until it is waited for.
    return !std::filesystem::exists("/proc/" + std::to_string(pid));
  })) << "the program was not reaped";
}

TEST(Shell, AMissingProgramIsReported) {
  test::TempDir dir;
  EXPECT_FALSE(StartProgram(dir / "none"));
}

}  // namespace
}  // namespace pictaro::platform
