// SPDX-License-Identifier: MIT
#include "desktop/qt_access.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

#include "app/window_ids.h"

namespace velnor {
namespace {

// What a button does, for a user who cannot see the window, and the letter
// that presses it with Alt. O and H open the menus, so no button has them.
struct ControlWords {
  int id;
  // Upper case, since WithAccessLetter compares it with the caption's letters turned to upper
  // case; 0 for a control that gets no letter.
  char letter;
  const char* description;
};

// A letter may stand here once only: Alt with a letter that two buttons share would press neither
// directly. The texts are read as Latin-1, as are the ones below, so characters outside ASCII
// would come out garbled.
constexpr ControlWords kControlWords[] = {
    {ID_LISTS_BOX, 0, "The lists in the output folder: select the source of a mailing list, or lists to merge, rename "
                      "or delete"},
    {ID_EXCLUDE_BOX, 0, "Select the lists whose addresses a mailing list leaves out"},
    {ID_SET_FOLDER, 'S', "Choose the folder whose files are scanned for e-mail addresses"},
    {ID_CREATE_LIST, 'N', "Scan the folder to scan and save the addresses found as a new list"},
    {ID_CANCEL, 'C', "Stop the scan that is running"},
    {ID_MAILING_LIST, 'L', "Build mailing-list files from the selected source list, leaving out the exclude lists"},
    {ID_RENAME, 'R', "Give the selected list another name"},
    {ID_MERGE, 'M', "Merge the selected lists into a new list"},
    {ID_DELETE, 'D', "Delete the selected lists"},
};

constexpr const char* kStatusName = "Status";
constexpr const char* kStatusDescription = "What the program is doing: the folder to scan, the counts and the next step";
constexpr const char* kMenuName = "Menu";
constexpr const char* kMenuDescription = "Options and Help";
constexpr const char* kNoteDescription = "Why a request was not carried out";
constexpr const char* kDeepLineDescription = "What the deep scan looks into, and where the last scan's report went";
constexpr const char* kProgressName = "Scan progress";
constexpr const char* kProgressDescription = "How many of the files found the scan has processed";

// The pointer leads into the constant table and stays valid for the whole run. It is null for an
// id without a row, which every caller has to check.
const ControlWords* WordsOf(int id) {
  for (const ControlWords& words : kControlWords)
    if (words.id == id) return &words;
  return nullptr;
}

// The status area as assistive technology sees it: static text whose text
// is the status lines, one per line.
class StatusAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit StatusAccessible(QtStatusArea* area) : QAccessibleWidget(area, QAccessible::StaticText), area_(area) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return QString::fromLatin1(kStatusName);
    if (t == QAccessible::Description) return QString::fromLatin1(kStatusDescription);
    // The value is read from the area at each request, so it follows the lines as they change,
    // while name and description are fixed.
    if (t == QAccessible::Value) return area_->text();
    return QAccessibleWidget::text(t);
  }
  // The base class does not know of the text interface, so without this answer nobody would find
  // it. The cast matters because the result is a plain void pointer: with two base classes, it
  // must point at the part that is the text interface.
  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  // Read-only text without a cursor or selection.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  // end is exclusive, so the range 2 to 5 of "Ready" asks for three characters and gives "ady".
  QString text(int start, int end) const override { return area_->text().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(area_->text().size()); }
  QRect characterRect(int) const override { return {}; }
  // No character positions are offered: characterRect is empty and -1 says that no character lies
  // at the point.
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return {};
  }

 private:
  QtStatusArea* area_;
};

// Qt asks this for objects of other classes too. Null means that the object is not handled here,
// and Qt goes on to its other factories.
QAccessibleInterface* StatusAccessibleFactory(const QString&, QObject* object) {
  auto* area = dynamic_cast<QtStatusArea*>(object);
  return area != nullptr ? new StatusAccessible(area) : nullptr;
}

