// The parameters dialog "Form3": shows the four game parameters and lets the player change them
// within the dialog's limits, writing the settings file and the journal on every apply.
#pragma once

#include "core/game/game_parameters.h"
#include "core/storage/game_files.h"

#include <QDialog>

#include <functional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

class TForm3 final : public QDialog {
 public:
  // How the dialog reaches the parameters that the game plays: it reads them at every showing
  // and hands them over after every apply.
  struct GameLink {
    std::function<GameParameters()> current;
    std::function<void(const GameParameters&)> set;
  };

  // files is the settings file that every apply writes and the journal that records it; both
  // outlive the dialog.
  TForm3(GameFiles& files, GameLink game, QWidget* parent = nullptr);

  // Fills the controls with the current values; runs at every showing.
  void FormShow();
  void Button1Click();  // "OK": apply, then close
  void Button2Click();  // "Отмена": close, undoing nothing
  // "Применить". A text that cannot be read as a number is reported in the error box, with
  // nothing changed: not the parameters, not the file, not the journal.
  void Button3Click();

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label8 = nullptr;
  QLineEdit* Edit1 = nullptr;
  QLineEdit* Edit2 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QSlider* TrackBar1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button3 = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Reads, limits, stores and journals the entries; false (with the error box shown) when
  // they were not applied.
  bool Apply();

  GameFiles& files_;
  GameLink game_;
};
