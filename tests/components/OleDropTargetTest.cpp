/*
 * Checks how a drop target component is tied to a widget, and what its handlers can read while a
 * drag is over it. Some tests send a drag through Qt with DropMimeData, which needs an enabled
 * component with a target widget; others call the drop target object directly with prepared data.
 * In both, the data object and its formats are there from the enter event until the drop or leave
 * has been handled, and are let go afterwards. Expected failures are compared by their message.
 */
#include <gtest/gtest.h>

#include <QMimeData>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "components/OleDropTarget.h"
#include "platform/DropFiles.h"
#include "platform/Exception.h"
#include "tests/GuiAnswers.h"
#include "tests/components/DropHelper.h"
#include "tests/components/DropTestApp.h"

namespace pictaro {
namespace {

using namespace platform;
using Strings = std::vector<std::string>;
using test::FakeDataObject;

// The message the call fails with; empty when it does not fail.
template <typename Call>
std::string Failure(Call&& call) {
  // Other kinds of exception are not caught here and reach GoogleTest, which reports them as a
  // failure of the test.
  try {
    call();
  } catch (const Exception& e) {
    return e.Message();
  }
  return {};
}

class OleDropTargetTest : public testing::Test {
 protected:
  OleDropTargetTest() { FWidget.resize(100, 100); }

  // Runs a drag of data over the component's target through its drop target
  // object, dropping or leaving.
  void Drag(const std::shared_ptr<IDataObject>& data, bool drop) {
    // One variable goes through all the calls, as each may change the effect. Drop is called
    // whatever the effect has become, so a refused drag has to be tested with DropMimeData, which
    // does look at the answer.
    std::uint32_t effect = DropEffectCopy;
    FTarget.DropTargetObj()->DragEnter(data, 0, {}, effect);
    FTarget.DropTargetObj()->DragOver(0, {}, effect);
    if (drop) {
      FTarget.DropTargetObj()->Drop(data, 0, {}, effect);
    } else {
      FTarget.DropTargetObj()->DragLeave();
    }
  }

