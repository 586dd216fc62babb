// SPDX-License-Identifier: MIT
// The desktop program: the Qt application, the desktop and the application
// object. It ends with the status the work cycle gives, 1 after quitting.

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/extractor_app.h"
#include "app/version.h"
#include "desktop/qt_desktop.h"
#include "platform/start_folder.h"
#include "platform/temporary_cleanup.h"

namespace {

constexpr int kExitUsage = 2;

// Help and version need no display: they are answered by a core application
// before any window system is touched.
bool AsksHelpOrVersion(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--") == 0) break;
    if (std::strcmp(a, "-h") == 0 || std::strcmp(a, "--help") == 0 || std::strcmp(a, "-?") == 0 ||
        std::strcmp(a, "--help-all") == 0 || std::strcmp(a, "-V") == 0 || std::strcmp(a, "-v") == 0 ||
        std::strcmp(a, "--version") == 0)
      return true;
  }
  return false;
}

struct StartOptions {
  QCommandLineOption start_folder{QStringLiteral("start-folder"),
                                  QStringLiteral("Work in DIR (created when missing) instead of the current folder: "
                                                 "options.dat and the hand-off files live there. Without this "
                                                 "option or --user-start-folder, the environment variable "
                                                 "VELNOR_START_FOLDER names it when set."),
                                  QStringLiteral("DIR")};
  QCommandLineOption user_start_folder{
      QStringLiteral("user-start-folder"),
      QStringLiteral("Work in the per-user data folder ($XDG_DATA_HOME/velnor-extractor, or "
                     "~/.local/share/velnor-extractor), as the launcher does.")};
  QCommandLineOption version{{QStringLiteral("V"), QStringLiteral("v"), QStringLiteral("version")},
                             QStringLiteral("Displays version information.")};
};

void Describe(QCommandLineParser& parser, StartOptions& options) {
  QCoreApplication::setApplicationName(QStringLiteral("velnor-extractor"));
  QCoreApplication::setApplicationVersion(QString::fromLatin1(velnor::kVersionText));
  parser.setApplicationDescription(QString::fromLatin1(velnor::kTitleString) +
                                   QStringLiteral(": harvests e-mail addresses from the files of a folder and "
                                                  "builds mailing lists."));
  // Qt's arguments are words after one dash (-platform, -style).
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  parser.addHelpOption();
  parser.addOption(options.version);
  parser.addOption(options.start_folder);
  parser.addOption(options.user_start_folder);
}

// Qt's own arguments, which a QApplication takes out of argv itself; before
// one exists (help and version) they are accepted and left alone.
void AcceptQtArguments(QCommandLineParser& parser) {
  const char* const with_value[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                    "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                    "display", "name", "title", "geometry", "style", "stylesheet",
                                    "qmljsdebugger", "visual"};
  const char* const flags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};
  for (const char* name : with_value) {
    QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
  for (const char* name : flags) {
    QCommandLineOption option(QString::fromLatin1(name));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
}

int Usage(const QString& text) {
  std::fprintf(stderr, "velnor-extractor: %s\nRun 'velnor-extractor --help' for more information.\n",
               text.toLocal8Bit().constData());
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  StartOptions options;
  if (AsksHelpOrVersion(argc, argv)) {
    QCoreApplication core(argc, argv);
    QCommandLineParser parser;
    Describe(parser, options);
    AcceptQtArguments(parser);
    if (!parser.parse(QCoreApplication::arguments())) return Usage(parser.errorText());
    if (parser.isSet(options.version)) {
      std::printf("%s %s (%s)\n", "velnor-extractor", VELNOR_UPSTREAM_VERSION, velnor::kVersionText);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }
    parser.showHelp(0);  // exits
  }

  // Qt takes its own arguments (-platform, -style, ...) out of argv here.
  QApplication application(argc, argv);
  // Qt leaves these signals at their default action; the handler ends the
  // run as that action would, without the temporary file of a save in
  // progress (the first comes at start-up: options.dat).
  velnor::InstallTemporaryCleanupOnSignals();
  QCommandLineParser parser;
  Describe(parser, options);
  if (!parser.parse(QCoreApplication::arguments())) return Usage(parser.errorText());
  if (!parser.positionalArguments().isEmpty())
    return Usage(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()));
  std::string folder;
  if (parser.isSet(options.start_folder)) {
    folder = parser.value(options.start_folder).toStdString();
    if (folder.empty()) return Usage(QStringLiteral("the start folder cannot be empty"));
  } else if (parser.isSet(options.user_start_folder)) {
    folder = velnor::UserDataStartFolder();
    if (folder.empty()) return Usage(QStringLiteral("neither XDG_DATA_HOME nor HOME names a folder"));
  } else {
    // The start folder of every run of this shell, the command line's too.
    folder = velnor::StartFolderFromEnvironment();
  }
  std::string start_folder = velnor::ProcessCurrentFolder();
  if (!folder.empty()) {
    start_folder = velnor::AbsolutePath(start_folder, folder);
    std::string error;
    if (!velnor::MakeStartFolder(velnor::RealFileSystem(), start_folder, error)) {
      std::fprintf(stderr, "Error: %s\n", error.c_str());
      return 1;
    }
  }

  velnor::QtDesktop desktop;
  velnor::CExtractorApp app(desktop, velnor::RealFileSystem(), start_folder);
  if (!app.InitInstance()) return 1;  // its reason was shown
  return desktop.Exec();
}
