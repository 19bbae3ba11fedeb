#include "desktop/app/application.h"

#include "core/base/application_title.h"
#include "core/base/text_helpers.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QEventLoop>
#include <QHelpEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolTip>
#include <QTranslator>
#include <QWidget>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace {

SchetovikApplication& App() { return *static_cast<SchetovikApplication*>(qApp); }

TEST(ErrorBoxText, AddsAFullStop) {
  struct Row {
    const char* message;
    const char* shown;
  };
  for (const Row row :
       {Row{"'-' is not a valid integer value", "'-' is not a valid integer value."},
        Row{"Disk full", "Disk full."}, Row{"Done.", "Done."}, Row{"Why?", "Why?"},
        Row{"Stop!", "Stop!"}, Row{"", ""}}) {
    EXPECT_EQ(ErrorBoxText(row.message), row.shown) << row.message;
  }
}

// What the error box looked like; the box is dismissed with OK once read.
struct SeenBox {
  int count = 0;
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  int buttons = 0;
  bool hasOk = false;
};

// Watches for the error box while it is up (in its own modal loop), reads and closes it.
class BoxCloser {
 public:
  explicit BoxCloser(SeenBox& seen) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [&seen] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr || !box->isVisible()) return;
      ++seen.count;
      seen.title = box->windowTitle();
      seen.text = box->text();
      seen.icon = box->icon();
      seen.buttons = static_cast<int>(box->buttons().size());
      QAbstractButton* ok = box->button(QMessageBox::Ok);
      seen.hasOk = ok != nullptr;
      if (ok != nullptr) ok->click();
    });
    timer_.start();
  }

 private:
  QTimer timer_;
};

// A widget whose mouse handler raises the program's one error, as reading a typed number does.
class ThrowingWidget : public QWidget {
 public:
  int entered = 0, finished = 0;

 protected:
  // An event of the program's own kind, so that nothing but the application's notify stands
  // between the handler and the catch: Qt is built without unwinding tables, and an error that
  // crossed its input handling (a click through the window system) would leak its event data.
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QWidget::event(event);
    ++entered;
    StrToIntDigits("-x");
    ++finished;
    return true;
  }
};

enum class Source { TimerSlot, EventHandler };

struct EscapeCase {
  const char* name;
  Source source;
  std::function<void()> raise;
  const char* shown;
};

class EscapingError : public ::testing::TestWithParam<EscapeCase> {};

// The error is shown in a Critical box with the title as caption and one OK button, the rest of
// the handler is skipped, and the event loop goes on: later events are delivered, the same
// handler runs again.
TEST_P(EscapingError, IsShownAndTheLoopGoesOn) {
  const EscapeCase& c = GetParam();
  SeenBox seen;
  BoxCloser closer(seen);
  int entered = 0, finished = 0;
  bool laterEventRan = false;

  if (c.source == Source::TimerSlot) {
    QEventLoop loop;
    QTimer source;
    source.setSingleShot(true);
    QObject::connect(&source, &QTimer::timeout, [&] {
      ++entered;
      c.raise();
      ++finished;
    });
    for (int round = 0; round < 2; ++round) {
      source.start(0);
      QTimer::singleShot(0, &loop, [&] {
        laterEventRan = true;
        loop.quit();
      });
      QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // a guard, not a measurement
      loop.exec();
    }
  } else {
    ThrowingWidget widget;
    widget.resize(50, 50);
    widget.show();
    for (int round = 0; round < 2; ++round) {
      QEvent own(QEvent::User);
      QApplication::sendEvent(&widget, &own);
    }
    entered = widget.entered;
    finished = widget.finished;
    laterEventRan = true;
  }

  EXPECT_EQ(entered, 2);
  EXPECT_EQ(finished, 0) << "the rest of the handler must be skipped";
  EXPECT_TRUE(laterEventRan);
  EXPECT_EQ(seen.count, 2);
  EXPECT_EQ(seen.title, ApplicationTitleText());
  EXPECT_EQ(seen.text, QString::fromUtf8(c.shown));
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.buttons, 1);
  EXPECT_TRUE(seen.hasOk);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapingError,
    ::testing::Values(EscapeCase{"ConvertErrorFromATimerSlot", Source::TimerSlot,
                                 [] { StrToIntDigits("-x"); }, "'-' is not a valid integer value."},
                      EscapeCase{"OutOfRangeFromATimerSlot", Source::TimerSlot,
                                 [] { StrToIntDigits("9223372036854775808"); },
                                 "'9223372036854775808' is not a valid integer value."},
                      EscapeCase{"OtherStdExceptionFromATimerSlot", Source::TimerSlot,
                                 [] { throw std::runtime_error("disk full"); }, "disk full."},
                      EscapeCase{"ConvertErrorFromAnEventHandler", Source::EventHandler, nullptr,
                                 "'-' is not a valid integer value."}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return info.param.name; });

