/*
 * Drives a game session through scripted games and compares what reaches its window and journal
 * with exact lists. A fixture turns a planned field into generator draws and matching parameters,
 * then builds the session on a recording window and small service lambdas. Tests advance the
 * session by calling Tick themselves, so no real timer runs and each call is one step: welcome,
 * series, input, replay, result. The window's event list accumulates, so tests clear it just
 * before the step they examine. Ticking once before NewGame matters, because the welcome tick asks
 * for the player's name.
 */
#include "core/game/game_session.h"

#include "core/base/random_generator.h"
#include "core/base/text_helpers.h"
#include "core/base/win1251.h"
#include "tests/support/game_scripts.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Names and texts pass through the session in Windows-1251; converting them on recording lets the
// expectations be ordinary UTF-8 literals.
std::string Utf8(const std::string& win1251) { return FromWin1251(win1251).toStdString(); }

// Writes down every call the session makes on its window, texts in UTF-8.
class RecordingView : public GameView {
 public:
  bool showing = true;
  // The current timer state is kept beside the event log so that the name prompt can sample it at
  // the moment it is called.
  bool timerEnabled = true;
  std::vector<std::string> events;
  std::vector<std::string> cubes;  // "column,row:text" of every cube drawn

  bool isShowing() const override { return showing; }
  void setTimerEnabled(bool enabled) override {
    timerEnabled = enabled;
    events.push_back(enabled ? "timer on" : "timer off");
  }
  void setTimerInterval(int ms) override { events.push_back("interval " + std::to_string(ms)); }
  // Emptying cubes here makes that list the picture now on the field, while events keeps the whole
  // history until a test clears it.
  void ClearField() override {
    events.push_back("clear");
    cubes.clear();
  }
  // Cubes stay out of events, so an expected event list doesn't depend on which cubes a series
  // holds.
  void DrawCube(int column, int row, const std::string& text) override {
    cubes.push_back(std::to_string(column) + "," + std::to_string(row) + ":" + text);
  }
  void DrawWelcomeScreen() override { events.push_back("welcome"); }
  void DrawVictoryScreen(const std::string& name, std::int32_t answer) override {
    events.push_back("victory " + Utf8(name) + " " + std::to_string(answer));
  }
  void DrawDefeatScreen(const std::string& name, std::int32_t total, std::int32_t answer) override {
    events.push_back("defeat " + Utf8(name) + " " + std::to_string(total) + " " +
                     std::to_string(answer));
  }
  void setStatusText(const std::string& text) override { events.push_back("status " + Utf8(text)); }
  void setHintText(const std::string& text) override { events.push_back("hint " + Utf8(text)); }
  void ShowInputPanel(bool show) override { events.push_back(show ? "panel on" : "panel off"); }
  // The dialogs note whether the game was already abandoned when they opened: the timer keeps
  // ticking behind them and must find the welcome state.
  void ShowParametersDialog() override { events.push_back(Dialog("parameters dialog")); }
  void ShowHelpWindow() override { events.push_back(Dialog("help window")); }
  void ShowResultsWindow() override { events.push_back(Dialog("results window")); }

  // May stay null, as in the test that builds its session by hand; Dialog then adds no suffix.
  const GameSession* session = nullptr;

 private:
  // The suffix reflects the state at the moment of opening. A session that abandoned the game only
  // after the dialog would record the bare name and fail the comparison.
  std::string Dialog(const std::string& name) const {
    return name + (session && session->state() == GameState::kWelcome ? " over welcome" : "");
  }
};

class GameSessionTest : public ::testing::Test {
 protected:
  // A session whose field comes out as planned; the player is called Маша.
  void Start(const std::vector<PlannedSeries>& plan, int timeri = 700) {
    // The generator comes first because the session is given a reference to it. Script and
    // parameters must come from the same plan, or the draws would not fit the field being
    // generated.
    random_ = std::make_unique<ScriptedGenerator>(FieldScript(plan));
    session_ = std::make_unique<GameSession>(
        view_, GameServices{*random_,
                            [this] {
                              ++prompts_;
                              // Sampled inside the prompt, since by the end of the tick the timer
                              // is running again and the pause could no longer be seen.
                              timerDuringPrompt_ = view_.timerEnabled;
                              return name_;
                            },
                            [] { return std::string("01.02.2024 10:11:12"); },
                            [this](const std::string& line) { journal_.push_back(Utf8(line)); }});
    session_->setParameters(PlannedParameters(plan, timeri));
    // Start may run several times in one test, so the view is pointed at the new session each
    // time.
    view_.session = session_.get();
  }