// The relative luminance of an sRGB colour, from 0 for black to 1 for white. Each channel is made
// linear first, because the weights hold for light and not for the stored values.
double Luminance(const QColor& c) {
  const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// t runs from 0, which gives from, to 1, which gives to: a red of 0.2 going to 1.0 is 0.6 at one
// half. Alpha is not carried over, so the result is opaque.
QColor Mix(const QColor& from, const QColor& to, double t) {
  return QColor::fromRgbF(static_cast<float>(from.redF() + (to.redF() - from.redF()) * t),
                          static_cast<float>(from.greenF() + (to.greenF() - from.greenF()) * t),
                          static_cast<float>(from.blueF() + (to.blueF() - from.blueF()) * t));
}

// Wraps another style and changes only the focus marks: a check box gets this frame in place of
// the style's own, a push button gets it on top of what the style drew.
class FocusFrameStyle final : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    // The frame around a check box's text; item views keep their own, which
    // would vanish on a selected row's highlight, and a push button gets its
    // frame once it is drawn.
    if (element == PE_FrameFocusRect && qobject_cast<const QCheckBox*>(widget) != nullptr) {
      DrawFocusFrame(painter, option->rect, option->palette.color(QPalette::Highlight));
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    // The button comes first, or its face would cover the frame. The frame is set in by 2 pixels
    // on each side, so a button of 80 by 24 gets one of 76 by 20.
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_PushButton && (option->state & State_HasFocus) != 0)
      DrawFocusFrame(painter, option->rect.adjusted(2, 2, -2, -2), option->palette.color(QPalette::Highlight));
  }
};

}  // namespace

// Draws four filled strips instead of an outline with a pen, so the frame stays wholly inside
// rect.
void DrawFocusFrame(QPainter* painter, const QRect& rect, const QColor& color) {
  const int w = kFocusFrameWidth;
  // In a smaller rect the strips would meet and cover the content instead of framing it.
  if (rect.width() <= 2 * w || rect.height() <= 2 * w) return;
  painter->save();
  painter->fillRect(QRect(rect.left(), rect.top(), rect.width(), w), color);
  // QRect's bottom() is the last row inside it: with top 0 and height 20 it is 19, so the strip
  // starts at row 20 - w and ends on that row. right() below works the same way.
  painter->fillRect(QRect(rect.left(), rect.bottom() - w + 1, rect.width(), w), color);
  painter->fillRect(QRect(rect.left(), rect.top(), w, rect.height()), color);
  painter->fillRect(QRect(rect.right() - w + 1, rect.top(), w, rect.height()), color);
  painter->restore();
}

// With the letter L, "Build Mailing List" first meets the l in "Build", then goes on to the word
// that begins with it and becomes "Build Mailing &List". The caption comes back unchanged when the
// id is unknown, has no letter, or the letter does not occur.
QString WithAccessLetter(int command_id, const QString& caption) {
  const ControlWords* words = WordsOf(command_id);
  if (words == nullptr || words->letter == 0) return caption;
  // The letter where it begins a word, else its first place.
  const QChar letter = QLatin1Char(words->letter);
  qsizetype at = -1;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i].toUpper() != letter) continue;
    if (i == 0 || caption[i - 1] == QLatin1Char(' ')) {
      at = i;
      break;
    }
    // Only the first place inside a word is kept, as the fallback if no word begins with the
    // letter.
    if (at < 0) at = i;
  }
  if (at < 0) return caption;
  QString marked = caption;
  marked.insert(at, QLatin1Char('&'));
  return marked;
}

// The caption becomes the accessible name as given, so an '&' set by WithAccessLetter would be
// part of it. An id without a row in the table gets the name alone.
void DescribeButton(QPushButton* button, int command_id, const QString& caption) {
  button->setAccessibleName(caption);
  if (const ControlWords* words = WordsOf(command_id)) button->setAccessibleDescription(QString::fromLatin1(words->description));
}

void DescribeListBox(QListWidget* box, int control_id, const QString& caption) {
  box->setAccessibleName(caption);
  if (const ControlWords* words = WordsOf(control_id)) box->setAccessibleDescription(QString::fromLatin1(words->description));
}

