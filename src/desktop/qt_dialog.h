// SPDX-License-Identifier: MIT
#pragma once
// A modal dialog made from its .ui template, shown for any IDialogLogic: the
// widgets named "idN" are control N. Buttons and Enter reach the logic as
// their id, Esc and the window's close as 2; only the logic closes it.

#include <QDialog>
#include <QPalette>
#include <functional>

#include "platform/desktop.h"

class QLabel;

namespace velnor {

class QtDialog final : public QDialog, public IDialogControls {
 public:
  // Answers the message boxes the dialog shows; the desktop's own.
  using MessageFn = std::function<Answer(QWidget* owner, const std::string& text, const std::string& caption,
                                         Icon icon, Buttons buttons)>;

  QtDialog(IDialogLogic& logic, QWidget* parent, const QPalette& palette, MessageFn message);

  // false when there is no template of the logic's name.
  bool ok() const { return ok_; }
  // Runs the dialog modally; the result given to EndDialog.
  int Run();

  // IDialogControls
  std::string GetText(int control_id) override;
  void SetText(int control_id, const std::string& text) override;
  bool IsChecked(int control_id) override;
  void SetChecked(int control_id, bool checked) override;
  void SetFocus(int control_id) override;
  Answer MessageBox(const std::string& text, const std::string& caption, Icon icon, Buttons buttons) override;
  void EndDialog(int result) override;

 protected:
  void reject() override;  // Esc
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* Control(int control_id) const;
  void Command(int command_id);
  // Sizes the template, made for the template font, to the font in use.
  void ScaleToFont();
  // A refusal line's text becomes its accessible name and is announced.
  void Announce(QLabel* line);
  // ScaleToFont, with a smaller font where that would not fit the screen.
  void FitToScreen();

  IDialogLogic& logic_;
  MessageFn message_;
  bool ok_ = false;
  bool ended_ = false;
  int result_ = 0;
  int focus_ = 0;
};

}  // namespace velnor