  // From the welcome screen through all series to the answer panel.
  void PlayUntilInput() {
    // The first tick gets the welcome state and the name prompt out of the way. The loop then runs
    // however many series the plan has, and the final clear leaves tests with just the events that
    // follow the opened answer panel.
    session_->Tick();
    session_->NewGame();
    while (session_->state() == GameState::kSeries) session_->Tick();
    view_.events.clear();
  }

  // Members are destroyed in reverse order, so the session goes before the generator and the view
  // it was given.
  RecordingView view_;
  std::unique_ptr<ScriptedGenerator> random_;
  std::unique_ptr<GameSession> session_;
  std::string name_ = Win1251("Маша");
  int prompts_ = 0;
  // Starts as true, so a false value proves both that the prompt ran and that the timer was
  // stopped then.
  bool timerDuringPrompt_ = true;
  std::vector<std::string> journal_;
};

TEST_F(GameSessionTest, ShowsPlainCubesAndReplaysThemNumberedInReadingOrderAcrossSeries) {
  // Each planned series lists its rows, then its cubes as column and row. The cubes are given out
  // of order on purpose: the expected orders below must come from the session, not from the plan.
  Start({{{2, 1}, {{3, 1}, {13, 1}, {0, 2}}}, {{5, 0}, {{7, 5}, {5, 0}, {2, 0}}}});
  session_->Tick();
  session_->NewGame();
  // NewGame has already used up the draws of both series, so the whole field exists before the
  // first series is shown.
  EXPECT_EQ(random_->remaining(), 0u);

  // Shown column by column, without numbers.
  session_->Tick();
  EXPECT_EQ(view_.cubes, (std::vector<std::string>{"0,2:", "3,1:", "13,1:"}));
  session_->Tick();
  EXPECT_EQ(view_.cubes, (std::vector<std::string>{"2,0:", "5,0:", "7,5:"}));
  // With both series shown, one more tick clears the field and opens the input.
  session_->Tick();
  ASSERT_EQ(session_->state(), GameState::kInput);
  EXPECT_TRUE(view_.cubes.empty());

  session_->SubmitAnswer("6");
  session_->Tick();
  // The replay goes row by row: row 1 gives columns 3 and 13 the numbers 1 and 2, then row 2 gives
  // column 0 number 3. The next series continues at 4 instead of restarting.
  EXPECT_EQ(view_.cubes, (std::vector<std::string>{"3,1:1", "13,1:2", "0,2:3"}));
  session_->Tick();
  EXPECT_EQ(view_.cubes, (std::vector<std::string>{"2,0:4", "5,0:5", "7,5:6"}));
  EXPECT_EQ(session_->cubeCounter(), 6);
}

TEST_F(GameSessionTest, TheTickThatEndsTheReplayDecidesAndDrawsTheResultAtOnce) {
  Start({{{4}, {{1, 4}}}});
  PlayUntilInput();
  session_->SubmitAnswer("1");
  session_->Tick();
  view_.events.clear();

  session_->Tick();
  EXPECT_EQ(session_->state(), GameState::kVictory);
  // The 700 is the interval from the parameters, set as the tick begins; finding no series left,
  // the same tick switches to 100 and goes straight on to the verdict.
  EXPECT_EQ(view_.events, (std::vector<std::string>{"interval 700", "clear", "interval 100",
                                                    "status Маша!\rВаш ответ: 1!", "victory Маша 1",
                                                    "status Маша!\rСосчитали верно! УРА!"}));
  EXPECT_EQ(journal_.back(), "   Победа! Всего \"1\"");
}

