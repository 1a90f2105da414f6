/*
 * Covers both halves of the bridge between Qt drag and drop and the OLE-style interfaces. The
 * first tests register a RecordingTarget on a widget, simulate a drag with DropMimeData and check
 * which IDropTarget calls arrive, with what arguments, and what becomes of the answer. The later
 * ones wrap a QMimeData in a MimeDataObject and check the formats it lists and the bytes it
 * returns. A registration and a data object both have a limited life, so several tests look at
 * what happens after a revoke, after the drag or after the source is destroyed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ClipFormats.h"
#include "platform/DropFiles.h"
#include "platform/Ole.h"
#include "platform/gui/DragDrop.h"
#include "platform/gui/MimeDataObject.h"
#include "tests/QtApp.h"
#include "tests/components/DropHelper.h"

namespace pictaro::gui {
namespace {

using namespace platform;
using Strings = std::vector<std::string>;

// Initialised before main runs the tests, so the environment is in place for the first of them.
// googletest owns the object and deletes it.
const testing::Environment* const qtEnvironment =
    testing::AddGlobalTestEnvironment(new test::QtAppEnvironment<QApplication>);

// Records each call; answers with Answer when set, else leaves the effect.
class RecordingTarget : public IDropTarget {
 public:
  HResult DragEnter(const std::shared_ptr<IDataObject>& dataObj, std::uint32_t keyState, Point pt,
                    std::uint32_t& effect) override {
    Record("enter", keyState, pt, effect);
    // The data object is kept beyond the call, so a test can ask it for data after the drag has
    // ended.
    EnterData = dataObj;
    return SOk;
  }
  HResult DragOver(std::uint32_t keyState, Point pt, std::uint32_t& effect) override {
    Record("over", keyState, pt, effect);
    return SOk;
  }
  HResult DragLeave() override {
    Calls.push_back("leave");
    return SOk;
  }
  HResult Drop(const std::shared_ptr<IDataObject>& dataObj, std::uint32_t keyState, Point pt,
               std::uint32_t& effect) override {
    Record("drop", keyState, pt, effect);
    DropData = dataObj;
    // The hook runs once the call and its data are recorded, so it can read DropData or revoke the
    // registration from inside the drop.
    if (OnDrop) OnDrop();
    return SOk;
  }

  Strings Calls;
  // Without a value the effect is left as it was offered, which accepts whatever the source
  // allows.
  std::optional<std::uint32_t> Answer;
  std::uint32_t KeyState = 0;
  Point Pt;
  // KeyState, Pt and this field are overwritten by each call that carries them, so after a drop
  // they hold the values of the drop.
  std::uint32_t EffectIn = 0;
  std::shared_ptr<IDataObject> EnterData;
  std::shared_ptr<IDataObject> DropData;
  std::function<void()> OnDrop;

 private:
  void Record(const char* call, std::uint32_t keyState, Point pt, std::uint32_t& effect) {
    Calls.push_back(call);
    KeyState = keyState;
    Pt = pt;
    // Taken before the answer is written, since effect is both the offer and the reply.
    EffectIn = effect;
    if (Answer) effect = *Answer;
  }
};

QMimeData& TextData() {
  // Static, so the data is still alive when a drag is over. A data object that then refuses to
  // answer does so because the drag ended, not because its source was destroyed.
  static QMimeData data;
  data.setText(QStringLiteral("http://h/a.html"));
  return data;
}

TEST(DragDropTest, RegistrationResults) {
  QWidget widget;
  const auto target = std::make_shared<RecordingTarget>();
  // A missing widget and a missing target give the same error.
  EXPECT_EQ(RegisterDragDrop(nullptr, target), DragDropEInvalidHwnd);
  EXPECT_EQ(RegisterDragDrop(&widget, nullptr), DragDropEInvalidHwnd);
  EXPECT_EQ(RevokeDragDrop(nullptr), DragDropEInvalidHwnd);
  EXPECT_EQ(RevokeDragDrop(&widget), DragDropENotRegistered);

  EXPECT_FALSE(widget.acceptDrops());
  EXPECT_EQ(RegisterDragDrop(&widget, target), SOk);
  EXPECT_TRUE(widget.acceptDrops());
  // The second target is refused and the first registration stays, as the successful revoke that
  // follows shows.
  EXPECT_EQ(RegisterDragDrop(&widget, std::make_shared<RecordingTarget>()),
            DragDropEAlreadyRegistered);
  EXPECT_EQ(RevokeDragDrop(&widget), SOk);
  EXPECT_FALSE(widget.acceptDrops());
  EXPECT_EQ(RevokeDragDrop(&widget), DragDropENotRegistered);
  // A revoked widget can be registered again.
  EXPECT_EQ(RegisterDragDrop(&widget, target), SOk);
  EXPECT_EQ(RevokeDragDrop(&widget), SOk);
}

TEST(DragDropTest, RegistrationHoldsTheTargetUntilRevokedOrTheWidgetGoes) {
  auto widget = std::make_unique<QWidget>();
  auto target = std::make_shared<RecordingTarget>();
  // The weak pointer watches without owning. Since the target is moved into the registration, it
  // lives just as long as the registration keeps it.
  const std::weak_ptr<RecordingTarget> watch = target;
  ASSERT_EQ(RegisterDragDrop(widget.get(), std::move(target)), SOk);
  EXPECT_FALSE(watch.expired());
  widget.reset();
  EXPECT_TRUE(watch.expired());

  QWidget other;
  target = std::make_shared<RecordingTarget>();
  const std::weak_ptr<RecordingTarget> otherWatch = target;
  ASSERT_EQ(RegisterDragDrop(&other, std::move(target)), SOk);
  ASSERT_EQ(RevokeDragDrop(&other), SOk);
  // No event loop runs here, so objects waiting for deleteLater are deleted by hand before the
  // check; the target may be held until then.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(otherWatch.expired());
}

TEST(DragDropTest, DropBecomesTheTargetsCalls) {
  QWidget widget;
  widget.resize(200, 100);
  widget.show();
  const auto target = std::make_shared<RecordingTarget>();
  ASSERT_EQ(RegisterDragDrop(&widget, target), SOk);

  // Both buttons and both modifiers are pressed, so that each has to show up as its own bit in the
  // key state.
  test::DragOptions options;
  options.Modifiers = Qt::ShiftModifier | Qt::ControlModifier;
  options.Buttons = Qt::LeftButton | Qt::RightButton;
  const QPoint at(30, 40);
  const test::DropResult result = test::DropMimeData(&widget, TextData(), at, options);
  EXPECT_EQ(result.Receiver, &widget);
  EXPECT_TRUE(result.Dropped);
  EXPECT_EQ(target->Calls, (Strings{"enter", "over", "drop"}));
  // The source allows all three actions by default, and the target is offered them together as one
  // mask.
  EXPECT_EQ(target->EffectIn, DropEffectCopy | DropEffectMove | DropEffectLink);
  EXPECT_EQ(target->KeyState, MkLButton | MkRButton | MkShift | MkControl);
  // The drop is made at a point inside the widget, but the target receives screen coordinates.
  const QPoint screen = widget.mapToGlobal(at);
  EXPECT_EQ(target->Pt.X, screen.x());
  EXPECT_EQ(target->Pt.Y, screen.y());
  ASSERT_NE(target->DropData, nullptr);
  // One data object serves the whole drag, from the enter to the drop.
  EXPECT_EQ(target->DropData, target->EnterData);
  ASSERT_EQ(RevokeDragDrop(&widget), SOk);
}

TEST(DragDropTest, TheTargetsAnswerIsTheDropsAction) {
  QWidget widget;
  widget.resize(100, 100);
  const auto target = std::make_shared<RecordingTarget>();
  ASSERT_EQ(RegisterDragDrop(&widget, target), SOk);

  // The source offers copy, move and link; the target picks one, and Qt must see that one as the
  // result.
  target->Answer = DropEffectLink;
  test::DropResult result = test::DropMimeData(&widget, TextData());
  EXPECT_TRUE(result.Dropped);
  EXPECT_EQ(result.Action, Qt::LinkAction);

  // Effects the source does not allow are not taken.
  test::DragOptions copyOnly;
  // The answer is still a link while the source now allows only a copy. The two have nothing in
  // common, so the drag ends in a leave.
  copyOnly.Actions = Qt::CopyAction;
  target->Calls.clear();
  result = test::DropMimeData(&widget, TextData(), std::nullopt, copyOnly);
  EXPECT_FALSE(result.Accepted);
  EXPECT_EQ(target->Calls, (Strings{"enter", "over", "leave"}));

  // A refused drag ends with DragLeave, never with Drop.
  target->Answer = DropEffectNone;
  target->Calls.clear();
  result = test::DropMimeData(&widget, TextData());
  EXPECT_FALSE(result.Accepted);
  EXPECT_FALSE(result.Dropped);
  EXPECT_EQ(target->Calls, (Strings{"enter", "over", "leave"}));
  ASSERT_EQ(RevokeDragDrop(&widget), SOk);
}

TEST(DragDropTest, DataCanBeReadOnlyDuringTheDrag) {
  QWidget widget;
  widget.resize(100, 100);
  const auto target = std::make_shared<RecordingTarget>();
  ASSERT_EQ(RegisterDragDrop(&widget, target), SOk);
  StgMedium medium;
  // Inside the drop the read must succeed. The same request is repeated after the drag, where it
  // must fail.
  target->OnDrop = [&] { EXPECT_EQ(target->DropData->GetData({CfText}, medium), SOk); };
  test::DropMimeData(&widget, TextData());
  // The 15 characters of the address are followed by a terminating zero. The length is given
  // because a plain literal would end at that zero.
  EXPECT_EQ(medium.HGlobal, std::string("http://h/a.html\0", 16));
  // The target still holds the object and the MIME data still exists, yet the end of the drag has
  // cut the two apart.
  EXPECT_EQ(target->DropData->GetData({CfText}, medium), EFail);

  test::DragOptions away;
  // The drag moves away without a drop, which must end the life of the data in the same way.
  away.Drop = false;
  target->Calls.clear();
  test::DropMimeData(&widget, TextData(), std::nullopt, away);
  EXPECT_EQ(target->Calls, (Strings{"enter", "over", "leave"}));
  EXPECT_EQ(target->EnterData->GetData({CfText}, medium), EFail);
  ASSERT_EQ(RevokeDragDrop(&widget), SOk);
}

TEST(DragDropTest, ListViewTakesDropsOverItsContents) {
  QListWidget list;
  list.resize(200, 200);
  list.addItem(QStringLiteral("project"));
  list.show();
  const auto target = std::make_shared<RecordingTarget>();
  ASSERT_EQ(RegisterDragDrop(&list, target), SOk);
  const test::DropResult result = test::DropMimeData(&list, TextData());
  // A list shows its items in a viewport, a child widget covering its contents, and that is where
  // the drag arrives. The target was registered on the list itself.
  EXPECT_EQ(result.Receiver, list.viewport());
  EXPECT_TRUE(result.Dropped);
  EXPECT_EQ(target->Calls, (Strings{"enter", "over", "drop"}));
  ASSERT_EQ(RevokeDragDrop(&list), SOk);
  // Revoking has to undo the setting on the viewport as well as on the list.
  EXPECT_FALSE(list.viewport()->acceptDrops());
}

TEST(DragDropTest, ScrollAreaThatTakesDropsItselfGivesThemToTheTarget) {
  QPlainTextEdit edit;
  edit.resize(200, 200);
  edit.show();
  const auto target = std::make_shared<RecordingTarget>();
  ASSERT_EQ(RegisterDragDrop(&edit, target), SOk);
  EXPECT_TRUE(test::DropMimeData(&edit, TextData()).Dropped);
  EXPECT_EQ(target->Calls, (Strings{"enter", "over", "drop"}));
  // A text edit normally inserts dropped text. That it stays empty shows the target took the drop
  // in its place.
  EXPECT_EQ(edit.toPlainText(), "");
  ASSERT_EQ(RevokeDragDrop(&edit), SOk);
  // Its own drops again.
  EXPECT_TRUE(test::DropMimeData(&edit, TextData()).Dropped);
  EXPECT_EQ(edit.toPlainText(), "http://h/a.html");
}

TEST(DragDropTest, TargetMayRevokeInsideItsDrop) {
  QWidget widget;
  widget.resize(100, 100);
  const auto target = std::make_shared<RecordingTarget>();
  ASSERT_EQ(RegisterDragDrop(&widget, target), SOk);
  // The registration is removed while its own call to Drop is still running, so it must not be
  // destroyed under that call.
  target->OnDrop = [&] { EXPECT_EQ(RevokeDragDrop(&widget), SOk); };
  EXPECT_TRUE(test::DropMimeData(&widget, TextData()).Dropped);
  // Anything the revoke left to be deleted later goes now, before the next drag. That drag then
  // finds no receiver, and the target's list of calls stays as it was.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(test::DropMimeData(&widget, TextData()).Receiver, nullptr);
  EXPECT_EQ(target->Calls, (Strings{"enter", "over", "drop"}));
}

// The names of the formats a data object offers, in its order.
Strings FormatNames(IDataObject& data) {
  std::unique_ptr<IEnumFormatEtc> formats;
  EXPECT_EQ(data.EnumFormatEtc(DataDirGet, formats), SOk);
  Strings names;
  FormatEtc format;
  // Formats are fetched one at a time until Next returns something other than SOk.
  while (formats->Next({&format, 1}, nullptr) == SOk) {
    switch (format.CfFormat) {
      case CfText:
        names.push_back("TEXT");
        break;
      case CfUnicodeText:
        names.push_back("UNICODETEXT");
        break;
      case CfHdrop:
        names.push_back("HDROP");
        break;
      default:
        char name[256];
        // The call returns the length of the name it put into the buffer, and the string is built
        // from just that many characters.
        names.emplace_back(name, GetClipboardFormatNameA(format.CfFormat, name, sizeof name));
    }
  }
  return names;
}

// Requests one format by name and returns its bytes, including any terminating zero. The name is
// turned into a number by registering it, which gives the existing number if the name is already
// known. An index of -1 asks for the content as a whole.
std::string Data(IDataObject& data, std::string_view formatName, std::int32_t index = -1) {
  const ClipFormat format = formatName == "TEXT"          ? CfText
                            : formatName == "UNICODETEXT" ? CfUnicodeText
                            : formatName == "HDROP"       ? CfHdrop
                                                          : RegisterClipboardFormatA(formatName);
  StgMedium medium;
  EXPECT_EQ(data.GetData({format, DvAspectContent, index, TymedHGlobal}, medium), SOk)
      << formatName;
  EXPECT_EQ(medium.Tymed, TymedHGlobal);
  return medium.HGlobal;
}

// Two bytes for each UTF-16 unit, in the machine's byte order and without a terminating zero.
QByteArray Utf16(const QString& text) {
  return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

struct MimeCase {
  const char* Name;
  std::function<void(QMimeData&)> Fill;
  Strings Formats;
};

// googletest finds this function by its name and prints the case's name in messages instead of its
// raw bytes.
void PrintTo(const MimeCase& c, std::ostream* out) { *out << c.Name; }

class MimeFormatsTest : public testing::TestWithParam<MimeCase> {};

TEST_P(MimeFormatsTest, OffersTheFormatsOfItsMimeTypes) {
  QMimeData mime;
  GetParam().Fill(mime);
  // The data object keeps a pointer to the MIME data and does not own it, so the MIME data is
  // declared first and destroyed last.
  MimeDataObject data(&mime);
  // The order counts too, because a receiver may take the first format it knows.
  EXPECT_EQ(FormatNames(data), GetParam().Formats);
}

// Each case fills a QMimeData and lists the formats expected from it, in order. Web addresses
// become UniformResourceLocator and local files become HDROP, so a list of one kind alone offers
// just one format. Raw formats keep their own names and come before those made from other types.
INSTANTIATE_TEST_SUITE_P(
    Mime, MimeFormatsTest,
    testing::Values(MimeCase{"Nothing", [](QMimeData&) {}, {}},
                    MimeCase{"Text", [](QMimeData& m) { m.setText("x"); }, {"TEXT", "UNICODETEXT"}},
                    MimeCase{"WebAddresses",
                             [](QMimeData& m) {
                               test::SetUriList(m, {"http://h/a", "http://h/b"});
                             },
                             {"UniformResourceLocator"}},
                    MimeCase{"LocalFiles",
                             [](QMimeData& m) { test::SetUriList(m, {"file:///tmp/a.url"}); },
                             {"HDROP"}},
                    MimeCase{"FilesAndAddresses",
                             [](QMimeData& m) {
                               // A mixed list is split: the file goes to HDROP and the web address
                               // to UniformResourceLocator.
                               test::SetUriList(m, {"file:///tmp/a", "http://h/"});
                             },
                             {"UniformResourceLocator", "HDROP"}},
                    MimeCase{"Html", [](QMimeData& m) { m.setHtml("<b>x</b>"); }, {"HTML Format"}},
                    MimeCase{"MozillaUrl",
                             [](QMimeData& m) {
                               // This type holds the address and the page title as UTF-16,
                               // separated by a newline.
                               m.setData("text/x-moz-url",
                                         Utf16(QStringLiteral("http://h/m\ntitle")));
                             },
                             {"UniformResourceLocator"}},
                    MimeCase{"MozillaUrlOfAFile",
                             [](QMimeData& m) { m.setData("text/x-moz-url", "file:///tmp/a"); },
                             {}},
                    MimeCase{"RawFormats",
                             [](QMimeData& m) {
                               test::SetRawFormat(m, "FileContents", "URL=http://h/");
                               test::SetRawFormat(m, "Netscape Image Format", "x");
                             },
                             {"FileContents", "Netscape Image Format"}},
                    MimeCase{"RawFormatWinsOverTheSameMadeFromOtherTypes",
                             [](QMimeData& m) {
                               m.setHtml("<b>x</b>");
                               // HTML Format could be made from the HTML as well, but it is listed
                               // once, in the place of a raw format.
                               test::SetRawFormat(m, "HTML Format", "raw");
                               test::SetUriList(m, {"http://h/"});
                             },
                             {"HTML Format", "UniformResourceLocator"}},
                    MimeCase{"Everything",
                             [](QMimeData& m) {
                               // The fullest case fixes the whole order: the raw format, HTML, the
                               // address, the two text formats, then the files.
                               m.setText("x");
                               m.setHtml("<b>x</b>");
                               test::SetUriList(m, {"http://h/", "file:///tmp/a"});
                               test::SetRawFormat(m, "Netscape Bookmark", "http://h/");
                             },
                             {"Netscape Bookmark", "HTML Format", "UniformResourceLocator", "TEXT",
                              "UNICODETEXT", "HDROP"}}));

TEST(MimeDataObjectTest, DataOfEachFormat) {
  QMimeData mime;
  mime.setText(QStringLiteral("caf\u00e9 http://h/"));
  // Files and web addresses alternate, so each format has to pick out its own entries and keep
  // their order.
  test::SetUriList(
      mime, {"file:///tmp/a%20b.url", "http://h/x y.html", "http://h/2", "file:///tmp/c.jpg"});
  // The length of 15 covers the 13 characters and two zero bytes, which must come back unchanged
  // with nothing added.
  test::SetRawFormat(mime, "FileContents", QByteArray("URL=http://h/\0\0", 15));
  MimeDataObject data(&mime);

  // The accented letter takes two UTF-8 bytes, so 14 characters make 15 bytes, and the terminating
  // zero makes 16.
  EXPECT_EQ(Data(data, "TEXT"), std::string("caf\xC3\xA9 http://h/\0", 16));
  // The same 14 characters and a zero take two bytes each, 30 in all.
  EXPECT_EQ(Data(data, "UNICODETEXT"),
            std::string("c\0a\0f\0\xE9\0 \0h\0t\0t\0p\0:\0/\0/\0h\0/\0\0\0", 30));
  // Only the first web address is given, with its space encoded as %20.
  EXPECT_EQ(Data(data, "UniformResourceLocator"), std::string("http://h/x%20y.html\0", 20));
  EXPECT_EQ(Data(data, "FileContents", 0), std::string("URL=http://h/\0\0", 15));
  const std::string files = Data(data, "HDROP");
  const HDrop drop(files);
  ASSERT_EQ(drop.Count(), 2u);
  // File names are decoded, the opposite of the address above: %20 becomes a space.
  EXPECT_EQ(drop.Name(0), "/tmp/a b.url");
  EXPECT_EQ(drop.Name(1), "/tmp/c.jpg");
}

TEST(MimeDataObjectTest, RawFormatNamesMatchIgnoringLetterCase) {
  // A name keeps the letter case of its first registration.
  RegisterClipboardFormatA("HTML Format");
  QMimeData mime;
  mime.setHtml("<b>x</b>");
  // The name differs from the registered one only in letter case, so it has to replace the block
  // made from the HTML and not be listed beside it.
  test::SetRawFormat(mime, "html FORMAT", QByteArray("raw\0", 4));
  MimeDataObject data(&mime);
  EXPECT_EQ(FormatNames(data).size(), 1u);
  EXPECT_EQ(Data(data, "HTML Format"), std::string("raw\0", 4));
}

TEST(MimeDataObjectTest, HtmlOfABrowserDrag) {
  QMimeData mime;
  mime.setHtml(QStringLiteral("<a href=\"x.html\">\u00e9</a>"));
  // The address of the page the drag came from. The link in the HTML is relative and can be
  // resolved only with it.
  mime.setData("text/x-moz-url-priv", Utf16(QStringLiteral("http://h/page.html")));
  MimeDataObject data(&mime);
  const std::string block = Data(data, "HTML Format");
  EXPECT_NE(block.find("\r\nSourceURL:http://h/page.html\r\n"), std::string::npos) << block;
  // The markers enclose exactly the dragged HTML, with the accented letter as UTF-8.
  EXPECT_NE(block.find("<!--StartFragment--><a href=\"x.html\">\xC3\xA9</a><!--EndFragment-->"),
            std::string::npos)
      << block;
}

TEST(MimeDataObjectTest, RequestsItCannotServe) {
  QMimeData mime;
  mime.setText(QStringLiteral("x"));
  MimeDataObject data(&mime);
  StgMedium medium;
  // Each request differs from one that could be served in a single field, and the error tells
  // which: format, aspect, medium or index.
  EXPECT_EQ(data.GetData({CfHdrop}, medium), DvEFormatEtc);
  EXPECT_EQ(data.GetData({CfText, 4, -1, TymedHGlobal}, medium), DvEDvAspect);
  EXPECT_EQ(data.GetData({CfText, DvAspectContent, -1, 2}, medium), DvETymed);
  EXPECT_EQ(data.GetData({CfText, DvAspectContent, 1, TymedHGlobal}, medium), DvELIndex);
  // Failed requests leave the medium empty, so there is nothing to release.
  EXPECT_EQ(medium.Tymed, TymedNull);
  std::unique_ptr<IEnumFormatEtc> formats;
  EXPECT_EQ(data.EnumFormatEtc(2, formats), ENotImpl);
  // A detached object still exists but no longer reaches its MIME data, so a request that was
  // valid before now fails.
  data.Detach();
  EXPECT_EQ(data.GetData({CfText}, medium), EFail);
}

TEST(MimeDataObjectTest, MimeDataThatGoesFirst) {
  auto mime = std::make_unique<QMimeData>();
  mime->setText(QStringLiteral("x"));
  MimeDataObject data(mime.get());
  // The source is destroyed while the data object lives on. The object must notice and report a
  // failure, as after Detach, and not read freed memory.
  mime.reset();
  StgMedium medium;
  EXPECT_EQ(data.GetData({CfText}, medium), EFail);
}

}  // namespace
}  // namespace pictaro::gui
