// SPDX-License-Identifier: MIT
#include "desktop/qt_dialog.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QGuiApplication>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/qt_text.h"
#include "ui_ABOUT.h"
#include "ui_OPTIONS_DIALOG.h"
#include "ui_RENAME.h"
#include "ui_SAVE_AS.h"

namespace velnor {
namespace {

// The templates' font gives 6 x 13 pixels for 4 x 8 dialog units; the .ui
// files are laid out at that size.
constexpr double kTemplateBaseX = 6.0;
constexpr double kTemplateBaseY = 13.0;
// What a window manager's title bar and borders take around a dialog.
constexpr QSize kFrameAllowance(16, 40);

template <class Form>
void SetUp(QDialog* dialog) {
  Form form;
  form.setupUi(dialog);
}

bool SetUpTemplate(const char* name, QDialog* dialog) {
  using SetUpFn = void (*)(QDialog*);
  static const std::map<std::string, SetUpFn> kTemplates = {
      {"OPTIONS_DIALOG", &SetUp<Ui::OPTIONS_DIALOG>},
      {"SAVE_AS", &SetUp<Ui::SAVE_AS>},
      {"RENAME", &SetUp<Ui::RENAME>},
      {"ABOUT", &SetUp<Ui::ABOUT>},
  };
  const auto it = kTemplates.find(name);
  if (it == kTemplates.end()) return false;
  it->second(dialog);
  return true;
}

QString ControlName(int control_id) { return QStringLiteral("id%1").arg(control_id); }

}  // namespace

QtDialog::QtDialog(IDialogLogic& logic, QWidget* parent, const QPalette& palette, MessageFn message)
    : QDialog(parent), logic_(logic), message_(std::move(message)) {
  setPalette(palette);
  ok_ = SetUpTemplate(logic.TemplateName(), this);
  if (!ok_) return;
  // A modal frame with a title bar, no system menu and only the buttons the
  // dialog honours: a close button that does what Esc does, unless the
  // template says it has no way out but its own button.
  const QVariant close_box = property("closeBox");
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (!close_box.isValid() || close_box.toBool()) flags |= Qt::WindowCloseButtonHint;
  setWindowFlags(flags);
  setObjectName(logic.TemplateName());
  FitToScreen();
  for (QPushButton* button : findChildren<QPushButton*>()) {
    bool is_id = false;
    const int id = button->objectName().mid(2).toInt(&is_id);
    if (!button->objectName().startsWith(QLatin1String("id")) || !is_id) continue;
    connect(button, &QPushButton::clicked, this, [this, id] { Command(id); });
  }
  // A line that says why the typed text was refused holds only until the
  // user types again.
  for (QLabel* label : findChildren<QLabel*>()) {
    if (!label->property("clearedByTyping").toBool()) continue;
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
      connect(edit, &QLineEdit::textEdited, label, [this, label] {
        label->clear();
        Announce(label);
      });
    }
  }
}

void QtDialog::FitToScreen() {
  // The template's own rectangles, for each try.
  const QList<QWidget*> children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  std::vector<QRect> template_rects;
  for (QWidget* child : children) template_rects.push_back(child->geometry());
  const QSize template_size = size();
  ScaleToFont();
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // Laid out at the font's scale; a dialog larger than the working area
  // (with room for a title bar and borders) has its positions, sizes and
  // font made smaller by one factor, and is laid out again at that font.
  const QRect room = screen->availableGeometry();
  for (int attempt = 0; attempt < 4; ++attempt) {
    const double fit = std::min(static_cast<double>(room.width() - kFrameAllowance.width()) / width(),
                                static_cast<double>(room.height() - kFrameAllowance.height()) / height());
    if (fit >= 1.0) return;
    QFont smaller = font();
    if (smaller.pointSizeF() > 0) smaller.setPointSizeF(smaller.pointSizeF() * fit * 0.98);
    else smaller.setPixelSize(std::max(1, static_cast<int>(smaller.pixelSize() * fit * 0.98)));
    setFont(smaller);
    for (std::size_t i = 0; i < template_rects.size(); ++i) children[static_cast<qsizetype>(i)]->setGeometry(template_rects[i]);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(template_size);
    ScaleToFont();
  }
}

