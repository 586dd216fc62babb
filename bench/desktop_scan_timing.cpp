// SPDX-License-Identifier: MIT
// How long the desktop program takes from the click on "Create New List" to
// the Save List As dialog, with its real timer, for a given folder.
//   desktop_scan_timing FOLDER [RUNS]
// Prints one line per run and the best, in seconds. Run it under a real X
// server (xvfb-run) or with QT_QPA_PLATFORM=offscreen.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/extractor_app.h"
#include "desktop/qt_desktop.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [RUNS]\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

  // A start folder of its own, which is also the home folder: options.dat,
  // the hand-off files and the output folder all land in it.
  char start[] = "/tmp/velnor-timing-XXXXXX";
  if (mkdtemp(start) == nullptr || chdir(start) != 0) return 1;
  setenv("HOME", start, 1);

  QApplication application(argc, argv);
  velnor::QtDesktop desktop;
  velnor::CExtractorApp app(desktop, velnor::RealFileSystem());
  if (!app.InitInstance()) return 1;
  velnor::CMainFrame& frame = *app.m_pMainFrame;

  enum class Phase { kStarting, kChoosing, kReady, kScanning, kSaving } phase = Phase::kStarting;
  std::vector<double> seconds;
  QElapsedTimer clock;
  QTimer poll;
  poll.setInterval(1);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    switch (phase) {
      case Phase::kStarting:
        if (frame.View().State() != velnor::STATE_READY) return;
        frame.OnDropFolder(folder);  // the folder to scan, as a drop sets it
        phase = Phase::kChoosing;
        return;
      case Phase::kChoosing:
      case Phase::kReady: {
        QPushButton* create = desktop.button(velnor::ID_CREATE_LIST);
        if (frame.View().State() != velnor::STATE_READY || create == nullptr || !create->isVisible()) return;
        phase = Phase::kScanning;
        clock.start();
        create->click();
        return;
      }
      case Phase::kScanning: {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog->objectName() != QLatin1String("SAVE_AS") || !dialog->isVisible()) return;
        seconds.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        std::printf("run %zu: %.3f s, %d files\n", seconds.size(), seconds.back(), frame.View().Counters().m_nFilesProcessed);
        std::fflush(stdout);
        dialog->findChild<QLineEdit*>(QStringLiteral("id1023"))->setText(QStringLiteral("Run %1").arg(seconds.size()));
        phase = Phase::kSaving;
        dialog->findChild<QPushButton*>(QStringLiteral("id1"))->click();
        return;
      }
      case Phase::kSaving:
        if (frame.View().State() != velnor::STATE_LIST_SAVED) return;
        if (static_cast<int>(seconds.size()) == runs) {
          QApplication::exit(0);
          return;
        }
        frame.OnCreateNewList();  // back to STATE_READY through a fresh preparation
        phase = Phase::kReady;
        return;
    }
  });
  poll.start();
  application.exec();
  std::printf("best: %.3f s\n", *std::min_element(seconds.begin(), seconds.end()));
  const std::string clean = std::string("rm -rf '") + start + "'";
  return std::system(clean.c_str()) == 0 ? 0 : 1;
}
