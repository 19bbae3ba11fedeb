// The help window: the rules of the game beside a small picture, built once at start-up
// and only hidden between openings.
#pragma once

#include <QDialog>
#include <QString>

class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class HelpWindow final : public QDialog {
 public:
  // checkButtonCaption: the caption of the game window's answer-check button, named in the
  // rules; read once, here.
  explicit HelpWindow(const QString& checkButtonCaption, QWidget* parent = nullptr);

  void Dismiss();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FillTitleAndRules(const QString& checkButtonCaption);

  // The controls, each named for its member (without the underscore).
  QLabel* pictureLabel_ = nullptr;
  QPlainTextEdit* rulesText_ = nullptr;
  QPushButton* closeButton_ = nullptr;
};
