// SPDX-License-Identifier: MIT
// The desktop's list boxes as the lists of a large output folder: the exact
// search answers from the index after every change, and the selection comes
// in the boxes' order whatever order it was clicked in.

#include <QListWidget>
#include <QtTest>

#include "desktop/qt_desktop.h"

using namespace velnor;

namespace {

class NoClient final : public IWindowClient {
 public:
  void OnTimer(int) override {}
  void OnCommand(int) override {}
  void OnClose() override {}
  void PaintStatus(IDrawingSurface&) override {}
};

}  // namespace

class ListBoxTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void ExactSearchFollowsEveryChange() {
    QtDesktop desktop;
    NoClient client;
    QVERIFY(desktop.CreateMainWindow(client, "t", Rect{0, 0, 640, 480}));
    QVERIFY(desktop.CreateListBox(501, Rect{20, 195, 200, 430}));
    for (int i = 0; i < 20000; ++i) desktop.ListAppend(501, "list" + std::to_string(i));
    desktop.ListInsert(501, 0, "list7");
    QCOMPARE(desktop.ListFindExact(501, "list7"), 0);
    desktop.ListDelete(501, 0);
    QCOMPARE(desktop.ListFindExact(501, "list7"), 7);
    desktop.ListDelete(501, 7);
    QCOMPARE(desktop.ListFindExact(501, "list7"), -1);
    QCOMPARE(desktop.ListFindExact(501, "LIST8"), -1);
    QCOMPARE(desktop.ListFindExact(501, "list19999"), 19998);

    QListWidget* box = desktop.listBox(501);
    box->item(300)->setSelected(true);
    box->item(4)->setSelected(true);
    QCOMPARE(desktop.ListSelection(501), (std::vector<int>{4, 300}));
  }
};

QTEST_MAIN(ListBoxTest)
#include "list_box_test.moc"
