// SPDX-License-Identifier: MIT
#pragma once
// What the Qt tests share: the program started on the Qt desktop in a fresh
// start folder, ticks by hand, and a way to act on the next modal window.

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/extractor_app.h"
#include "desktop/qt_desktop.h"
#include "support/temp_folder.h"

namespace velnor::test {

class GuiProgram {
 public:
  // Starts the program as main() does; the 30 ms timer is stopped so that
  // each test decides when a tick happens.
  // prepare fills the start folder before the program starts in it.
  explicit GuiProgram(const std::function<void(const TempFolder&)>& prepare = {}) {
    if (prepare) prepare(start_);
    app_ = std::make_unique<CExtractorApp>(desktop_, RealFileSystem());
    started_ = app_->InitInstance();
    desktop_.StopTimer(kTimerId);
    // Ticks by hand step through a scan one step at a time.
    desktop_.setTickClock(nullptr);
    // Keys reach window shortcuts only in the active window.
    if (started_) {
      desktop_.window()->activateWindow();
      active_ = QTest::qWaitForWindowActive(desktop_.window());
    }
  }
  ~GuiProgram() {
    app_.reset();
  }

  bool started() const { return started_; }
  bool active() const { return active_; }
  CMainFrame& frame() { return *app_->m_pMainFrame; }
  QtDesktop& desktop() { return desktop_; }
  const TempFolder& start() const { return start_; }
  void Tick(int n = 1) {
    for (int i = 0; i < n; ++i) frame().OnTimer(kTimerId);
  }
  // Ticks until pred holds; false if it does not within max_ticks.
  bool TickUntil(const std::function<bool()>& pred, int max_ticks = 1000) {
    for (int i = 0; i < max_ticks && !desktop_.quitPosted(); ++i) {
      if (pred()) return true;
      Tick();
    }
    return pred();
  }
  bool TickUntilState(int state) {
    return TickUntil([&] { return frame().View().State() == state; });
  }
  QWidget* client() { return desktop_.clientArea(); }
  QListWidget* lists() { return desktop_.listBox(ID_LISTS_BOX); }
  QListWidget* excludes() { return desktop_.listBox(ID_EXCLUDE_BOX); }
  // Clicks an item of a list box as the user does: a click toggles it.
  void ClickItem(QListWidget* box, int row) {
    const QRect r = box->visualItemRect(box->item(row));
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, r.center());
  }

 private:
  TempFolder start_;  // first: the program starts in it and is gone before it
  QtDesktop desktop_;
  std::unique_ptr<CExtractorApp> app_;
  bool started_ = false;
  bool active_ = false;
};

// Runs act on the next modal window once it is up (polled from the event
// loop that the modal window runs). Call before the action that opens it.
inline void WhenModal(std::function<void(QWidget*)> act) {
  auto* poll = new QTimer(qApp);
  poll->setInterval(5);
  QObject::connect(poll, &QTimer::timeout, poll, [poll, act = std::move(act)] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    act(modal);
    // A failed check inside act returns early: leave no modal window open,
    // or the test would wait for ever.
    if (QTest::currentTestFailed()) {
      while (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->done(0);
    }
  });
  poll->start();
}

// Answers the next message box by its button and records it.
struct SeenMessage {
  QString caption;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QColor background;
};

inline void AnswerNextMessage(QMessageBox::StandardButton answer, SeenMessage* seen = nullptr) {
  WhenModal([answer, seen](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    QVERIFY2(box != nullptr, "a message box was expected");
    if (seen != nullptr) {
      *seen = SeenMessage{box->windowTitle(), box->text(), box->icon(), box->palette().color(QPalette::Window)};
    }
    QAbstractButton* button = box->button(answer);
    QVERIFY(button != nullptr);
    button->click();
  });
}

// Pixels close to a colour, as antialiased text leaves them.
inline bool Near(QRgb pixel, QColor want, int tolerance = 40) {
  return std::abs(qRed(pixel) - want.red()) <= tolerance && std::abs(qGreen(pixel) - want.green()) <= tolerance &&
         std::abs(qBlue(pixel) - want.blue()) <= tolerance;
}

inline int CountNear(const QImage& image, const QRect& area, QColor want, int tolerance = 40) {
  int n = 0;
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (Near(image.pixel(x, y), want, tolerance)) ++n;
  return n;
}

// What a button looks like to the user: "absent", "enabled" or "disabled".
inline QString Seen(QPushButton* button) {
  if (button == nullptr || !button->isVisible()) return QStringLiteral("absent");
  return button->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled");
}

// The seven buttons in the order create, cancel, set folder, merge, delete,
// mailing list, rename.
inline QStringList SeenButtons(QtDesktop& desktop) {
  QStringList seen;
  for (int id : {ID_CREATE_LIST, ID_CANCEL, ID_SET_FOLDER, ID_MERGE, ID_DELETE, ID_MAILING_LIST, ID_RENAME})
    seen << Seen(desktop.button(id));
  return seen;
}

}  // namespace velnor::test
