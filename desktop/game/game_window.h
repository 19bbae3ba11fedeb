// The game window Form2: menu, field, status lines and the answer panel, driven by its timer.
#pragma once

#include "core/game/game_parameters.h"
#include "core/game/game_session.h"
#include "core/storage/game_files.h"

#include <QDialog>
#include <QMargins>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class FieldCanvas;
class FrameExtentsWatcher;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;
class RandomGenerator;

class TForm2 : public QDialog, private GameView {
  Q_OBJECT

 public:
  // files are the settings file and the journal, which outlive the window; askPlayerName is the
  // modal name prompt (empty text when cancelled). The window is laid out and stays hidden.
  TForm2(GameFiles& files, RandomGenerator& random, std::function<std::string()> askPlayerName,
         QWidget* parent = nullptr);
  ~TForm2() override;

  // The dialogs that "Параметры..." and "Вызов справки..." show modally; not owned.
  void setParametersDialog(QDialog* dialog);
  void setHelpWindow(QDialog* dialog);

  // What the parameters dialog applied; the game plays it from its next series on.
  void SetParameters(const GameParameters& parameters);
  // The state of the game, for whoever needs to look at it.
  const GameSession& session() const { return *session_; }

  // Handlers, also reached through the menu, the button and the timer.
  void Timer1Timer();
  void N2Click();
  void N5Click();
  void N14Click();
  void N16Click();
  // An answer that cannot be read as a number is reported in the error box; the game keeps
  // waiting for the answer.
  void Button1Click();
  void ShowInputPanel(bool show) override;

  // The window's controls under their form names.
  QMenuBar* MainMenu1;
  QMenu* N1;
  QAction* N2;
  QAction* N4;
  QAction* N5;
  QAction* N11;
  QAction* N14;
  QMenu* N15;
  QAction* N16;
  QWidget* ClientArea;  // everything below the menu bar
  FieldCanvas* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLineEdit* Edit1;
  QPushButton* Button1;
  QTimer* Timer1;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Centres the window with its frame on its screen, once for every frame the window manager
  // announces (none on a bare X server).
  void CentreOnScreen();
  void CreateControls();
  void CreateMenu();
  void FormCreate();
  void LayoutGameWindow();

  // GameView
  bool IsShowing() const override;
  void SetTimerEnabled(bool enabled) override;
  void SetTimerInterval(int milliseconds) override;
  void ClearField() override;
  void DrawCube(int column, int row, const std::string& text) override;
  void DrawWelcomeScreen() override;
  void DrawVictoryScreen(const std::string& playerName, std::int32_t answer) override;
  void DrawDefeatScreen(const std::string& playerName, std::int32_t rightTotal,
                        std::int32_t answer) override;
  void SetStatusText(const std::string& text) override;
  void SetHintText(const std::string& text) override;
  void ShowParametersDialog() override;
  void ShowHelpWindow() override;

  GameFiles& files_;
  std::unique_ptr<GameSession> session_;
  QPointer<QDialog> parametersDialog_;
  QPointer<QDialog> helpWindow_;
  std::string statusText_, hintText_;  // what Label2 and Label3 show, to skip a repeat
  std::unique_ptr<FrameExtentsWatcher> frameWatcher_;
  std::optional<QMargins> centredFor_;  // the frame the window was last centred with
};