// The defeat names the right total first and the answer second, on the screen and in the
// journal; with a total of 3 and an answer of 5 a swap cannot go unseen.
TEST_F(GameSessionTest, DefeatShowsAndJournalsTheRightTotalThenTheAnswer) {
  // Two cubes in the first series and one in the second make the total 3, so the count has to
  // carry across series.
  Start({{{4}, {{1, 4}, {6, 4}}}, {{2}, {{0, 2}}}});
  PlayUntilInput();
  session_->SubmitAnswer("5");
  session_->Tick();
  session_->Tick();
  view_.events.clear();

  session_->Tick();
  ASSERT_EQ(session_->state(), GameState::kDefeat);
  EXPECT_EQ(view_.events,
            (std::vector<std::string>{"interval 700", "clear", "interval 100",
                                      "status Маша!\rВаш ответ: 5!", "defeat Маша 3 5",
                                      "status Маша!\rВы проиграли!"}));
  EXPECT_EQ(journal_.back(), "   Поражение! Правильный ответ 3, а не 5!");

  // Every later tick shows the same, in the same order.
  view_.events.clear();
  // The interval, the clearing and the status with the answer belong to the deciding tick alone
  // and are not repeated.
  session_->Tick();
  EXPECT_EQ(view_.events,
            (std::vector<std::string>{"defeat Маша 3 5", "status Маша!\rВы проиграли!"}));
}

// Whatever the name prompt or the journal throws in the welcome tick, the timer that the tick
// stopped runs again, and the next tick goes on with the game.
TEST_F(GameSessionTest, AFailingServiceInTheWelcomeTickLeavesTheTimerRunning) {
  for (const bool promptFails : {true, false}) {
    // No field is generated in this test, so an empty script is enough.
    random_ = std::make_unique<ScriptedGenerator>(std::vector<int>{});
    bool fail = true;
    session_ = std::make_unique<GameSession>(
        view_, GameServices{*random_,
                            [&] {
                              // The services refer to this iteration's variables, so the session
                              // may be ticked only inside the loop body. Clearing fail later lets
                              // the same session succeed.
                              if (promptFails && fail) throw std::runtime_error("prompt");
                              return name_;
                            },
                            [] { return std::string("01.02.2024 10:11:12"); },
                            [&](const std::string& line) {
                              if (!promptFails && fail) throw std::bad_alloc();
                              journal_.push_back(Utf8(line));
                            }});
    view_.events.clear();
    EXPECT_ANY_THROW(session_->Tick()) << (promptFails ? "prompt" : "journal");
    EXPECT_TRUE(view_.timerEnabled) << (promptFails ? "prompt" : "journal");
    fail = false;
    session_->Tick();
    EXPECT_TRUE(view_.timerEnabled);
    // The hint is the last thing a welcome tick sets, so finding it shows that the tick ran to its
    // end.
    EXPECT_EQ(view_.events.back(), "hint F2 - новая игра\rF5 - параметры игры");
    EXPECT_EQ(session_->playerName(), name_);
  }
}

TEST_F(GameSessionTest, TheSeriesAndTheInputPanelFollowTheTicks) {
  Start({{{4}, {{1, 4}}}, {{7}, {}}});
  session_->Tick();
  session_->NewGame();
  EXPECT_EQ(view_.events.back(), "panel off");
  view_.events.clear();

  session_->Tick();
  session_->Tick();  // a series without cubes still takes its tick
  EXPECT_EQ(session_->state(), GameState::kSeries);
  session_->Tick();
  EXPECT_EQ(session_->state(), GameState::kInput);
  const std::string counting = "status Маша!\rСосчитайте сколько кубиков!";
  // Three ticks are recorded: two series with three events each, then the change to input, which
  // adds "panel on" before its status.
  EXPECT_EQ(view_.events,
            (std::vector<std::string>{"interval 700", "clear", counting, "interval 700", "clear",
                                      counting, "interval 700", "clear", "panel on", counting}));

  view_.events.clear();
  session_->Tick();  // waiting for the answer changes nothing
  EXPECT_TRUE(view_.events.empty());
}

struct NameCase {
  const char* entered;
  const char* kept;
};

// The base fixture is already a gtest Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class GameSessionNameTest : public GameSessionTest,
                            public ::testing::WithParamInterface<NameCase> {};

