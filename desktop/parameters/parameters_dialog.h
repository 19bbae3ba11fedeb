// The parameters dialog: shows the four game parameters and lets the player change them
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

class ParametersDialog final : public QDialog {
 public:
  // How the dialog reaches the parameters that the game plays: it reads them at every showing
  // and hands them over after every apply.
  struct GameLink {
    std::function<GameParameters()> current;
    std::function<void(const GameParameters&)> set;
  };

  // files is the settings file that every apply writes and the journal that records it; both
  // outlive the dialog.
  ParametersDialog(GameFiles& files, GameLink game, QWidget* parent = nullptr);

  // Fills the controls with the current values; runs at every showing.
  void ShowCurrentValues();
  void ApplyAndClose();  // "OK": apply, then close
  void Cancel();         // "Отмена": close, undoing nothing
  // "Применить". A text that cannot be read as a number is reported in the error box, with
  // nothing changed: not the parameters, not the file, not the journal.
  void ApplyAndStay();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Reads, limits, stores and journals the entries; false (with the error box shown) when
  // they were not applied.
  bool Apply();

  // The controls, each named for its member (without the underscore).
  QLabel* seriesLabel_ = nullptr;
  QLabel* rowsLabel_ = nullptr;
  QLabel* delayLabel_ = nullptr;
  QLabel* difficultyLabel_ = nullptr;
  QLabel* harderLabel_ = nullptr;
  QLabel* easierLabel_ = nullptr;
  QLabel* limitsLabel_ = nullptr;
  QLineEdit* seriesEdit_ = nullptr;
  QLineEdit* rowsEdit_ = nullptr;
  QLineEdit* delayEdit_ = nullptr;
  QSlider* difficultySlider_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QPushButton* applyButton_ = nullptr;

  GameFiles& files_;
  GameLink game_;
  // The values shown at this showing: a field the player left as shown keeps what the file
  // holds at the save.
  GameParameters shown_;
};
