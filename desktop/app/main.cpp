// Entry point: the start-up effects, the windows of the program in their order, the main loop.
#include "core/base/application_title.h"
#include "core/base/random_generator.h"
#include "core/launch/command_line.h"
#include "core/launch/platform_choice.h"
#include "core/launch/results_command.h"
#include "core/storage/data_folder.h"
#include "core/storage/game_files.h"
#include "core/storage/program_paths.h"
#include "desktop/app/application.h"
#include "desktop/app/splash_window.h"
#include "desktop/app/startup.h"
#include "desktop/game/game_window.h"
#include "desktop/game/journal_retry.h"
#include "desktop/game/settings_retry.h"
#include "desktop/help/author_key_watcher.h"
#include "desktop/help/author_window.h"
#include "desktop/help/help_window.h"
#include "desktop/parameters/parameters_dialog.h"
#include "desktop/results/results_window.h"
#include "desktop/widgets/input_dialog.h"
#include "platform/system/process_paths.h"
#include "platform/window/key_state.h"

#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#ifndef SCHETOVIK_INSTALLED_FOLDER
#error "SCHETOVIK_INSTALLED_FOLDER is where an install puts the executable"
#endif

int main(int argc, char** argv) {
  // --version, --help and --results are answered before anything needs a display.
  std::vector<std::string> argumentTexts = ProgramArguments(argc, argv);
  std::vector<char*> argumentPointers;
  for (std::string& text : argumentTexts) argumentPointers.push_back(text.data());
  const std::span<char* const> arguments(argumentPointers);
  AttachParentConsole();
  if (const auto reply = CommandLineReply(arguments)) {
    std::fputs(reply->c_str(), stdout);
    return 0;
  }
  if (const CommandLineRequest request = ReadCommandLine(arguments);
      request.kind == CommandLineRequest::Kind::kResults) {
    // Without a file, the journal the game would read, looked for without making or copying.
    return request.file
               ? PrintResults(*request.file, true, stdout, stderr)
               : PrintGameResults(SystemFilesFolderFacts(
                                      ProgramFolder(),
                                      InstalledFolder(ProgramFolder(), SCHETOVIK_INSTALLED_FOLDER)),
                                  stdout, stderr);
  }
  // X11 first, also under a Wayland compositor, unless the player chose a platform.
  RequestX11First();

  // 1. The application object; the widget layer is ready from here on. Qt's texts in Russian,
  //    the icon, the default font and the start-up effects (hint pause, random generator,
  //    error mode), before any window exists.
  SchetovikApplication app(argc, argv);
  ConfigureApplication(app);
  // Desktops match our windows to the menu entry (and its icon) by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral(SCHETOVIK_APP_ID));
  // The author-window watcher listens from here to the end, in every window of the program;
  // the key states it reads are kept from the key events of our own windows.
  KeyStateTracker keyStates;
  const std::unique_ptr<AuthorKeyWatcher> watcher = AuthorKeyWatcher::Create(keyStates);

  // 2. The title: the caption of the error boxes (window captions read it from
  //    core/base/application_title.h).
  app.setTitle(ApplicationTitleText());

  // 3. The splash window, the first and main window. It is on the display before the
  //    other windows are built, so the player sees it at once; its three seconds still count
  //    from step 5.
  SplashWindow splash;
  ShowOnDisplayNow(splash);
  splash.PrepareClosingNotice();

  // 4. The game window, hidden until the splash runs it. Its constructor rebuilds the
  //    settings file, makes sure the journal exists and reads the parameters. Both files live
  //    in the folder chosen here once: the program's own when they can be kept there, the
  //    player's data folder otherwise.
  // An install's folder (the package's, or one the Windows installer marked as for all users)
  // is never their home.
  GameFiles files(
      PlaceFiles(SystemFilesFolderFacts(
                     ProgramFolder(), InstalledFolder(ProgramFolder(), SCHETOVIK_INSTALLED_FOLDER)),
                 MakePrivateFolders));
  // Journal lines that the journal cannot take now wait there and are retried from the event
  // loop, through the closing fade.
  JournalRetry journalRetry(files.journal());
  GameWindow gameWindow(files, ProgramGenerator(), AskPlayerName);
  splash.setGameWindow(&gameWindow);
  // Stored settings that could not be read yet are played as soon as they can be.
  SettingsRetry settingsRetry(files.settings(), [&gameWindow](const GameParameters& stored) {
    gameWindow.setParameters(stored);
  });
  // What the journal still could not take when the game window closes is told before the fade.
  splash.setBeforeFade([&journalRetry] { journalRetry.TellBeforeFade(ShowUnwrittenJournalLines); });

  // 5. The three seconds of the splash count from here.
  splash.StartSplash();

  // 6. The parameters dialog and the help window, both hidden.
  //    The help text names the check button, so the help window comes after the game window.
  ParametersDialog parametersDialog(
      files, {[&gameWindow] { return gameWindow.session().parameters(); },
              [&gameWindow](const GameParameters& applied) { gameWindow.setParameters(applied); }});
  HelpWindow helpWindow(gameWindow.checkAnswerCaption());
  gameWindow.setParametersDialog(&parametersDialog);
  gameWindow.setHelpWindow(&helpWindow);
  // "Итоги..." reads the journal afresh each time it opens, so its window is made then; the
  // windows share what their charts took for their plots.
  gameWindow.setResultsOpener(ResultsWindowOpener());

  // 7. The main loop; it runs the splash and ends when the splash's fade is over.
  return app.exec();
}
