// The game's state machine: what each tick of the game timer and each command of the game window
// does, apart from the widgets that show it.
#pragma once

#include "core/game/cube_field.h"
#include "core/game/game_parameters.h"

#include <cstdint>
#include <functional>
#include <string>

class RandomGenerator;

// The state words of the game: "0", "игра", "ввод", "ответ", "победа", "поражение".
enum class GameState {
  kWelcome,  // "0": welcome screen, waiting for a command
  kSeries,   // "игра": the series are shown one after another
  kInput,    // "ввод": waiting for the player's total
  kReplay,   // "ответ": the series are replayed with every cube numbered
  kVictory,  // "победа"
  kDefeat,   // "поражение"
};

// What the game needs of its window. Texts are Windows-1251.
class GameView {
 public:
  virtual ~GameView() = default;

  virtual bool isShowing() const = 0;
  virtual void setTimerEnabled(bool enabled) = 0;
  // Leaves a running timer alone when the interval is already the one asked for.
  virtual void setTimerInterval(int milliseconds) = 0;

  virtual void ClearField() = 0;
  virtual void DrawCube(int column, int row, const std::string& text) = 0;
  virtual void DrawWelcomeScreen() = 0;
  virtual void DrawVictoryScreen(const std::string& playerName, std::int32_t answer) = 0;
  virtual void DrawDefeatScreen(const std::string& playerName, std::int32_t rightTotal,
                                std::int32_t answer) = 0;

  virtual void setStatusText(const std::string& text) = 0;  // may hold a CR line break
  virtual void setHintText(const std::string& text) = 0;
  virtual void ShowInputPanel(bool show) = 0;

  // Modal; they return when the dialog has closed.
  virtual void ShowParametersDialog() = 0;
  virtual void ShowHelpWindow() = 0;
  virtual void ShowResultsWindow() = 0;
};

// What the game needs from outside its window.
struct GameServices {
  RandomGenerator& random;
  std::function<std::string()> askPlayerName;  // empty text when cancelled
  std::function<std::string()> stamp;          // time stamp of the arrival line
  std::function<void(const std::string& line)> appendJournal;
};

class GameSession {
 public:
  // The timer's interval outside the showing and the replay of the series, in ms.
  static constexpr int kIdleInterval = 100;

  GameSession(GameView& view, GameServices services);

  // One tick of the game timer; does nothing while the window is hidden.
  void Tick();

  // "Новая игра": a fresh field; the first series comes with the next tick.
  void NewGame();
  // "Параметры...": abandons the game, shows the parameters dialog, clears the field.
  void OpenParameters();
  // "Вызов справки...": abandons the game and shows the help window; the field stays.
  void OpenHelp();
  // "Итоги...": the same for the results window.
  void OpenResults();
  // "Проверить ответ": reads the total and starts the numbered replay. A text that the number
  // parser rejects throws ConvertError and leaves the game waiting for an answer.
  void SubmitAnswer(const std::string& answerText);

  const GameParameters& parameters() const { return parameters_; }
  // Set at start-up and by the parameters dialog, which abandons any game first.
  void setParameters(const GameParameters& parameters) { parameters_ = parameters; }
  GameState state() const { return state_; }
  const std::string& playerName() const { return playerName_; }
  std::int32_t playerAnswer() const { return playerAnswer_; }
  std::int32_t cubeCounter() const { return cubeCounter_; }
  int currentSeria() const { return currentSeria_; }
  const CubeField& field() const { return field_; }

 private:
  void WelcomeTick();
  void SeriesTick();
  void ReplayTick();
  void VictoryTick();
  void DefeatTick();
  // The series count and interval as the game can play them, whatever the parameters hold.
  int SeriesCount() const;
  int SeriesInterval() const;
  std::string Status(const std::string& message) const;

  GameView& view_;
  GameServices services_;
  GameParameters parameters_;
  CubeField field_;
  GameState state_ = GameState::kWelcome;
  std::string playerName_;
  std::int32_t playerAnswer_ = 0;
  std::int32_t cubeCounter_ = 0;
  int currentSeria_ = 0;
};
