// Every window of the program as a screen reader meets it, through Qt's accessibility
// interfaces: each control that takes the focus has a name, in Russian, and the pictures say
// what they are.
#include "core/base/random_generator.h"
#include "core/base/win1251.h"
#include "core/game/journal_lines.h"
#include "core/storage/game_files.h"
#include "desktop/app/application.h"
#include "desktop/app/splash_window.h"
#include "desktop/game/field_canvas.h"
#include "desktop/game/game_window.h"
#include "desktop/help/author_window.h"
#include "desktop/help/help_window.h"
#include "desktop/parameters/parameters_dialog.h"
#include "desktop/results/results_window.h"
#include "desktop/widgets/input_dialog.h"
#include "desktop/widgets/message_box.h"

#include "tests/support/controls.h"
#include "tests/support/fake_key_state.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QChartView>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

QString Q(const char8_t* utf8) { return QString::fromUtf8(utf8); }

// Russian: Cyrillic letters and no Latin ones; or the "OK" that the game's own buttons say.
bool IsRussian(const QString& name) {
  if (name == QStringLiteral("OK")) return true;
  bool cyrillic = false;
  for (const QChar c : name) {
    if (c.isLetter() && c.script() == QChar::Script_Latin) return false;
    cyrillic = cyrillic || c.script() == QChar::Script_Cyrillic;
  }
  return cyrillic;
}

struct Control {
  std::string what;  // class, object name and parent's class
  QString name;
};

// The widgets under iface that take the focus, hidden ones too (they are shown in their turn),
// with the names a screen reader reads. Items of views (a table's cells) are the view's own.
void CollectFocusable(QAccessibleInterface& iface, std::vector<Control>& found) {
  for (int i = 0; i < iface.childCount(); ++i) {
    QAccessibleInterface* child = iface.child(i);
    if (child == nullptr || child->object() == nullptr || !child->object()->isWidgetType())
      continue;
    if (child->state().focusable) {
      const QObject& widget = *child->object();
      const QObject* parent = widget.parent();
      found.push_back({std::string(widget.metaObject()->className()) + " " +
                           widget.objectName().toStdString() + " in " +
                           (parent != nullptr ? parent->metaObject()->className() : "nothing"),
                       child->text(QAccessible::Name)});
    }
    CollectFocusable(*child, found);
  }
}

std::vector<Control> Focusable(QWidget& window) {
  std::vector<Control> found;
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&window);
  EXPECT_NE(iface, nullptr);
  if (iface != nullptr) CollectFocusable(*iface, found);
  return found;
}

// Looks at the modal window that comes up while call runs, then closes it.
std::vector<Control> FocusableInModal(const std::function<void()>& call) {
  std::vector<Control> found;
  bool seen = false;
  QTimer look;
  look.setInterval(10);
  QObject::connect(&look, &QTimer::timeout, [&] {
    auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (modal == nullptr || !modal->isVisible() || seen) return;
    seen = true;
    found = Focusable(*modal);
    modal->reject();
  });
  look.start();
  call();
  look.stop();
  EXPECT_TRUE(seen);
  return found;
}

class AccessibleNames : public ::testing::Test {
 protected:
  // As the program runs: Qt's own texts (the message boxes' buttons) in Russian too.
  static void SetUpTestSuite() {
    translator_ = InstallQtTranslation(*QCoreApplication::instance());
    ASSERT_NE(translator_, nullptr);
  }
  static void TearDownTestSuite() {
    QCoreApplication::removeTranslator(translator_);
    delete translator_;
  }

  // Every control has a Russian name; what is wrong is listed by window and control.
  static void ExpectRussianNames(const char* window, const std::vector<Control>& controls,
                                 std::size_t atLeast) {
    EXPECT_GE(controls.size(), atLeast) << window;
    for (const Control& control : controls) {
      EXPECT_TRUE(IsRussian(control.name))
          << window << ": " << control.what << " is named \"" << control.name.toStdString() << "\"";
    }
  }

