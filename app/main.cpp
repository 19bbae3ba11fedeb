// Entry point: the start-up effects, the windows of the program in their order, the main loop.
#include "app/application.h"
#include "app/splash_window.h"
#include "app/startup.h"
#include "resources/pictures.h"
#include "toolkit/application_title.h"

#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QTimer>

int main(int argc, char** argv) {
  // 1. The application object; the widget layer is ready from here on.
  SchetovikApplication app(argc, argv);
  app.setWindowIcon(QIcon(kIconPicture));

  // Start-up effects, before any window exists: hint pause, random generator, error mode.
  ApplyStartupEffects(app);
  // INTEGRATION POINT (author-window watcher): create the watcher here, after the start-up
  // effects and before the first window, and keep it until main returns, e.g.
  //   const auto watcher = CreateWatcher();

  // 2. The title: the caption of the error boxes (window captions read it from
  //    toolkit/application_title.h).
  app.setTitle(ApplicationTitleText());

  // 3. The splash window Form1, the first and main window.
  TForm1 form1;

  // 4. The game window Form2, hidden until the splash runs it.
  // INTEGRATION POINT (game window): replace this stand-in with the game window, e.g.
  //   TForm2 form2;            // its FormCreate loads the settings and the journal
  //   form1.setGameWindow(&form2);
  QDialog form2;
  form2.setWindowTitle(ApplicationTitleText());
  form2.resize(860, 400);
  QLabel standInText(QString::fromUtf8("Игровое окно появится здесь. Закройте это окно."), &form2);
  standInText.setGeometry(20, 20, 820, 40);
  form1.setGameWindow(&form2);

  // 5. The three seconds of the splash count from here.
  form1.Timer1->start();

  // 6. The parameters dialog Form3 and the help window Form4, both hidden.
  // INTEGRATION POINT (parameters dialog and help window): create them here, in this order,
  //   after Form2 (the help text reads the caption of Form2's check button), e.g.
  //   TForm3 form3;
  //   TForm4 form4;
  //   and hand them to the game window if it needs them.

  // 7. The main loop; it shows the splash and ends when the splash's fade is over.
  form1.show();
  return app.exec();
}
