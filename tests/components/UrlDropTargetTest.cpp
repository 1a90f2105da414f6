/*
 * Checks the whole way from a drop on a list widget to the event that hands over the addresses
 * found. The drop reads the data at once, trying one format after another until one gives a
 * result, and posts the list; the handler gets it when the queued events run. A drop therefore
 * raises one event, with an empty list when nothing was found. Tests that look at the time in
 * between call DropMimeData or DropObject and run the queue themselves.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QListWidget>
#include <QMimeData>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/UrlDropTarget.h"
#include "platform/Exception.h"
#include "tests/FileBytes.h"
#include "tests/GuiAnswers.h"
#include "tests/TempDir.h"
#include "tests/components/DropHelper.h"
#include "tests/components/DropTestApp.h"

namespace pictaro {
namespace {

using namespace platform;
using Strings = std::vector<std::string>;
using test::FakeDataObject;
using test::SetRawFormat;
using test::SetUriList;

// The size is passed along so that NULs inside the bytes survive.
QByteArray Bytes(std::string_view bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// Two bytes per code unit in the machine's own order, with no mark in front and no closing NUL.
QByteArray Utf16(const QString& text) {
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// The project list with its drop target, as the main window has them; every
// list raised is kept.
class UrlDropTargetTest : public testing::Test {
 protected:
  // The handler collects whole lists, not single addresses, so that a test can tell one event with
  // two addresses from two events.
  UrlDropTargetTest() {
    FList.setObjectName(QStringLiteral("ListView1"));
    FList.resize(200, 300);
    FList.addItem(QStringLiteral("a project"));
    FList.show();
    FTarget.SetTarget(&FList);
    FTarget.SetEnabled(true);
    FTarget.OnUrlDrop = [this](TUrlDropTarget* sender, const Strings& urls) {
      EXPECT_EQ(sender, &FTarget);
      FRaised.push_back(urls);
    };
  }

  // Drops the data on the list and runs the events that follow.
  std::vector<Strings> Drop(const QMimeData& mime) {
    FRaised.clear();
    EXPECT_TRUE(test::DropMimeData(&FList, mime).Dropped);
    test::ProcessQueued();
    return FRaised;
  }

  // Drags data through the drop target object itself.
  void DropObject(const std::shared_ptr<IDataObject>& data) {
    std::uint32_t effect = DropEffectCopy;
    FTarget.DropTargetObj()->DragEnter(data, 0, {}, effect);
    FTarget.DropTargetObj()->Drop(data, 0, {}, effect);
  }

  // Declared before the component, so that the list outlives it.
  QListWidget FList;
  TUrlDropTarget FTarget;
  std::vector<Strings> FRaised;
};

std::string Padded(std::size_t value) {
  char digits[24];
  std::snprintf(digits, sizeof digits, "%010zu", value);
  return digits;
}

// An "HTML Format" block of the document, its offsets in 10 digits found from the
// fragment's marks; startFragment, when given, replaces that offset.
std::string HtmlBlock(std::string_view document, std::string startFragment = "") {
  const auto header = [](std::size_t startHtml, std::size_t endHtml, const std::string& start,
                         std::size_t endFragment) {
    return "Version:0.9\r\nStartHTML:" + Padded(startHtml) + "\r\nEndHTML:" + Padded(endHtml) +
           "\r\nStartFragment:" + start + "\r\nEndFragment:" + Padded(endFragment) +
           "\r\nSourceURL:http://h/d/p.html\r\n";
  };
  const std::size_t size =
      header(0, 0, startFragment.empty() ? Padded(0) : startFragment, 0).size();
  if (startFragment.empty()) {
    // 20 is the length of the mark, so the offset points just behind it: for Page 134 bytes of
    // header, 34 before the mark and the mark itself make 0000000188.
    startFragment = Padded(size + document.find("<!--StartFragment-->") + 20);
  }
  return header(size, size + document.size(), startFragment,
                size + document.find("<!--EndFragment-->")) +
         std::string(document);
}

struct DropCase {
  // Shown in the messages of GoogleTest through PrintTo.
  const char* Name;
  std::function<void(QMimeData&)> Fill;
  // The content of the single event; an empty list still means that the event comes.
  Strings Expected;
};

void PrintTo(const DropCase& c, std::ostream* out) { *out << c.Name; }

// The fixture is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class UrlDropFormatsTest : public UrlDropTargetTest,
                           public testing::WithParamInterface<DropCase> {};

TEST_P(UrlDropFormatsTest, OneListOfAddressesPerDrop) {
  QMimeData mime;
  GetParam().Fill(mime);
  // The expected value is a vector with one list in it, which checks the number of events together
  // with the addresses.
  EXPECT_EQ(Drop(mime), std::vector<Strings>{GetParam().Expected});
}

// out.html lies outside the fragment and Z.HTML repeats z.html in another case, so two links are
// left.
constexpr std::string_view Page =
    "<html><body><a href=out.html>o</a><!--StartFragment--><a href=z.html>z</a>"
    "<img src=http://other/A.gif><a href=Z.HTML>again</a><!--EndFragment--></body></html>";

// Cases with two formats show the order of the search and what ends it. HTML without links and an
// image block that is too short pass on to the next format, but a URL format that is present
// decides even when its text is empty.
INSTANTIATE_TEST_SUITE_P(
    Formats, UrlDropFormatsTest,
    testing::Values(
        DropCase{"HtmlBeforeTheUrl",
                 [](QMimeData& m) {
                   SetRawFormat(m, "HTML Format", Bytes(HtmlBlock(Page)));
                   SetUriList(m, {"http://h/link.html"});
                 },
                 {"http://h/d/z.html", "http://other/A.gif"}},
        DropCase{"HtmlWithStartFragmentMinusOneFallsThrough",
                 [](QMimeData& m) {
                   // Minus one means that the block yields no links, so the address offered beside
                   // it is used.
                   SetRawFormat(m, "HTML Format", Bytes(HtmlBlock(Page, "-1")));
                   SetUriList(m, {"http://h/link.html"});
                 },
                 {"http://h/link.html"}},
        DropCase{"HtmlWithoutLinksFallsThrough",
                 [](QMimeData& m) {
                   m.setHtml(QStringLiteral("<b>bold</b>"));
                   m.setText(QStringLiteral("http://h/t.html"));
                 },
                 {"http://h/t.html"}},
        DropCase{"UrlWithNulAndMore",
                 [](QMimeData& m) {
                   // The blank in front is trimmed and the text cut at the NUL, which leaves
                   // "junk" out.
                   SetRawFormat(m, "UniformResourceLocator", QByteArray(" http://h/a\0junk", 16));
                 },
                 {"http://h/a"}},
        DropCase{"EmptyUrlEndsTheSearch",
                 [](QMimeData& m) {
                   // After trimming nothing is left, and the event carries one empty address; the
                   // good address in the text is not looked at.
                   SetRawFormat(m, "UniformResourceLocator", QByteArray(" \r\n\0", 4));
                   m.setText(QStringLiteral("http://h/t.html"));
                 },
                 {""}},
        DropCase{"NetscapeBookmark",
                 [](QMimeData& m) { SetRawFormat(m, "Netscape Bookmark", "http://h/b\r\n"); },
                 {"http://h/b"}},
        DropCase{"NetscapeImage",
                 [](QMimeData& m) {
                   // The count \x28 is 40, that is 36 bytes of filling and the 4 bytes of the
                   // count, so the text starts right behind it.
                   SetRawFormat(m, "Netscape Image Format",
                                QByteArray(36, 'x') + QByteArray("\x28\0\0\0http://h/i.gif\0", 19));
                 },
                 {"http://h/i.gif"}},
        DropCase{"ShortNetscapeImageFallsThrough",
                 [](QMimeData& m) {
                   // These 14 bytes end before the place of the count at byte 36.
                   SetRawFormat(m, "Netscape Image Format", "http://h/i.gif");
                   m.setText(QStringLiteral("http://h/t.html"));
                 },
                 {"http://h/t.html"}},
        DropCase{"ThreeLinesOfText",
                 [](QMimeData& m) {
                   // Lines that are no address are passed over, and the tab and blanks around the
                   // middle line are removed.
                   m.setText(QStringLiteral("some words\r\n\t http://h/b.html  \nmore words"));
                 },
                 {"http://h/b.html"}},
        DropCase{"ShortcutContents",
                 [](QMimeData& m) {
                   SetRawFormat(m, "FileContents", "[InternetShortcut]\r\nURL=http://h/f.html\r\n");
                 },
                 {"http://h/f.html"}},
        DropCase{"ShortcutContentsWithoutAValidUrl",
                 [](QMimeData& m) { SetRawFormat(m, "FileContents", "URL=about:blank"); },
                 {}},
        DropCase{"NoneOfTheFormats",
                 [](QMimeData& m) { m.setData("application/x-other", "http://h/"); },
                 {}},
        DropCase{"LinkDraggedFromABrowser",
                 [](QMimeData& m) {
                   // Mozilla's format holds the address and the title on two lines of UTF-16; the
                   // title must not turn up in the result.
                   m.setData("text/x-moz-url", Utf16("http://h/linked.html\nThe title"));
                   SetUriList(m, {"http://h/linked.html"});
                   m.setHtml(QStringLiteral("<a href=\"http://h/linked.html\">The title</a>"));
                   m.setText(QStringLiteral("http://h/linked.html"));
                 },
                 {"http://h/linked.html"}},
        DropCase{"SelectionOfAPage",
                 [](QMimeData& m) {
                   m.setHtml(
                       QStringLiteral("<meta charset=\"utf-8\"><p>See <a href=\"b.html\">b</a> and "
                                      "<img src=\"pic/a.jpg\"> <a href=\"B.html\">B</a></p>"));
                   m.setData("text/x-moz-url-priv", Utf16("http://h/d/page.html"));
                   m.setText(QStringLiteral("See b and B"));
                 },
                 {"http://h/d/b.html", "http://h/d/pic/a.jpg"}}));

// The picture holds the text of a shortcut too, so the result shows that the file's name decides
// whether it is read.
TEST_F(UrlDropTargetTest, ShortcutFilesAmongDroppedFiles) {
  test::TempDir dir;
  test::WriteBytes(dir / "site.url", "[InternetShortcut]\r\nURL=http://h/site.html\r\n");
  test::WriteBytes(dir / "picture.jpg", "[InternetShortcut]\r\nURL=http://h/no.html\r\n");
  QMimeData mime;
  SetUriList(mime, {QUrl::fromLocalFile(QString::fromStdString(dir / "site.url")).toString(),
                    QUrl::fromLocalFile(QString::fromStdString(dir / "picture.jpg")).toString()});
  // A file manager also offers the names as text, which holds no address.
  mime.setText(QString::fromStdString(dir / "site.url") + "\n" +
               QString::fromStdString(dir / "picture.jpg"));
  EXPECT_EQ(Drop(mime), std::vector<Strings>{{"http://h/site.html"}});
}

// The first file is over the size limit and the second holds no shortcut, so the file list yields
// no address and the search goes on to FileContents.
TEST_F(UrlDropTargetTest, HugeOrBinaryShortcutFiles) {
  test::TempDir dir;
  test::WriteBytes(dir / "huge.url", "[InternetShortcut]\r\nURL=http://h/huge.html\r\n");
  ASSERT_EQ(truncate((dir / "huge.url").c_str(), 100 << 20), 0);
  test::WriteBytes(dir / "binary.url", std::string("\x7F\x45\x4C\x46\0\1\2\xFF\xFE\r\n\0", 12));
  QMimeData mime;
  SetUriList(mime, {QUrl::fromLocalFile(QString::fromStdString(dir / "huge.url")).toString(),
                    QUrl::fromLocalFile(QString::fromStdString(dir / "binary.url")).toString()});
  SetRawFormat(mime, "FileContents", "URL=http://h/contents.html");
  EXPECT_EQ(Drop(mime), std::vector<Strings>{{"http://h/contents.html"}});
}

// Whether text may hold https addresses is asked at each drop.
TEST_F(UrlDropTargetTest, HttpsTextLinesFollowTheSettingOfTheMoment) {
  // The callback reads this variable by reference, so changing it between the drops is enough.
  bool knowsHttps = false;
  FTarget.KnowsHttps = [&] { return knowsHttps; };
  QMimeData mime;
  mime.setText(QStringLiteral("https://h/a.html\nhttp://h/b.html"));
  EXPECT_EQ(Drop(mime), std::vector<Strings>{{"http://h/b.html"}});
  knowsHttps = true;
  EXPECT_EQ(Drop(mime), (std::vector<Strings>{{"https://h/a.html", "http://h/b.html"}}));
}

TEST_F(UrlDropTargetTest, TenMegabytesOfText) {
  QMimeData mime;
  // The run of w begins with www and is taken as an address, which makes it the first of the two
  // entries. The line feeds behind the last address add none.
  mime.setText(QString(10 << 20, u'w') + "\nhttp://h/last.html\n" + QString(10 << 20, u'\n'));
  const std::vector<Strings> raised = Drop(mime);
  ASSERT_EQ(raised.size(), 1u);
  ASSERT_EQ(raised[0].size(), 2u);
  EXPECT_EQ(raised[0][1], "http://h/last.html");
}

// For the odd fragment starts the test checks just that the drop ends with one event, whatever
// links it holds.
TEST_F(UrlDropTargetTest, HtmlBlocksWithOffsetsOutOfPlace) {
  for (const char* start : {"-000000009", "2147483647", "-2147483648", "0000000000"}) {
    QMimeData mime;
    std::string block = HtmlBlock(Page, start);
    SetRawFormat(mime, "HTML Format", Bytes(block));
    const std::vector<Strings> raised = Drop(mime);
    EXPECT_EQ(raised.size(), 1u) << start;
  }
  QMimeData reversed;
  std::string block = HtmlBlock(Page);
  // Replaces the ten digits behind the eight characters of the name. The document then ends at
  // byte 1, before its start, so the block gives no links and the next format is used.
  block.replace(block.find("EndHTML:") + 8, 10, "0000000001");
  SetRawFormat(reversed, "HTML Format", Bytes(block));
  SetUriList(reversed, {"http://h/next.html"});
  EXPECT_EQ(Drop(reversed), std::vector<Strings>{{"http://h/next.html"}});
}

// The first drop gets past two failing formats to the text. In the second everything fails, which
// still raises an event, with an empty list. Both wait in the queue and arrive in the order of the
// drops.
TEST_F(UrlDropTargetTest, FormatsThatFailToDeliverAreSkipped) {
  DropObject(std::make_shared<FakeDataObject>(std::vector<FakeDataObject::Entry>{
      {test::Registered("HTML Format"), "", true},
      {test::Registered("UniformResourceLocator"), "", true},
      {CfText, "http://h/text.html"},
  }));
  DropObject(std::make_shared<FakeDataObject>(std::vector<FakeDataObject::Entry>{
      {CfText, "", true}, {CfHdrop, "", true}, {test::Registered("FileContents"), "", true}}));
  test::ProcessQueued();
  EXPECT_EQ(FRaised, (std::vector<Strings>{{"http://h/text.html"}, {}}));
}

// The handler must not run inside the drop, while the program the drag came from may still be
// waiting for its answer.
TEST_F(UrlDropTargetTest, EventComesAfterTheDrop) {
  QMimeData mime;
  mime.setText(QStringLiteral("http://h/a.html"));
  EXPECT_TRUE(test::DropMimeData(&FList, mime).Dropped);
  EXPECT_TRUE(FRaised.empty());
  test::ProcessQueued();
  EXPECT_EQ(FRaised, std::vector<Strings>{{"http://h/a.html"}});
}

// The count of GetData calls shows that the data is not even asked for.
TEST_F(UrlDropTargetTest, WithoutAHandlerNothingIsRead) {
  FTarget.OnUrlDrop = nullptr;
  const auto data = std::make_shared<FakeDataObject>(
      std::vector<FakeDataObject::Entry>{{CfText, "http://h/a.html"}});
  DropObject(data);
  EXPECT_EQ(data->GetDataCalls, 0);
  // Nothing was posted either.
  FTarget.OnUrlDrop = [this](TUrlDropTarget*, const Strings& urls) { FRaised.push_back(urls); };
  test::ProcessQueued();
  EXPECT_TRUE(FRaised.empty());
}

TEST_F(UrlDropTargetTest, HandlerRemovedBeforeTheEvent) {
  QMimeData mime;
  mime.setText(QStringLiteral("http://h/a.html"));
  test::DropMimeData(&FList, mime);
  // The event is already waiting at this point, so the handler has to be checked again when it is
  // delivered.
  FTarget.OnUrlDrop = nullptr;
  test::ProcessQueued();
  EXPECT_TRUE(FRaised.empty());
}

// The drop itself has succeeded by the time the handler throws; the message goes to the error box
// and the exception does not leave the queue.
TEST_F(UrlDropTargetTest, ErrorOfTheHandlerGoesToTheErrorBox) {
  test::GuiAnswers answers;
  FTarget.OnUrlDrop = [](TUrlDropTarget*, const Strings& urls) {
    throw Exception("Cannot use " + urls.at(0));
  };
  QMimeData mime;
  mime.setText(QStringLiteral("http://h/a.html"));
  EXPECT_TRUE(test::DropMimeData(&FList, mime).Dropped);
  test::ProcessQueued();
  EXPECT_EQ(answers.Errors, Strings{"Cannot use http://h/a.html"});
  // The next drop works as before.
  FTarget.OnUrlDrop = [this](TUrlDropTarget*, const Strings& urls) { FRaised.push_back(urls); };
  EXPECT_EQ(Drop(mime), std::vector<Strings>{{"http://h/a.html"}});
}

TEST_F(UrlDropTargetTest, ComponentGoneBeforeTheEvent) {
  auto target = std::make_unique<TUrlDropTarget>();
  QListWidget list;
  list.resize(100, 100);
  target->SetTarget(&list);
  target->SetEnabled(true);
  bool raised = false;
  target->OnUrlDrop = [&](TUrlDropTarget*, const Strings&) { raised = true; };
  QMimeData mime;
  mime.setText(QStringLiteral("http://h/a.html"));
  EXPECT_TRUE(test::DropMimeData(&list, mime).Dropped);
  // Destroys the component while its event is still waiting; running the queue must then neither
  // reach the component nor call the handler.
  target.reset();
  test::ProcessQueued();
  EXPECT_FALSE(raised);
}

}  // namespace
}  // namespace pictaro