void QtDialog::ScaleToFont() {
  // Dialog units follow the font in use, measured as the templates' own
  // system measures them: the average width of the letters and the height.
  const QFontMetrics metrics(font());
  const int extent = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  double sx = ((extent / 26 + 1) / 2) / kTemplateBaseX;
  double sy = metrics.height() / kTemplateBaseY;
  // Another font's letters differ in shape, not only in size: grow the
  // whole layout evenly until every text fits where the template puts it.
  const QList<QWidget*> children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
  for (QWidget* child : children) {
    const QRect r = child->geometry();
    if (r.width() <= 0 || r.height() <= 0) continue;
    int need_width = 0;
    if (auto* label = qobject_cast<QLabel*>(child)) need_width = label->sizeHint().width();
    else if (qobject_cast<QCheckBox*>(child) != nullptr) need_width = child->sizeHint().width();
    else if (auto* button = qobject_cast<QPushButton*>(child))
      need_width = button->fontMetrics().horizontalAdvance(button->text()) + metrics.averageCharWidth() * 2;
    else if (qobject_cast<QLineEdit*>(child) != nullptr)
      sy = std::max(sy, static_cast<double>(child->minimumSizeHint().height()) / r.height());
    sx = std::max(sx, static_cast<double>(need_width) / r.width());
  }
  const auto scale = [sx, sy](const QRect& r) {
    return QRect(qRound(r.x() * sx), qRound(r.y() * sy), qRound(r.width() * sx), qRound(r.height() * sy));
  };
  for (QWidget* child : children) child->setGeometry(scale(child->geometry()));
  const QRect size = scale(QRect(QPoint(0, 0), this->size()));
  setFixedSize(size.width(), size.height());
}

int QtDialog::Run() {
  if (!ok_) return -1;
  // Centred in the working area of the screen, as the templates ask.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  logic_.OnInitDialog(*this);
  if (!ended_) exec();
  return result_;
}

QWidget* QtDialog::Control(int control_id) const { return findChild<QWidget*>(ControlName(control_id)); }

void QtDialog::Command(int command_id) {
  if (!ended_) logic_.OnCommand(command_id, *this);
}

std::string QtDialog::GetText(int control_id) {
  QWidget* control = Control(control_id);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) return FromQt(edit->text());
  if (auto* button = qobject_cast<QAbstractButton*>(control)) return FromQt(button->text());
  if (auto* label = qobject_cast<QLabel*>(control)) return FromQt(label->text());
  return {};
}

void QtDialog::SetText(int control_id, const std::string& text) {
  QWidget* control = Control(control_id);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    edit->setText(ToQt(text));
    edit->setCursorPosition(0);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    button->setText(ToQt(text));
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(ToQt(text));
    if (label->property("clearedByTyping").toBool()) Announce(label);
  }
}

void QtDialog::Announce(QLabel* line) {
  // A screen reader reads why, not what the line is for; and hears it at
  // once, as it would a message box.
  if (!line->property("templateName").isValid()) line->setProperty("templateName", line->accessibleName());
  line->setAccessibleName(line->text().isEmpty() ? line->property("templateName").toString() : line->text());
  if (line->text().isEmpty()) return;
  QAccessibleEvent alert(line, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

bool QtDialog::IsChecked(int control_id) {
  auto* box = qobject_cast<QAbstractButton*>(Control(control_id));
  return box != nullptr && box->isChecked();
}

void QtDialog::SetChecked(int control_id, bool checked) {
  if (auto* box = qobject_cast<QAbstractButton*>(Control(control_id))) box->setChecked(checked);
}

void QtDialog::SetFocus(int control_id) {
  focus_ = control_id;
  if (isVisible()) {
    if (QWidget* control = Control(control_id)) control->setFocus(Qt::OtherFocusReason);
  }
}

void QtDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The control the logic named, else the first tab stop. An edit box that
  // opens with the focus has its text selected, so typing replaces a
  // proposed name instead of adding to it.
  QWidget* control = focus_ != 0 ? Control(focus_) : nullptr;
  if (control == nullptr) {
    for (QWidget* w = nextInFocusChain(); w != nullptr && w != this; w = w->nextInFocusChain()) {
      if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->isEnabled() && w->isVisibleTo(this)) {
        control = w;
        break;
      }
    }
  }
  if (control == nullptr) return;
  control->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
}

Answer QtDialog::MessageBox(const std::string& text, const std::string& caption, Icon icon, Buttons buttons) {
  return message_(this, text, caption, icon, buttons);
}

void QtDialog::EndDialog(int result) {
  ended_ = true;
  result_ = result;
  done(result);
}

void QtDialog::reject() { Command(2); }

void QtDialog::closeEvent(QCloseEvent* event) {
  if (ended_) {
    QDialog::closeEvent(event);
    return;
  }
  // The logic decides: a dialog without a way out stays open.
  event->ignore();
  Command(2);
}

}  // namespace velnor
