// SPDX-License-Identifier: MIT
#pragma once
// What keyboard and screen-reader users need beyond what is painted: the
// names and descriptions of the main window's controls, the buttons' access
// letters, the status lines as text, and a focus frame that can be seen.

#include <QColor>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <initializer_list>

class QListWidget;
class QPainter;
class QPushButton;

namespace velnor {

// The caption with its command's access letter marked by "&"; a caption
// without that letter is left as it is.
QString WithAccessLetter(int command_id, const QString& caption);

// The accessible name (the caption) and description of a main-window button.
void DescribeButton(QPushButton* button, int command_id, const QString& caption);
// A list box is named by the caption painted above it.
void DescribeListBox(QListWidget* box, int control_id, const QString& caption);
void DescribeProgressBar(QWidget* bar);
void DescribeMenuBar(QWidget* menu_bar);
// The note in the band under the status area; its text is its name.
void DescribeNote(QWidget* note);
// The deep-scan line in that band; its whole text is its name.
void DescribeDeepScanLine(QWidget* line);

// A widget over the painted status lines: it paints nothing, lets the mouse
// through, and gives assistive technology the lines as text.
class QtStatusArea final : public QWidget {
 public:
  explicit QtStatusArea(QWidget* parent);
  QString text() const { return lines_.join(QLatin1Char('\n')); }
  // Tells assistive technology when they changed.
  void setLines(const QStringList& lines);

 private:
  QStringList lines_;
};

// The WCAG contrast ratio of two colours, 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);
// The focus frame's width, and the contrast it keeps against its background.
constexpr int kFocusFrameWidth = 2;
constexpr double kFocusFrameContrast = 3.0;
// highlight, or the nearest shade of it (towards white or black) that has a
// contrast of kFocusFrameContrast with every background; where no shade
// suits them all, the one that suits the first.
QColor ContrastingHighlight(const QColor& highlight, std::initializer_list<QColor> backgrounds);
// The palette with such a highlight against its button face and window.
QPalette WithContrastingHighlight(QPalette palette);

// Draws the focus frame: kFocusFrameWidth pixels just inside rect.
void DrawFocusFrame(QPainter* painter, const QRect& rect, const QColor& color);

// The application's style, drawing every focus frame of buttons and check
// boxes kFocusFrameWidth wide in the palette's highlight colour.
void InstallFocusFrameStyle();

}  // namespace velnor
