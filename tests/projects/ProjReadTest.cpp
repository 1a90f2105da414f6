// What the reader accepts, and the message for everything it does not.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/Files.h"
#include "projects/Proj.h"
#include "tests/projects/StreamBytes.h"

namespace pictaro {
namespace {

using test::Bytes;
using test::Head;
using test::Int8;
using test::Item;
using test::Links;
using test::LongText;
using test::Prop;
using test::Short;
using test::ShortText;
using test::Tail;

// The message ReadProject fails with, or "" when it succeeds. The bytes are
// copied into a buffer of exactly their size so that sanitizers catch a read
// past the end.
std::string ReadError(const std::string& bytes) {
  const std::vector<char> exact(bytes.begin(), bytes.end());
  try {
    ReadProject(std::string_view(exact.data(), exact.size()));
    return "";
  } catch (const Exception& error) {
    return error.Message();
  }
}

std::string NewProjectFile() {
  const char* root = std::getenv("PICTARO_TEST_DATA");
  std::string bytes;
  EXPECT_TRUE(root &&
              platform::ReadWholeFile(std::string(root) + "/projects/NewProject.dat", bytes));
  return bytes;
}

TEST(ProjRead, AcceptsWhatTheWriterMayNotProduce) {
  // Names in any letter case, in any order; wider integers than needed; a long
  // text for a short string; an integer before an item; properties left out.
  const std::string bytes =
      Head() + Prop("maxpages", Bytes({0x04, 0x05, 0x00, 0x00, 0x00})) +
      Prop("CURRIMAGES", Bytes({0x03, 0xFF, 0xFF})) + Prop("scanUPPER", Bytes({0x09})) +
      Links({Item(Prop("jobid", ShortText("0000002A")) + Prop("URL", LongText(3, "abc"))),
             Int8(7) + Item(Prop("done", Bytes({0x09})) + Prop("level", Int8(-3)))}) +
      Prop("MaxLevels", Bytes({0x03, 0x10, 0x00})) + Tail();
  const auto proj = ReadProject(bytes);
  EXPECT_EQ(proj->MaxPages, 5);
  EXPECT_EQ(proj->CurrImages, -1);
  EXPECT_TRUE(proj->ScanUpper);
  EXPECT_EQ(proj->MaxLevels, 16);
  EXPECT_EQ(proj->MaxImages, 0);
  EXPECT_EQ(proj->CurrPages, 0);
  ASSERT_EQ(proj->Links.Count(), 2);
  EXPECT_EQ(proj->Links.Items(0).Url, "abc");
  EXPECT_EQ(proj->Links.Items(0).JobId, "0000002A");
  EXPECT_EQ(proj->Links.Items(0).Level, 0);
  EXPECT_FALSE(proj->Links.Items(0).Done);
  EXPECT_EQ(proj->Links.Items(1).Url, "");
  EXPECT_EQ(proj->Links.Items(1).Level, -3);
  EXPECT_TRUE(proj->Links.Items(1).Done);
}

TEST(ProjRead, BadInputGivesItsMessage) {
  const std::string linksTProj = "Error reading TProj.Links: ";
  const struct {
    const char* What;
    std::string Bytes;
    std::string Message;
  } cases[] = {
      {"empty file", "", "Stream read error"},
      {"wrong signature", "TPF1" + Short("TProj") + Short("") + Tail(), "Invalid stream format"},
      {"text file", "<html><body>", "Invalid stream format"},
      {"unknown class", "TPF0" + Short("TForm1") + Short("") + Tail(), "Class TForm1 not found"},
      {"class name in other case", "TPF0" + Short("tproj") + Short("") + Tail(),
       "Class tproj not found"},
      {"flags prefix", "TPF0" + Bytes({0xF0}) + Short("TProj") + Short("") + Tail(),
       "Stream read error"},
      {"unknown property", Head() + Prop("Caption", ShortText("x")) + Tail(),
       "Error reading TProj.Caption: Property does not exist"},
      {"unknown property of a named project",
       "TPF0" + Short("TProj") + Short("Proj1") + Prop("Left", Int8(1)) + Tail(),
       "Error reading Proj1.Left: Property does not exist"},
      {"unknown item property", Head() + Links({Item(Prop("Title", ShortText("x")))}) + Tail(),
       linksTProj + "Error reading TLink.Title: Property does not exist"},
      {"collection where an integer belongs",
       Head() + Prop("MaxPages", Bytes({0x0E, 0x00})) + Tail(),
       "Error reading TProj.MaxPages: Invalid property value"},
      {"text where an integer belongs", Head() + Prop("MaxLevels", ShortText("2")) + Tail(),
       "Error reading TProj.MaxLevels: Invalid property value"},
      {"integer where a boolean belongs", Head() + Prop("ScanUpper", Int8(1)) + Tail(),
       "Error reading TProj.ScanUpper: Invalid property value"},
      {"integer where a text belongs", Head() + Links({Item(Prop("Url", Int8(1)))}) + Tail(),
       linksTProj + "Error reading TLink.Url: Invalid property value"},
      {"integer where the collection belongs", Head() + Prop("Links", Int8(0)) + Tail(),
       linksTProj + "Invalid property value"},
      {"unknown type byte 0x05", Head() + Prop("MaxPages", Bytes({0x05, 1, 2, 3})) + Tail(),
       "Error reading TProj.MaxPages: Invalid property value"},
      {"unknown type byte 0xFF", Head() + Links({Item(Prop("Done", Bytes({0xFF})))}) + Tail(),
       linksTProj + "Error reading TLink.Done: Invalid property value"},
      {"item without its begin", Head() + Short("Links") + Bytes({0x0E, 0x06}) + Tail(),
       linksTProj + "Invalid property value"},
      {"item begin after two integers", Head() + Links({Int8(1) + Int8(2) + Item("")}) + Tail(),
       linksTProj + "Invalid property value"},
      {"short text longer than the file", Head() + Links({Item(Prop("Url", Bytes({0x06, 0xFF})))}),
       linksTProj + "Error reading TLink.Url: Stream read error"},
      {"long text longer than the file",
       Head() + Links({Item(Prop("JobId", LongText(1000, "0000")))}) + Tail(),
       linksTProj + "Error reading TLink.JobId: Stream read error"},
      {"4 GB long text",
       Head() + Links({Item(Prop("Url", LongText(0xFFFFFFFF, "http://")))}) + Tail(),
       linksTProj + "Error reading TLink.Url: Stream read error"},
      {"2 GB long text", Head() + Links({Item(Prop("Url", LongText(0x80000000, "x")))}) + Tail(),
       linksTProj + "Error reading TLink.Url: Stream read error"},
      {"property name longer than the file", Head() + Bytes({0x40}) + "MaxPages",
       "Stream read error"},
      {"owned component", Head() + Bytes({0x00}) + "TPF0" + Short("TProj") + Short("") + Tail(),
       "Invalid stream format"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadError(c.Bytes), c.Message) << c.What;
}

// A project holds a few hundred links; a file of millions of tiny ones would
// cost gigabytes. Far above any project the load fails.
TEST(ProjRead, MoreLinksThanAnyProjectFail) {
  const auto fileOf = [](int links) {
    std::string items;
    for (int i = 0; i < links; ++i) items += Item("");
    return Head() + Short("Links") + Bytes({0x0E}) + items + Bytes({0x00}) + Tail();
  };
  EXPECT_EQ(ReadProject(fileOf(ProjectLinksMax))->Links.Count(), ProjectLinksMax);
  EXPECT_EQ(ReadError(fileOf(ProjectLinksMax + 1)),
            "Error reading TProj.Links: Invalid property value");
}

// Bytes after the end of the project are not read.
TEST(ProjRead, IgnoresWhatFollowsTheEnd) { EXPECT_EQ(ReadError(NewProjectFile() + "garbage"), ""); }

// Cutting the file after any byte fails, with the message of the place of the
// cut: outside a property it is a plain read error; inside a property value it
// names the property (a link's property inside the Links value).
TEST(ProjRead, EveryTruncationOfTheNewProjectFails) {
  const std::string bytes = NewProjectFile();
  ASSERT_EQ(bytes.size(), 142u);
  const std::string readError = "Stream read error";
  const std::string links = "Error reading TProj.Links: ";
  const auto inLink = [&](const char* name) {
    return links + "Error reading TLink." + name + ": " + readError;
  };
  const auto inProj = [&](const char* name) {
    return std::string("Error reading TProj.") + name + ": " + readError;
  };
  // The file keeps bytes [0, cut); each row covers the cuts first..Last.
  const struct {
    std::size_t First, Last;
    std::string Message;
  } ranges[] = {
      {0, 16, readError},           // signature, names, the name "Links"
      {17, 22, links + readError},  // collection begins, item begins, name "Url"
      {23, 36, inLink("Url")},     {37, 42, links + readError},
      {43, 44, inLink("Level")},   {45, 50, links + readError},
      {51, 60, inLink("JobId")},   {61, 65, links + readError},
      {66, 66, inLink("Done")},    {67, 68, links + readError},  // item end, collection end
      {69, 78, readError},         {79, 79, inProj("ScanUpper")},
      {80, 89, readError},         {90, 91, inProj("MaxLevels")},
      {92, 100, readError},        {101, 102, inProj("MaxPages")},
      {103, 112, readError},       {113, 114, inProj("MaxImages")},
      {115, 124, readError},       {125, 126, inProj("CurrPages")},
      {127, 137, readError},       {138, 139, inProj("CurrImages")},
      {140, 141, readError},  // end of the properties, end of the owned components
  };
  std::size_t cut = 0;
  for (const auto& range : ranges) {
    ASSERT_EQ(range.First, cut);
    for (; cut <= range.Last; ++cut)
      EXPECT_EQ(ReadError(bytes.substr(0, cut)), range.Message) << "cut at " << cut;
  }
  EXPECT_EQ(cut, bytes.size());
}

// A file with every kind of value: each cut fails with a read error.
TEST(ProjRead, EveryTruncationOfALargerFileFails) {
  TProj proj;
  proj.Links.AddUrl(std::string(300, 'u')).JobId = "ABCDEF01";
  TLink& deep = proj.Links.AddUrl("http://host/deep/");
  deep.Level = 40000;
  deep.Done = true;
  proj.Links.AddUrl("http://host/x.jpg").Level = -200;
  proj.MaxPages = 100000;
  proj.MaxImages = 1000;
  const std::string bytes = WriteProject(proj);
  for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
    const std::string message = ReadError(bytes.substr(0, cut));
    EXPECT_TRUE(message.ends_with("Stream read error")) << "cut at " << cut << ": " << message;
  }
}

}  // namespace
}  // namespace pictaro
