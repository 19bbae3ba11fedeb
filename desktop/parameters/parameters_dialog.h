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

  QLabel* seriesLabel = nullptr;
  QLabel* rowsLabel = nullptr;
  QLabel* delayLabel = nullptr;
  QLabel* difficultyLabel = nullptr;
  QLabel* harderLabel = nullptr;
  QLabel* easierLabel = nullptr;
  QLabel* limitsLabel = nullptr;
  QLineEdit* seriesEdit = nullptr;
  QLineEdit* rowsEdit = nullptr;
  QLineEdit* delayEdit = nullptr;
  QSlider* difficultySlider = nullptr;
  QPushButton* okButton = nullptr;
  QPushButton* cancelButton = nullptr;
  QPushButton* applyButton = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Reads, limits, stores and journals the entries; false (with the error box shown) when
  // they were not applied.
  bool Apply();

  GameFiles& files_;
  GameLink game_;
  // The values shown at this showing: a field the player left as shown keeps what the file
  // holds at the save.
  GameParameters shown_;
};