  // Declared before the component and so destroyed after it: the widget is still there when the
  // component goes.
  QWidget FWidget;
  TOleDropTarget FTarget;
};

// The failed call must leave the component disabled. Disabling one that is not enabled is no
// error.
TEST_F(OleDropTargetTest, EnabledNeedsATarget) {
  EXPECT_EQ(Failure([&] { FTarget.SetEnabled(true); }),
            "Drag-and-drop: Target window not specified");
  EXPECT_FALSE(FTarget.Enabled());
  EXPECT_EQ(Failure([&] { FTarget.SetEnabled(false); }), "");
}

// Enabling twice does nothing the second time, but a widget takes one component at a time: the
// second is refused until the first lets go, and then works with no further setup.
TEST_F(OleDropTargetTest, EnabledRegistersTheTargetOnce) {
  FTarget.SetTarget(&FWidget);
  FTarget.SetEnabled(true);
  EXPECT_TRUE(FWidget.acceptDrops());
  EXPECT_EQ(Failure([&] { FTarget.SetEnabled(true); }), "");

  TOleDropTarget second;
  second.SetTarget(&FWidget);
  EXPECT_EQ(Failure([&] { second.SetEnabled(true); }), "Failed to enable drag-and-drop");
  EXPECT_FALSE(second.Enabled());

  FTarget.SetEnabled(false);
  EXPECT_FALSE(FWidget.acceptDrops());
  EXPECT_EQ(Failure([&] { second.SetEnabled(true); }), "");
  second.SetEnabled(false);
}

// A new target does not take the registration along. Disabling then looks at the new widget, fails
// and leaves the component enabled; only after the old target is set again can the registration be
// removed.
TEST_F(OleDropTargetTest, DisablingAWidgetThatWasNotRegisteredFails) {
  QWidget other;
  FTarget.SetTarget(&FWidget);
  FTarget.SetEnabled(true);
  FTarget.SetTarget(&other);
  EXPECT_EQ(Failure([&] { FTarget.SetEnabled(false); }), "Failed to disable drag-and-drop");
  EXPECT_TRUE(FTarget.Enabled());
  FTarget.SetTarget(&FWidget);
  FTarget.SetEnabled(false);
  EXPECT_FALSE(FWidget.acceptDrops());
}

// While loading, the properties may come in any order, here Enabled before the target. Enabled is
// just remembered, and the widget accepts no drops until Loaded registers it.
TEST_F(OleDropTargetTest, RegistersWhenLoaded) {
  FTarget.BeginLoading();
  FTarget.SetEnabled(true);
  FTarget.SetTarget(&FWidget);
  EXPECT_TRUE(FTarget.Enabled());
  EXPECT_FALSE(FWidget.acceptDrops());
  FTarget.Loaded();
  EXPECT_TRUE(FTarget.Enabled());
  EXPECT_TRUE(FWidget.acceptDrops());
  FTarget.SetEnabled(false);

  TOleDropTarget withoutTarget;
  withoutTarget.BeginLoading();
  withoutTarget.SetEnabled(true);
  // The error put off during loading comes now, and the remembered Enabled is taken back.
  EXPECT_EQ(Failure([&] { withoutTarget.Loaded(); }), "Drag-and-drop: Target window not specified");
  EXPECT_FALSE(withoutTarget.Enabled());
}

// The component must not keep a pointer to a destroyed widget; it ends up as if no target had been
// set.
TEST_F(OleDropTargetTest, TargetThatGoesIsForgotten) {
  auto widget = std::make_unique<QWidget>();
  FTarget.SetTarget(widget.get());
  FTarget.SetEnabled(true);
  widget.reset();
  EXPECT_EQ(FTarget.Target(), nullptr);
  EXPECT_FALSE(FTarget.Enabled());
  EXPECT_EQ(Failure([&] { FTarget.SetEnabled(true); }),
            "Drag-and-drop: Target window not specified");
}

TEST_F(OleDropTargetTest, RegistrationGoesWithTheComponent) {
  auto target = std::make_unique<TOleDropTarget>();
  target->SetTarget(&FWidget);
  target->SetEnabled(true);
  target.reset();
  // Runs deletions put off with deleteLater, which would otherwise wait for an event loop that
  // this test does not run.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(FWidget.acceptDrops());
  FTarget.SetTarget(&FWidget);
  EXPECT_EQ(Failure([&] { FTarget.SetEnabled(true); }), "");
  FTarget.SetEnabled(false);
}

TEST_F(OleDropTargetTest, EventsOfADropOnTheWidget) {
  FTarget.SetTarget(&FWidget);
  FTarget.SetEnabled(true);
  Strings calls;
  Strings formatsInEnter;
  std::shared_ptr<IDataObject> entered;
  std::string text;
  // The formats and the data object are already in place when this handler is called.
  FTarget.OnDragEnter = [&](TOleDropTarget* sender, const std::shared_ptr<IDataObject>& dataObj,
                            std::uint32_t, Point, std::uint32_t&) {
    EXPECT_EQ(sender, &FTarget);
    calls.push_back("enter");
    formatsInEnter = FTarget.Formats();
    // Keeping the pointer holds the object alive, so the later comparisons cannot match another
    // object that reuses its address.
    entered = dataObj;
    EXPECT_EQ(FTarget.DataObject(), dataObj);
  };
  FTarget.OnDragOver = [&](TOleDropTarget*, const std::shared_ptr<IDataObject>& dataObj,
                           std::uint32_t, Point, std::uint32_t&) {
    calls.push_back("over");
    EXPECT_EQ(dataObj, entered);
  };
  FTarget.OnDrop = [&](TOleDropTarget*, const std::shared_ptr<IDataObject>& dataObj, std::uint32_t,
                       Point, std::uint32_t&) {
    calls.push_back("drop");
    EXPECT_EQ(dataObj, entered);
    // Format names are matched without regard to case. The text comes with its closing NUL, which
    // makes ten bytes of the nine characters.
    FTarget.GetFormatData("text", text);
  };
  QMimeData mime;
  mime.setText(QStringLiteral("http://h/"));
  test::SetUriList(mime, {"http://h/a"});
  const test::DropResult result = test::DropMimeData(&FWidget, mime);
  EXPECT_TRUE(result.Dropped);
  EXPECT_EQ(calls, (Strings{"enter", "over", "drop"}));
  EXPECT_EQ(formatsInEnter, (Strings{"UniformResourceLocator", "TEXT", "UNICODETEXT"}));
  EXPECT_EQ(text, std::string("http://h/\0", 10));
  // The reading operations work inside the drop only.
  EXPECT_TRUE(FTarget.Formats().empty());
  EXPECT_EQ(FTarget.DataObject(), nullptr);
  EXPECT_EQ(Failure([&] { FTarget.GetFormatData("TEXT", text); }), "Format not available");
  FTarget.SetEnabled(false);
}

// The data is still available inside the leave handler and released after it.
TEST_F(OleDropTargetTest, DragThatLeaves) {
  bool left = false;
  FTarget.OnDragLeave = [&](TOleDropTarget* sender) {
    EXPECT_EQ(sender, &FTarget);
    EXPECT_NE(FTarget.DataObject(), nullptr);
    left = true;
  };
  auto data = std::make_shared<FakeDataObject>(std::vector<FakeDataObject::Entry>{{CfText, "x"}});
  const std::weak_ptr<FakeDataObject> watch = data;
  Drag(data, false);
  // Drops the test's own reference; the weak pointer expires only if the component kept none.
  data.reset();
  EXPECT_TRUE(left);
  EXPECT_TRUE(FTarget.Formats().empty());
  EXPECT_EQ(FTarget.DataObject(), nullptr);
  EXPECT_TRUE(watch.expired());
}

// With no handler to change it, the effect stays as offered: a drag that allows a link only ends
// as a link.
TEST_F(OleDropTargetTest, WithoutHandlersTheOfferedEffectIsTaken) {
  FTarget.SetTarget(&FWidget);
  FTarget.SetEnabled(true);
  QMimeData mime;
  mime.setText(QStringLiteral("x"));
  test::DragOptions linkOnly;
  linkOnly.Actions = Qt::LinkAction;
  const test::DropResult result = test::DropMimeData(&FWidget, mime, std::nullopt, linkOnly);
  EXPECT_TRUE(result.Dropped);
  EXPECT_EQ(result.Action, Qt::LinkAction);
  FTarget.SetEnabled(false);
}

// Setting no effect in the move makes the helper send a leave instead of a drop, so the leave
// handler is the one that runs.
TEST_F(OleDropTargetTest, RefusedDragIsNotDropped) {
  FTarget.SetTarget(&FWidget);
  FTarget.SetEnabled(true);
  Strings calls;
  FTarget.OnDragOver = [&](TOleDropTarget*, const std::shared_ptr<IDataObject>&, std::uint32_t,
                           Point, std::uint32_t& effect) { effect = DropEffectNone; };
  FTarget.OnDrop = [&](TOleDropTarget*, const std::shared_ptr<IDataObject>&, std::uint32_t, Point,
                       std::uint32_t&) { calls.push_back("drop"); };
  FTarget.OnDragLeave = [&](TOleDropTarget*) { calls.push_back("leave"); };
  QMimeData mime;
  mime.setText(QStringLiteral("x"));
  EXPECT_FALSE(test::DropMimeData(&FWidget, mime).Dropped);
  EXPECT_EQ(calls, Strings{"leave"});
  FTarget.SetEnabled(false);
}

TEST_F(OleDropTargetTest, ReadingTheDroppedData) {
  // The three entries stand for data that is delivered, data that is announced but fails, and a
  // file list with unusable bytes.
  const auto data = std::make_shared<FakeDataObject>(
      std::vector<FakeDataObject::Entry>{{CfText, std::string("abc\0\0junk", 9)},
                                         {test::Registered("Broken Format"), "", true},
                                         {CfHdrop, "never read"}});
  std::string text = "old";
  std::vector<std::string> files = {"old"};
  FTarget.OnDrop = [&](TOleDropTarget*, const std::shared_ptr<IDataObject>&, std::uint32_t, Point,
                       std::uint32_t&) {
    EXPECT_EQ(FTarget.Formats(), (Strings{"TEXT", "Broken Format", "HDROP"}));
    // The bytes arrive whole, with both NULs and what follows them, and the two failed reads after
    // this leave the text untouched.
    FTarget.GetFormatData("Text", text);
    EXPECT_EQ(Failure([&] { FTarget.GetFormatData("UNICODETEXT", text); }), "Format not available");
    EXPECT_EQ(Failure([&] { FTarget.GetFormatData("broken format", text); }), "Data not available");
    // Bytes that hold no file list still count as read: the result is true and the old entry is
    // removed.
    EXPECT_EQ(FTarget.GetDroppedFiles(files), true);
  };
  Drag(data, true);
  EXPECT_EQ(text, std::string("abc\0\0junk", 9));
  EXPECT_EQ(files, Strings{});
}

TEST_F(OleDropTargetTest, ReadingTheDroppedFiles) {
  std::vector<std::string> files = {"old"};
  std::string failure;
  bool read = true;
  FTarget.OnDrop = [&](TOleDropTarget*, const std::shared_ptr<IDataObject>&, std::uint32_t, Point,
                       std::uint32_t&) {
    // When the call throws, read keeps its earlier value, so after the last drag only the message
    // and the emptied list tell what happened.
    failure = Failure([&] { read = FTarget.GetDroppedFiles(files); });
  };
  // 3005 characters, to show that long names come through uncut.
  const std::string longName = "/" + std::string(3000, 'n') + ".url";
  Drag(std::make_shared<FakeDataObject>(std::vector<FakeDataObject::Entry>{
           {CfHdrop, MakeDropFiles({"/a.url", longName, "/b c.jpg"})}}),
       true);
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(read);
  EXPECT_EQ(files, (Strings{"/a.url", longName, "/b c.jpg"}));

  // A file list that is offered but not delivered gives false without an exception, whereas one
  // not offered at all throws, as the last drag shows. The list is emptied in both cases.
  Drag(std::make_shared<FakeDataObject>(
           std::vector<FakeDataObject::Entry>{{CfHdrop, "", /*Fails=*/true}}),
       true);
  EXPECT_FALSE(read);
  EXPECT_EQ(files, Strings{});

  files = {"old"};
  Drag(std::make_shared<FakeDataObject>(std::vector<FakeDataObject::Entry>{{CfText, "x"}}), true);
  EXPECT_EQ(failure, "CF_HDROP Format not available");
  EXPECT_EQ(files, Strings{});
}

// The drop target object is called directly because the result of Drop matters: it reports success
// although the handler threw, and the data is released all the same.
TEST_F(OleDropTargetTest, ErrorOfAHandlerIsShownAfterTheDrop) {
  test::GuiAnswers answers;
  FTarget.OnDrop = [&](TOleDropTarget*, const std::shared_ptr<IDataObject>&, std::uint32_t, Point,
                       std::uint32_t&) { throw Exception("Handler failed"); };
  std::uint32_t effect = DropEffectCopy;
  const auto data =
      std::make_shared<FakeDataObject>(std::vector<FakeDataObject::Entry>{{CfText, "x"}});
  FTarget.DropTargetObj()->DragEnter(data, 0, {}, effect);
  EXPECT_EQ(FTarget.DropTargetObj()->Drop(data, 0, {}, effect), SOk);
  EXPECT_TRUE(FTarget.Formats().empty());
  EXPECT_TRUE(answers.Errors.empty());
  // The message waits in the queue until here, so no error box opens while the drop is still going
  // on.
  test::ProcessQueued();
  EXPECT_EQ(answers.Errors, Strings{"Handler failed"});
}

}  // namespace
}  // namespace pictaro