TEST_P(GameSessionNameTest, TheNameIsAskedOnceWithTheTimerStopped) {
  name_ = Win1251(GetParam().entered);
  Start({{{0}, {}}});
  session_->Tick();
  // The second tick repeats the five welcome events, timer stop included, but neither asks for the
  // name nor writes to the journal again.
  session_->Tick();
  EXPECT_EQ(prompts_, 1);
  EXPECT_FALSE(timerDuringPrompt_);
  EXPECT_TRUE(view_.timerEnabled);
  EXPECT_EQ(Utf8(session_->playerName()), GetParam().kept);
  EXPECT_EQ(journal_,
            (std::vector<std::string>{std::string(GetParam().kept) + " :> 01.02.2024 10:11:12"}));
  const std::string welcome[] = {"timer off", "timer on", "welcome",
                                 "status " + std::string(GetParam().kept) + "!\rВыберите действие!",
                                 "hint F2 - новая игра\rF5 - параметры игры"};
  EXPECT_EQ(view_.events,
            (std::vector<std::string>{welcome[0], welcome[1], welcome[2], welcome[3], welcome[4],
                                      welcome[0], welcome[1], welcome[2], welcome[3], welcome[4]}));
}

INSTANTIATE_TEST_SUITE_P(Names, GameSessionNameTest,
                         ::testing::Values(NameCase{"Маша", "Маша"}, NameCase{"", "Игрок"}));

TEST_F(GameSessionTest, TicksWhileTheWindowIsHiddenDoNothing) {
  Start({{{0}, {}}});
  view_.showing = false;
  session_->Tick();
  EXPECT_EQ(prompts_, 0);
  EXPECT_TRUE(view_.events.empty());
  EXPECT_TRUE(journal_.empty());
}

TEST_F(GameSessionTest, RejectedAnswerKeepsTheGameWaitingAndDecidesNothing) {
  Start({{{4}, {{1, 4}, {9, 4}}}});
  PlayUntilInput();
  // Drops the line written in the welcome tick, so that an empty journal below means the rejected
  // answer wrote nothing.
  journal_.clear();

  EXPECT_THROW(session_->SubmitAnswer("-x"), ConvertError);
  EXPECT_EQ(session_->state(), GameState::kInput);
  EXPECT_TRUE(view_.events.empty()) << "the input panel must stay open";
  session_->Tick();
  session_->Tick();
  EXPECT_EQ(session_->state(), GameState::kInput);
  EXPECT_TRUE(journal_.empty());

  // The next answer is judged from its own replay.
  session_->SubmitAnswer("2");
  while (session_->state() == GameState::kReplay) session_->Tick();
  EXPECT_EQ(session_->state(), GameState::kVictory);
  // Comparing the whole journal, not just its last line, also shows that the rejected answer added
  // no verdict of its own.
  EXPECT_EQ(journal_, (std::vector<std::string>{"   Победа! Всего \"2\""}));
}

TEST_F(GameSessionTest, ParametersClearTheFieldAfterTheDialog) {
  Start({{{4}, {{1, 4}}}});
  PlayUntilInput();
  session_->OpenParameters();
  EXPECT_EQ(session_->state(), GameState::kWelcome);
  // The order is the point: the game is already abandoned when the dialog opens, and the field is
  // cleared once it returns.
  EXPECT_EQ(view_.events,
            (std::vector<std::string>{"parameters dialog over welcome", "clear", "panel off"}));
}

// The help and the results abandon the game the same way, and leave the field as it is.
TEST_F(GameSessionTest, HelpAndResultsLeaveTheFieldAsItIs) {
  const struct {
    void (GameSession::*open)();
    const char* window;
  } cases[] = {{&GameSession::OpenHelp, "help window"},
               {&GameSession::OpenResults, "results window"}};
  for (const auto& c : cases) {
    Start({{{4}, {{1, 4}}}});
    session_->Tick();
    session_->NewGame();
    // This puts the first series on the field, so the game is interrupted midway with a cube
    // showing; a "clear" event would break the comparison below.
    session_->Tick();
    view_.events.clear();
    (session_.get()->*c.open)();
    EXPECT_EQ(session_->state(), GameState::kWelcome) << c.window;
    EXPECT_EQ(view_.events,
              (std::vector<std::string>{std::string(c.window) + " over welcome", "panel off"}));
  }
}

}  // namespace
