#include "core/game/game_session.h"

#include "core/base/text_helpers.h"
#include "core/base/win1251.h"
#include "core/game/journal_lines.h"

#include <algorithm>
#include <utility>

namespace {

// A cell's flag for a series; cells of a field not generated for that series count as empty.
bool HasCube(const CubeField& field, int column, int row, int series) {
  const auto& cell = field[column][row];
  return series >= 0 && series < static_cast<int>(cell.size()) && cell[series];
}

// Enables the game timer again when it goes out of scope, however the scope is left.
class TimerResumption {
 public:
  explicit TimerResumption(GameView& view) : view_(view) {}
  ~TimerResumption() { view_.setTimerEnabled(true); }
  TimerResumption(const TimerResumption&) = delete;
  TimerResumption& operator=(const TimerResumption&) = delete;

 private:
  GameView& view_;
};

}  // namespace

GameSession::GameSession(GameView& view, GameServices services)
    : view_(view), services_(std::move(services)) {}

void GameSession::Tick() {
  if (!view_.isShowing()) return;
  // Each block sees the state as the blocks before it left it: the tick that ends the replay
  // also draws the result.
  if (state_ == GameState::kWelcome) WelcomeTick();
  if (state_ == GameState::kSeries) SeriesTick();
  if (state_ == GameState::kReplay) ReplayTick();
  if (state_ == GameState::kVictory) VictoryTick();
  if (state_ == GameState::kDefeat) DefeatTick();
}

void GameSession::WelcomeTick() {
  // The name prompt runs its own modal loop; the timer must not tick into it meanwhile.
  view_.setTimerEnabled(false);
  {
    // Whatever the prompt or the journal throws, the timer runs again: a game whose timer
    // stayed off would be dead for the rest of the run.
    const TimerResumption resume(view_);
    if (playerName_.empty()) {
      std::string name = services_.askPlayerName ? services_.askPlayerName() : std::string();
      playerName_ = name.empty() ? UnnamedPlayer() : std::move(name);
      const std::string stamp = services_.stamp ? services_.stamp() : NowStamp();
      if (services_.appendJournal) services_.appendJournal(ArrivalLine(playerName_, stamp));
    }
  }
  view_.DrawWelcomeScreen();
  view_.setStatusText(Status(Win1251("Выберите действие!")));
  view_.setHintText(Win1251("F2 - новая игра\rF5 - параметры игры"));
}

void GameSession::SeriesTick() {
  view_.setTimerInterval(SeriesInterval());
  view_.ClearField();
  if (currentSeria_ < SeriesCount()) {
    for (int column = 0; column < kFieldColumns; ++column) {
      for (int row = 0; row < kFieldRows; ++row) {
        if (HasCube(field_, column, row, currentSeria_)) view_.DrawCube(column, row, {});
      }
    }
    ++currentSeria_;
  } else {
    state_ = GameState::kInput;
    view_.ShowInputPanel(true);
  }
  view_.setStatusText(Status(Win1251("Сосчитайте сколько кубиков!")));
}

void GameSession::ReplayTick() {
  view_.setTimerInterval(SeriesInterval());
  view_.ClearField();
  if (currentSeria_ < SeriesCount()) {
    // Reading order, so the player can follow the count row by row.
    for (int row = 0; row < kFieldRows; ++row) {
      for (int column = 0; column < kFieldColumns; ++column) {
        if (HasCube(field_, column, row, currentSeria_)) {
          ++cubeCounter_;
          view_.DrawCube(column, row, std::to_string(cubeCounter_));
        }
      }
    }
    ++currentSeria_;
  } else {
    // The idle interval is set before the journal is written: a journal that fails must not
    // leave the result screen redrawn at the series' pace.
    const bool victory = playerAnswer_ == cubeCounter_;
    state_ = victory ? GameState::kVictory : GameState::kDefeat;
    view_.setTimerInterval(kIdleInterval);
    if (services_.appendJournal) {
      services_.appendJournal(victory ? VictoryLine(playerAnswer_)
                                      : DefeatLine(cubeCounter_, playerAnswer_));
    }
  }
  view_.setStatusText(Status(Win1251("Ваш ответ: ") + std::to_string(playerAnswer_) + "!"));
}

void GameSession::VictoryTick() {
  view_.DrawVictoryScreen(playerName_, playerAnswer_);
  view_.setStatusText(Status(Win1251("Сосчитали верно! УРА!")));
}

void GameSession::DefeatTick() {
  view_.DrawDefeatScreen(playerName_, cubeCounter_, playerAnswer_);
  view_.setStatusText(Status(Win1251("Вы проиграли!")));
}

void GameSession::NewGame() {
  state_ = GameState::kSeries;
  currentSeria_ = 0;
  view_.ShowInputPanel(false);
  GenerateField(field_, parameters_, services_.random);
}

void GameSession::OpenParameters() {
  state_ = GameState::kWelcome;
  view_.ShowParametersDialog();
  view_.ClearField();
  view_.ShowInputPanel(false);
}

void GameSession::OpenHelp() {
  state_ = GameState::kWelcome;
  view_.ShowHelpWindow();
  view_.ShowInputPanel(false);
}

void GameSession::OpenResults() {
  state_ = GameState::kWelcome;
  view_.ShowResultsWindow();
  view_.ShowInputPanel(false);
}

void GameSession::SubmitAnswer(const std::string& answerText) {
  // Parsed before anything changes: a rejected text must not start a replay that would judge
  // the totals of an earlier game.
  const std::int32_t answer = StrToIntDigits(answerText);
  state_ = GameState::kReplay;
  playerAnswer_ = answer;
  cubeCounter_ = 0;
  currentSeria_ = 0;
  view_.ShowInputPanel(false);
}

int GameSession::SeriesCount() const { return std::max<int>(parameters_.seria, 1); }

int GameSession::SeriesInterval() const { return std::max(parameters_.timeri, 1); }

std::string GameSession::Status(const std::string& message) const {
  return playerName_ + "!\r" + message;
}