void DescribeProgressBar(QWidget* bar) {
  bar->setAccessibleName(QString::fromLatin1(kProgressName));
  bar->setAccessibleDescription(QString::fromLatin1(kProgressDescription));
}

void DescribeMenuBar(QWidget* menu_bar) {
  menu_bar->setAccessibleName(QString::fromLatin1(kMenuName));
  menu_bar->setAccessibleDescription(QString::fromLatin1(kMenuDescription));
}

// Only the description is set here and for the deep scan line; the name stays whatever the widget
// itself provides.
void DescribeNote(QWidget* note) { note->setAccessibleDescription(QString::fromLatin1(kNoteDescription)); }

void DescribeDeepScanLine(QWidget* line) {
  line->setAccessibleDescription(QString::fromLatin1(kDeepLineDescription));
}

QtStatusArea::QtStatusArea(QWidget* parent) : QWidget(parent) {
  // A static's initialiser runs once, so the factory is installed with the first area and not
  // again for later ones.
  static const bool installed = [] {
    QAccessible::installFactory(&StatusAccessibleFactory);
    return true;
  }();
  static_cast<void>(installed);
  setObjectName(QStringLiteral("statusArea"));
  // Clicks go through to whatever lies beneath, no background is filled in by the system, and the
  // keyboard focus never stops here.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  setAccessibleName(QString::fromLatin1(kStatusName));
  setAccessibleDescription(QString::fromLatin1(kStatusDescription));
}

void QtStatusArea::setLines(const QStringList& lines) {
  // Unchanged lines send no events, so a screen reader is not made to repeat them.
  if (lines == lines_) return;
  // The old text must be read before lines_ is replaced, because the update event carries both:
  // everything from position 0 is reported as exchanged for the new text.
  const QString before = text();
  lines_ = lines;
  QAccessibleTextUpdateEvent update(this, 0, before, text());
  QAccessible::updateAccessibility(&update);
  // The same lines also serve as the accessible value, so that change is announced as well.
  QAccessibleValueChangeEvent value(this, text());
  QAccessible::updateAccessibility(&value);
}

// The order of the two colours does not matter. The result runs from 1 for equal luminance to 21
// for black on white, which is 1.05 / 0.05.
double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A highlight that already stands out against every background is found at step 0 and keeps its
// colour. The order of backgrounds counts: if no shade suits them all, the second round looks at
// the first one alone.
QColor ContrastingHighlight(const QColor& highlight, std::initializer_list<QColor> backgrounds) {
  const auto suits = [&](const QColor& c, bool all) {
    for (const QColor& background : backgrounds) {
      if (ContrastRatio(c, background) < kFocusFrameContrast) return false;
      if (!all) break;
    }
    return true;
  };
  for (const bool all : {true, false}) {
    // The smallest step away from the palette's own colour, either way.
    for (int step = 0; step <= 100; ++step) {
      const double t = step / 100.0;
      // At equal distance the lighter shade is tried first; step 100 tries pure white and pure
      // black.
      for (const QColor& end : {QColor(Qt::white), QColor(Qt::black)}) {
        const QColor shade = Mix(highlight, end, t);
        if (suits(shade, all)) return shade;
      }
    }
  }
  return highlight;
}

QPalette WithContrastingHighlight(QPalette palette) {
  // Each group is judged by its own colours, which may differ. Button comes before Window, so the
  // contrast with the button's face is the one kept when both cannot be had.
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Highlight,
                     ContrastingHighlight(palette.color(group, QPalette::Highlight),
                                          {palette.color(group, QPalette::Button), palette.color(group, QPalette::Window)}));
  }
  return palette;
}

void InstallFocusFrameStyle() {
  // A second call must not wrap the proxy in another one. Below, a fresh style is created by name
  // because setStyle deletes the application's current style, which the proxy therefore could not
  // go on using.
  if (dynamic_cast<FocusFrameStyle*>(QApplication::style()) != nullptr) return;
  // The look stays the style's own; the proxy only adds the frame.
  QApplication::setStyle(new FocusFrameStyle(QStyleFactory::create(QApplication::style()->name())));
}

}  // namespace velnor
