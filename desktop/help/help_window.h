// The help window "Form4": the rules of the game beside a small picture, built once at start-up
// and only hidden between openings.
#pragma once

#include <QDialog>
#include <QString>

class QKeyEvent;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class TForm4 final : public QDialog {
 public:
  // checkButtonCaption: the caption of the game window's answer-check button, named in the
  // rules; read once, here.
  explicit TForm4(const QString& checkButtonCaption, QWidget* parent = nullptr);

  void Button1Click();

  QLabel* Image1 = nullptr;
  QPlainTextEdit* Memo1 = nullptr;
  QPushButton* Button1 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FormCreate(const QString& checkButtonCaption);
};
