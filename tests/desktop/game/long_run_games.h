// Whole games, one after another, played through the game window's own handlers as its menu,
// its button and its timer would call them: for the long-run test and the memory benchmark.
#pragma once

#include "core/base/random_generator.h"
#include "core/base/win1251.h"
#include "core/game/cube_field.h"
#include "core/game/game_session.h"
#include "core/game/journal_lines.h"
#include "core/storage/history_journal.h"
#include "desktop/game/game_window.h"
#include "tests/support/controls.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>

// A generator with a fixed seed, so that a long run plays the same fields every time.
class SeededGenerator final : public RandomGenerator {
 public:
  explicit SeededGenerator(unsigned seed) : engine_(seed) {}
  int draw(int n) override {
    return n < 1 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(engine_);
  }

 private:
  std::mt19937 engine_;
};

struct PlayedGame {
  bool victory = false;
  std::int32_t rightTotal = 0;
  std::int32_t answer = 0;
  std::string journalLine;  // the line the game must have added to the journal
  int seriesInterval = 0;   // the timer's interval while the series were shown
};

class LongRun {
 public:
  static constexpr int kTimeri = 10;  // the shortest delay the parameters dialog allows

  // The window over folder, shown and past its first tick (name asked, arrival journalled),
  // playing at the shortest delay.
  explicit LongRun(const std::string& folder)
      : files_(folder), window_(files_, random_, [] { return Win1251("Долгий"); }) {
    window_.show();
    Tick();
    if (window_.session().state() != GameState::kWelcome) throw std::runtime_error("no welcome");
    GameParameters parameters = window_.session().parameters();
    parameters.timeri = kTimeri;
    window_.setParameters(parameters);
  }

  GameWindow& window() { return window_; }
  // The window's timer, which the run reads the series' interval from.
  const QTimer& gameTimer() const { return *gameTimer_; }
  const GameFiles& files() const { return files_; }

  // One whole game: "Новая игра", the series tick by tick, the answer typed and checked, the
  // replay to its result. rightAnswer chooses between the true total and a wrong one.
  PlayedGame Play(bool rightAnswer) {
    PlayedGame game;
    window_.NewGame();
    Settle();
    Tick();
    game.seriesInterval = gameTimer_->interval();
    TickWhile(GameState::kSeries);
    if (window_.session().state() != GameState::kInput) throw std::runtime_error("no input panel");

    game.rightTotal = CountCubes();
    game.answer = rightAnswer ? game.rightTotal : game.rightTotal + 1 + played_ % 3;
    answerEdit_->setText(QString::number(game.answer));
    window_.CheckAnswer();
    Settle();
    TickWhile(GameState::kReplay);

    game.victory = window_.session().state() == GameState::kVictory;
    if (!game.victory && window_.session().state() != GameState::kDefeat) {
      throw std::runtime_error("the replay ended in no result");
    }
    game.journalLine =
        rightAnswer ? VictoryLine(game.answer) : DefeatLine(game.rightTotal, game.answer);
    Tick();  // the result screen, as the idle timer draws it
    ++played_;
    return game;
  }

 private:
  // Whatever the handlers posted (repaints, deferred deletions, the real timer's own ticks) is
  // handled as the event loop would between two ticks.
  static void Settle() { QCoreApplication::processEvents(); }

  void Tick() {
    window_.OnGameTimer();
    Settle();
  }

  void TickWhile(GameState state) {
    // Twenty series and their replay take far fewer ticks; more means the game is stuck.
    for (int ticks = 0; window_.session().state() == state; ++ticks) {
      if (ticks > 1000) throw std::runtime_error("the game does not move on");
      Tick();
    }
  }

  // The true total, from the field itself rather than from the game's own count.
  std::int32_t CountCubes() const {
    const CubeField& field = window_.session().field();
    const int series = window_.session().parameters().seria;
    std::int32_t total = 0;
    for (const auto& column : field) {
      for (const auto& cell : column) {
        for (int i = 0; i < series && i < static_cast<int>(cell.size()); ++i) total += cell[i];
      }
    }
    return total;
  }

  SeededGenerator random_{20240201};
  GameFiles files_;
  GameWindow window_;
  QTimer* gameTimer_ = FindControl<QTimer>(window_, "gameTimer");
  QLineEdit* answerEdit_ = FindControl<QLineEdit>(window_, "answerEdit");
  int played_ = 0;
};