// The tooltip label Qt shows, while it is up.
QWidget* ShownTip() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String("qtooltip_label") && widget->isVisible()) {
      return widget;
    }
  }
  return nullptr;
}

// The time the shown tip stays up: the longest timer the tip label runs.
int TipLifetime(QWidget* tip) {
  int longest = 0;
  for (const auto& timer : QAbstractEventDispatcher::instance()->registeredTimers(tip)) {
    longest = std::max(longest, timer.interval);
  }
  return longest;
}

class Hints : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.resize(200, 100);
    child_ = new QWidget(&window_);
    child_->setGeometry(10, 10, 50, 50);
    window_.show();
  }
  void TearDown() override {
    App().setHintHidePause(SchetovikApplication::kHintHidePauseMs);
    QToolTip::hideText();
  }
  // Asks the child for its hint as the mouse resting on it would.
  void Hover() {
    QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), child_->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(child_, &event);
  }

  QWidget window_;
  QWidget* child_ = nullptr;
};

TEST_F(Hints, StayUpForTheHintHidePause) {
  EXPECT_EQ(App().hintHidePause(), 1000000);  // set by the start-up effects
  child_->setToolTip(QStringLiteral("own hint"));
  Hover();
  QWidget* tip = ShownTip();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(QToolTip::text(), QStringLiteral("own hint"));
  EXPECT_EQ(TipLifetime(tip), 1000000);
}

TEST_F(Hints, ComeFromTheNearestAncestorWithAHint) {
  window_.setToolTip(QStringLiteral("window hint"));
  Hover();
  QWidget* tip = ShownTip();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(QToolTip::text(), QStringLiteral("window hint"));
  EXPECT_EQ(TipLifetime(tip), 1000000);
}

// Without the pause Qt's own duration applies, so the check above does see the difference.
TEST_F(Hints, WithoutThePauseQtKeepsItsOwnDuration) {
  App().setHintHidePause(0);
  child_->setToolTip(QStringLiteral("short-lived"));
  Hover();
  QWidget* tip = ShownTip();
  ASSERT_NE(tip, nullptr);
  EXPECT_LT(TipLifetime(tip), 1000000);
}

// Qt's own texts, translated from the program's resources by the start-up: none of them is left
// in English. Without the translation the same texts are English, so the check does see the
// difference.
TEST(QtTranslation, PutsQtsOwnTextsIntoRussian) {
  // The texts of Qt's standard menus and dialogs, as a player meets them; a menu entry's key
  // after its tab is a key's name, not a text.
  const auto texts = [] {
    QStringList found;
    QLineEdit edit;
    const std::unique_ptr<QMenu> editMenu(edit.createStandardContextMenu());
    for (const QAction* action : editMenu->actions()) {
      if (!action->isSeparator()) found << action->text().section(u'\t', 0, 0);
    }
    QPlainTextEdit text;
    text.setReadOnly(true);
    text.setPlainText(QStringLiteral("x"));
    const std::unique_ptr<QMenu> textMenu(text.createStandardContextMenu());
    for (const QAction* action : textMenu->actions()) {
      if (!action->isSeparator()) found << action->text().section(u'\t', 0, 0);
    }
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
      if (const auto* label = dialog.findChild<QLabel*>(QLatin1String(name))) found << label->text();
    }
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    for (QAbstractButton* button : box.buttons()) found << button->text();
    // The scroll bar's menu is built when it is asked for; its first entry is "Scroll here".
    found << QCoreApplication::translate("QScrollBar", "Scroll here");
    return found;
  };
  const auto latin = [](const QStringList& list) {
    QStringList english;
    for (const QString& text : list) {
      for (const QChar c : text) {
        if (c.isLetter() && c.script() == QChar::Script_Latin) {
          english << text;
          break;
        }
      }
    }
    return english;
  };
  // The start-up made them Russian, as the program's own start-up does.
  const QStringList started = texts();
  ASSERT_GE(started.size(), 14);
  EXPECT_EQ(latin(started), QStringList()) << started.join(QStringLiteral(" | ")).toStdString();

  // Without the program's translation the same texts are English: the check sees the difference.
  const QList<QTranslator*> installed = App().findChildren<QTranslator*>();
  ASSERT_FALSE(installed.isEmpty());
  for (QTranslator* translator : installed) QCoreApplication::removeTranslator(translator);
  const QStringList bare = texts();
  for (QTranslator* translator : installed) QCoreApplication::installTranslator(translator);
  EXPECT_EQ(latin(bare), bare) << "every text English without the translation";
  EXPECT_EQ(bare.size(), started.size());
}

}  // namespace
