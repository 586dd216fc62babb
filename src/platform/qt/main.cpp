// The desktop program: the Qt application, the desktop and the application
// object. It ends with the status the work cycle gives, 1 after quitting.

#include <QApplication>

#include "app/extractor_app.h"
#include "platform/qt/qt_desktop.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  velnor::QtDesktop desktop;
  velnor::CExtractorApp app(desktop, velnor::RealFileSystem());
  if (!app.InitInstance()) return 1;  // its reason was shown
  return desktop.Exec();
}