  static inline QTranslator* translator_ = nullptr;
  QTemporaryDir folder_;
  GameFiles files_{folder_.path().toStdString()};
  ScriptedGenerator random_{std::vector<int>(300, 0)};
};

TEST_F(AccessibleNames, EveryFocusableControlOfEveryWindowHasARussianName) {
  SplashWindow splash;
  ExpectRussianNames("splash", Focusable(splash), 0);

  GameWindow game(files_, random_, [] { return Win1251("Петя"); });
  ExpectRussianNames("game", Focusable(game), 2);  // the answer's field and its button

  ParametersDialog parameters(files_,
                              {[] { return GameParameters{}; }, [](const GameParameters&) {}});
  ExpectRussianNames("parameters", Focusable(parameters),
                     7);  // three edits, the track bar, three buttons

  HelpWindow help(Q(u8"Проверить ответ"));
  ExpectRussianNames("help", Focusable(help), 2);

  FakeKeyState keys;
  AuthorWindow author(keys);
  ExpectRussianNames("author", Focusable(author), 1);

  QFile journal(QString::fromStdString(files_.historyPath()));
  ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
  journal.write(
      (ArrivalLine("Sam", "01.02.2024 10:00:00") + "\r\n" + VictoryLine(3) + "\r\n").c_str());
  journal.close();
  ResultsWindow results(files_.historyPath(), "Sam");
  ExpectRussianNames("results", Focusable(results), 3);  // the table and two buttons

  ExpectRussianNames("name prompt", FocusableInModal([] { AskPlayerName(); }), 3);
  ExpectRussianNames("message box",
                     FocusableInModal([] { ShowMessageBox("", Win1251("Проверка")); }), 1);
}

// Read by name: the fields by the labels that ask for them, the answer's by its question.
TEST_F(AccessibleNames, FieldsAreNamedByTheirLabels) {
  GameWindow game(files_, random_, [] { return Win1251("Петя"); });
  QAccessibleInterface* answer =
      QAccessible::queryAccessibleInterface(FindControl<QLineEdit>(game, "answerEdit"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer->text(QAccessible::Name).simplified(),
            Q(u8"Сколько кубиков было на игровом поле?"));

  ParametersDialog parameters(files_,
                              {[] { return GameParameters{}; }, [](const GameParameters&) {}});
  const struct {
    QWidget* field;
    const char8_t* name;
  } fields[] = {
      {FindControl<QLineEdit>(parameters, "seriesEdit"),
       u8"Количество серий (показов с кубиками):"},
      {FindControl<QLineEdit>(parameters, "rowsEdit"), u8"Количество строк в каждой серии:"},
      {FindControl<QLineEdit>(parameters, "delayEdit"),
       u8"Задержка между сериями (в миллисекундах):"},
      {FindControl<QSlider>(parameters, "difficultySlider"),
       u8"Сложность игры (зависит от количества кубиков в строке):"},
  };
  for (const auto& f : fields) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(f.field);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), Q(f.name));
  }

  std::vector<Control> prompt = FocusableInModal([] { AskPlayerName(); });
  ASSERT_FALSE(prompt.empty());
  EXPECT_EQ(prompt.front().name, Q(u8"В поле ввода введите Ваше имя:"));
}

// The pictures that carry the game and the results say what they are and what they show.
TEST_F(AccessibleNames, PicturesSayWhatTheyShow) {
  GameWindow game(files_, random_, [] { return Win1251("Петя"); });
  ResultsWindow results(files_.historyPath(), "");
  for (QWidget* picture :
       std::initializer_list<QWidget*>{FindControl<FieldCanvas>(game, "fieldCanvas"),
                                       FindControl<QChartView>(results, "gamesChart"),
                                       FindControl<QChartView>(results, "visitsChart")}) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(picture);
    ASSERT_NE(iface, nullptr);
    EXPECT_TRUE(IsRussian(iface->text(QAccessible::Name))) << picture->metaObject()->className();
    EXPECT_TRUE(IsRussian(iface->text(QAccessible::Description)))
        << picture->metaObject()->className();
  }
}

}  // namespace
