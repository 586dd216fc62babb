// SPDX-License-Identifier: MIT
// List Details on the Qt desktop: the context menu of either list box (a
// right click on an item, or the menu key on the current one) opens the
// window, which shows the numbers velnor-cli stats prints for the list, and
// saves its chart as a PNG picture.

#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QtTest>

#include <nlohmann/json.hpp>

#include "desktop/list_details_window.h"
#include "gui/gui_support.h"

using namespace velnor;

namespace {

// 18 domains: one in two spellings three times, two tied at two, the rest once.
std::string ListBytes() {
  std::string list = "A@Big.example,\r\nb@BIG.EXAMPLE,\r\nc@big.example,\r\nd@tie-b.org,\r\ne@tie-b.org,\r\n";
  list += "f@tie-a.org,\r\ng@tie-a.org,\r\n";
  for (int i = 0; i < 14; ++i) list.append("u").append(std::to_string(i)).append("@d").append(std::to_string(i + 10)).append(".net,\r\n");
  return list + "last@zz.net";
}

// Chooses "List Details…" in the context menu once it is up.
void ChooseListDetailsWhenShown() {
  auto* poll = new QTimer(qApp);
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, poll, [poll] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu == nullptr) return;
    poll->stop();
    poll->deleteLater();
    for (QAction* action : menu->actions())
      if (action->objectName() == QLatin1String("listDetails")) action->trigger();
    menu->close();
  });
  poll->start();
}

QtListDetailsWindow* OpenWindow() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* window = dynamic_cast<QtListDetailsWindow*>(w); window != nullptr && window->isVisible()) return window;
  return nullptr;
}

// The rows the window's chart shows, from what velnor-cli stats --json printed.
QString RowsOf(const nlohmann::json& stats) {
  QStringList rows;
  const auto percent = [](double p) { return QString::number(p, 'f', 1) + QStringLiteral("%"); };
  for (const auto& row : stats["top"])
    rows << QString::fromStdString(row["domain"].get<std::string>()) + QStringLiteral(" ") +
                QString::number(row["count"].get<long long>()) + QStringLiteral("  ") + percent(row["percent"].get<double>());
  if (stats["other"]["domains"].get<long long>() > 0)
    rows << QStringLiteral("Other (%1 domains) %2  ").arg(stats["other"]["domains"].get<long long>())
                .arg(stats["other"]["count"].get<long long>()) + percent(stats["other"]["percent"].get<double>());
  return rows.join(QStringLiteral("; "));
}

}  // namespace

class ListDetailsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void EitherBoxShowsTheNumbersOfTheCommandLine() {
    test::GuiProgram program([](const test::TempFolder& start) {
      test::MakeFolder(start / "Lists");
      test::WriteFile(start / "Lists/L", ListBytes());
      test::WriteFile(start / "Lists/other", "x@y.org");
    });
    QVERIFY(program.started());

    // The command line in a start folder of its own (the desktop holds this
    // one), on the same output folder.
    const QString cli = QCoreApplication::applicationDirPath() + QStringLiteral("/velnor-cli");
    const QString own = QString::fromStdString(program.start() / "cli");
    QVERIFY(QDir().mkpath(own));
    const QString lists = QString::fromStdString(program.start() / "Lists");
    QProcess options;
    options.start(cli, {QStringLiteral("--start-folder"), own, QStringLiteral("options"), QStringLiteral("--output-folder"), lists});
    QVERIFY(options.waitForFinished(10000));
    QCOMPARE(options.exitCode(), 0);
    QProcess stats;
    stats.start(cli, {QStringLiteral("--start-folder"), own, QStringLiteral("stats"), QStringLiteral("L"), QStringLiteral("--json")});
    QVERIFY(stats.waitForFinished(10000));
    QCOMPARE(stats.exitCode(), 0);
    const nlohmann::json want = nlohmann::json::parse(stats.readAllStandardOutput().toStdString());

    // A right click on the item in the Lists box.
    QListWidget* box = program.lists();
    const QList<QListWidgetItem*> found = box->findItems(QStringLiteral("L"), Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    const QPoint at = box->visualItemRect(found[0]).center();
    ChooseListDetailsWhenShown();
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, box->viewport()->mapToGlobal(at));
    QApplication::sendEvent(box->viewport(), &click);
    QtListDetailsWindow* window = OpenWindow();
    QVERIFY(window != nullptr);
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("addresses"))->text(),
             QStringLiteral("Addresses: %1").arg(want["addresses"].get<long long>()));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("domains"))->text(),
             QStringLiteral("Domains: %1").arg(want["domains"].get<long long>()));
    QCOMPARE(window->chart()->accessibleDescription(), RowsOf(want));
    QVERIFY(window->chart()->accessibleDescription().contains(QStringLiteral("Other (3 domains)")));

    // Saved as a picture of the chart.
    const QString png = QString::fromStdString(program.start() / "chart.png");
    window->SaveTo(png);
    const QImage saved(png);
    QVERIFY(!saved.isNull());
    QCOMPARE(saved.size(), window->chart()->Render().size());
    window->close();
    QCoreApplication::processEvents();

    // The menu key on the current item of the Exclude Lists box.
    QListWidget* excludes = program.excludes();
    excludes->setCurrentRow(excludes->row(excludes->findItems(QStringLiteral("L"), Qt::MatchExactly)[0]));
    ChooseListDetailsWhenShown();
    QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(1, 1), excludes->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(excludes, &key);
    window = OpenWindow();
    QVERIFY(window != nullptr);
    QCOMPARE(window->chart()->accessibleDescription(), RowsOf(want));
    window->close();
  }
};

QTEST_MAIN(ListDetailsTest)
#include "list_details_test.moc"
