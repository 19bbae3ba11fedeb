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

  QLabel* pictureLabel = nullptr;
  QPlainTextEdit* rulesText = nullptr;
  QPushButton* closeButton = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FillTitleAndRules(const QString& checkButtonCaption);
};
