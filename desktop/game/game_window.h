// The game window: menu, field, status lines and the answer panel, driven by its timer.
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
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QTimer;
class RandomGenerator;

class GameWindow : public QDialog, private GameView {
  Q_OBJECT

 public:
  // files are the settings file and the journal, which outlive the window; askPlayerName is the
  // modal name prompt (empty text when cancelled). The window is laid out and stays hidden.
  GameWindow(GameFiles& files, RandomGenerator& random, std::function<std::string()> askPlayerName,
             QWidget* parent = nullptr);
  ~GameWindow() override;

  // The dialogs that "Параметры..." and "Вызов справки..." show modally; not owned.
  void setParametersDialog(QDialog* dialog);
  void setHelpWindow(QDialog* dialog);
  // What "Итоги..." runs: shows the journal's results modally over parent, the player's row
  // chosen, and returns when that window closes.
  using ResultsOpener = std::function<void(QWidget* parent, const std::string& journalPath,
                                           const std::string& playerName)>;
  void setResultsOpener(ResultsOpener open) { openResults_ = std::move(open); }

  // What the parameters dialog applied; the game plays it from its next series on.
  void setParameters(const GameParameters& parameters);
  // The state of the game, for whoever needs to look at it.
  const GameSession& session() const { return *session_; }
  // The caption of the answer-check button, which the help window's rules name.
  QString checkAnswerCaption() const;

  // Handlers, also reached through the menu, the button and the timer.
  void OnGameTimer();
  void NewGame();
  void OpenParameters();
  void Quit();
  void OpenHelp();
  void OpenResults();
  // An answer that cannot be read as a number is reported in the error box; the game keeps
  // waiting for the answer.
  void CheckAnswer();
  void ShowInputPanel(bool show) override;

 private:
  void CreateControls();
  void CreateMenu();
  void PrepareFromFiles();
  void LayoutGameWindow();

  // GameView
  bool isShowing() const override;
  void setTimerEnabled(bool enabled) override;
  void setTimerInterval(int milliseconds) override;
  void ClearField() override;
  void DrawCube(int column, int row, const std::string& text) override;
  void DrawWelcomeScreen() override;
  void DrawVictoryScreen(const std::string& playerName, std::int32_t answer) override;
  void DrawDefeatScreen(const std::string& playerName, std::int32_t rightTotal,
                        std::int32_t answer) override;
  void setStatusText(const std::string& text) override;
  void setHintText(const std::string& text) override;
  void ShowParametersDialog() override;
  void ShowHelpWindow() override;
  void ShowResultsWindow() override;

  // The window's menus and controls, each named for its member (without the underscore).
  QMenuBar* mainMenu_ = nullptr;
  QMenu* gameMenu_ = nullptr;
  QAction* newGameAction_ = nullptr;
  QAction* separatorAfterNewGame_ = nullptr;
  QAction* parametersAction_ = nullptr;
  QAction* resultsAction_ = nullptr;
  QAction* separatorBeforeQuit_ = nullptr;
  QAction* quitAction_ = nullptr;
  QMenu* helpMenu_ = nullptr;
  QAction* helpAction_ = nullptr;
  QWidget* clientArea_ = nullptr;  // everything below the menu bar
  FieldCanvas* fieldCanvas_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  QLabel* hintLabel_ = nullptr;
  QLabel* questionLabel_ = nullptr;
  QLineEdit* answerEdit_ = nullptr;
  QPushButton* checkAnswerButton_ = nullptr;
  QTimer* gameTimer_ = nullptr;

  GameFiles& files_;
  std::unique_ptr<GameSession> session_;
  QPointer<QDialog> parametersDialog_;
  QPointer<QDialog> helpWindow_;
  ResultsOpener openResults_;
  std::string statusText_, hintText_;  // what statusLabel and hintLabel show, to skip a repeat
};
