// SPDX-License-Identifier: MIT
#include "desktop/qt_desktop.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QProcess>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "app/window_ids.h"
#include "common/notice_texts.h"
#include "desktop/qt_access.h"
#include "desktop/list_details_window.h"
#include "desktop/qt_dialog.h"
#include "desktop/qt_text.h"

// The resources live in a static library: they must be registered by hand.
static void InitVelnorResources() { Q_INIT_RESOURCE(velnor); }

namespace velnor {

// A text as painted: its top-left corner and what it says.
struct PaintedText {
  QPoint at;
  QString text;
};

QString DeepScanLineText(const DeepScanSign& sign) {
  QStringList on;
  if (sign.subfolders) on << QStringLiteral("sub-folders");
  if (sign.documents) on << QStringLiteral("documents");
  if (sign.mail) on << QStringLiteral("mail");
  QString text;
  if (!on.isEmpty()) text = QStringLiteral("Deep scan: ") + on.join(QStringLiteral(", "));
  if (!sign.report.empty()) {
    if (!text.isEmpty()) text += QStringLiteral(". ");
    text += QStringLiteral("Report: ") + ToQt(sign.report);
  }
  return text;
}

namespace {

constexpr const char* kHelpPage = "qrc:/velnor-extractor.html";
constexpr const char* kIcon = ":/icon/101.png";

// The thin bar of a running scan, in the free band between the status area
// (bottom 155) and the labels and buttons (top 175).
constexpr Rect kProgressRect{20, 162, 615, 168};
constexpr int kStatusBottom = 155;
constexpr int kBandTop = 155;
constexpr int kBandBottom = 175;
// How long a note stays in the band.
constexpr int kNoteMilliseconds = 4000;
// How long the desktop's opener may take to say whether it succeeded.
constexpr int kOpenerMilliseconds = 5000;
// A note is written as the status area's hints are, the deep-scan line as
// its status lines.
constexpr Color kNoteColor{230, 170, 0};
constexpr Color kDeepLineColor{30, 250, 0};
// The opener of folders and addresses of the desktop the user runs.
constexpr const char* kOpener = "xdg-open";

// The status lines stand 25 pixels apart, the last one 15 pixels above the
// bottom of the status area, and the labels 20 pixels above the list boxes:
// the texts are drawn at the largest pixel size whose line fits in 15
// pixels, whatever size the desktop's own font has.
QFont StatusFont() {
  QFont font = QApplication::font();
  for (int pixels = 13; pixels >= 8; --pixels) {
    font.setPixelSize(pixels);
    if (QFontMetrics(font).height() <= 15) break;
  }
  return font;
}

// The height of the desktop's usual font (9 points at 96 dots per inch),
// for which the window's pixel positions were made.
constexpr double kReferenceFontHeight = 14.0;

// The one folder a drag carries, or an empty text.
QString DraggedFolder(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
  const QUrl url = data->urls().front();
  if (!url.isLocalFile()) return {};
  const QFileInfo info(url.toLocalFile());
  return info.isDir() ? QDir::cleanPath(info.absoluteFilePath()) : QString();
}

// A name that the box would cut short gets the whole name as its tooltip.
void SetToolTipIfCut(QListWidget* box, QListWidgetItem* item) {
  // The room an item has when the scroll bar shows, less the item's margins.
  const int room = box->width() - 2 * box->frameWidth() - box->verticalScrollBar()->sizeHint().width() - 8;
  const bool cut = box->fontMetrics().horizontalAdvance(item->text()) > room;
  item->setToolTip(cut ? item->text() : QString());
}

// Painting as the work logic asks for it, on a painter clipped to the part
// of the window being repainted. Every text drawn is kept as well: it is
// what assistive technology reads of the painted window.
class QtSurface final : public IDrawingSurface {
 public:
  QtSurface(QPainter& painter, std::vector<PaintedText>& texts) : painter_(painter), texts_(texts) {}
  void DrawRectangle(const Rect& rect, Color fill) override {
    painter_.save();
    painter_.setPen(QPen(Qt::black, 1));
    painter_.setBrush(ToQt(fill));
    // The outline lies inside the rectangle, as the right and bottom edges
    // are not part of it.
    painter_.drawRect(rect.left, rect.top, rect.right - rect.left - 1, rect.bottom - rect.top - 1);
    painter_.restore();
  }
  void SetTransparentText() override { painter_.setBackgroundMode(Qt::TransparentMode); }
  void SetTextColor(Color color) override { painter_.setPen(ToQt(color)); }
  void DrawText(int x, int y, const char* text, int length) override {
    // Positions are the text's top-left corner.
    const QString shown = QString::fromUtf8(text, length);
    painter_.drawText(QPoint(x, y + painter_.fontMetrics().ascent()), shown);
    texts_.push_back(PaintedText{QPoint(x, y), shown});
  }

 private:
  QPainter& painter_;
  std::vector<PaintedText>& texts_;
};

}  // namespace

// The client area: everything below the menu bar, where the status is
// painted and the controls stand at their fixed pixel positions.
class QtClientArea final : public QWidget {
 public:
  explicit QtClientArea(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("clientArea"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ToQt(kBackgroundColor));
    setPalette(WithContrastingHighlight(palette));
    setAutoFillBackground(true);  // the erase of an invalidated part
  }
  std::function<void(IDrawingSurface&)> paint;
  // The one factor of the layout: the work logic paints at scale 1.
  double scale = 1.0;
  // The texts of the last paint, which draws every text there is.
  std::function<void(const std::vector<PaintedText>&)> painted;
  // Where the frame of the list box with the focus goes, if one has it.
  QRect focus_ring;

 protected:
  void changeEvent(QEvent* event) override {
    if (event->type() == QEvent::ApplicationFontChange || event->type() == QEvent::FontChange) font_ = StatusFont();
    QWidget::changeEvent(event);
  }

 private:
  QFont font_ = StatusFont();
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    painter.scale(scale, scale);
    painter.setFont(font_);
    std::vector<PaintedText> texts;
    QtSurface surface(painter, texts);
    if (paint) paint(surface);
    painter.resetTransform();
    // A list box draws no frame: its focus frame lies on the window around it.
    if (!focus_ring.isNull()) DrawFocusFrame(&painter, focus_ring, palette().color(QPalette::Highlight));
    if (painted) painted(texts);
  }
};

class QtMainWindow final : public QWidget {
 public:
  QtMainWindow() {
    setObjectName(QStringLiteral("mainWindow"));
    // A window of fixed size: no maximise button, which could do nothing.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menu_bar = new QMenuBar(this);
    menu_bar->setObjectName(QStringLiteral("DialogMenu"));
    layout->setMenuBar(menu_bar);
    client = new QtClientArea(this);
    layout->addWidget(client);
  }
  QMenuBar* menu_bar = nullptr;
  QtClientArea* client = nullptr;
  std::function<void()> on_close;
  std::function<void(const QString&)> on_drop_folder;
  // The window moved: a window manager's frame may have come around it.
  std::function<void()> on_move;

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (!DraggedFolder(event->mimeData()).isEmpty()) event->acceptProposedAction();
  }
  void dropEvent(QDropEvent* event) override {
    const QString folder = DraggedFolder(event->mimeData());
    if (folder.isEmpty()) return;
    event->acceptProposedAction();
    if (on_drop_folder) on_drop_folder(folder);
  }
  void moveEvent(QMoveEvent* event) override {
    QWidget::moveEvent(event);
    if (on_move) on_move();
  }
  void closeEvent(QCloseEvent* event) override {
    // The work logic decides whether the program ends, through PostQuit.
    event->ignore();
    if (on_close) on_close();
  }
};

QtDesktop::QtDesktop() {
  InitVelnorResources();
  InstallFocusFrameStyle();
  timer_ = new QTimer(this);
  timer_->setTimerType(Qt::PreciseTimer);
  connect(timer_, &QTimer::timeout, this, [this] { Tick(); });
  // Queued behind the input that waits, so Cancel, the menus and F1 answer
  // between two such ticks; only while the timer runs at all.
  soon_ = new QTimer(this);
  soon_->setSingleShot(true);
  soon_->setInterval(0);
  connect(soon_, &QTimer::timeout, this, [this] {
    if (timer_->isActive()) Tick();
  });
  clock_.start();
  dialog_palette_ = WithContrastingHighlight(QApplication::palette());
  // The focus frame of a list box follows the focus.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget*) { UpdateFocusRing(); });
}

QtDesktop::~QtDesktop() {
  // The window's widgets go before this object does.
  disconnect(qApp, nullptr, this, nullptr);
  timer_->stop();
  delete help_.data();
  DeleteRetiredButtons();
}

int QtDesktop::Exec() {
  if (quit_posted_) return exit_code_;
  loop_running_ = true;
  const int code = QApplication::exec();
  loop_running_ = false;
  return code;
}

QWidget* QtDesktop::window() const { return window_.get(); }
QWidget* QtDesktop::clientArea() const { return client_area_; }
QWidget* QtDesktop::statusArea() const { return status_area_; }

QPushButton* QtDesktop::button(int command_id) const {
  const auto it = buttons_.find(command_id);
  return it == buttons_.end() ? nullptr : it->second;
}

QListWidget* QtDesktop::listBox(int control_id) const { return List(control_id); }

QListWidget* QtDesktop::List(int control_id) const {
  const auto it = lists_.find(control_id);
  return it == lists_.end() ? nullptr : it->second;
}

bool QtDesktop::CreateMainWindow(IWindowClient& client, const std::string& title, const Rect& rect) {
  client_ = &client;
  window_ = std::make_unique<QtMainWindow>();
  client_area_ = window_->client;
  client_area_->paint = [this](IDrawingSurface& surface) { client_->PaintStatus(surface); };
  client_area_->painted = [this](const std::vector<PaintedText>& texts) { ReadPaintedTexts(texts); };
  window_->on_close = [this] {
    ++nesting_;
    client_->OnClose();
    --nesting_;
  };
  window_->on_drop_folder = [this](const QString& folder) {
    ++nesting_;
    client_->OnDropFolder(FromQt(folder));
    --nesting_;
  };
  window_->on_move = [this] { FitFrame(); };
  window_->setWindowTitle(ToQt(title));
  window_->setWindowIcon(QIcon(QString::fromLatin1(kIcon)));
  ChooseScale();
  client_area_->scale = scale_;
  const QSize outer(qRound((rect.right - rect.left) * scale_), qRound((rect.bottom - rect.top) * scale_));
  QRect place(QPoint(rect.left, rect.top), outer);
  // Where the window would not fit at the work logic's place (or has another
  // size than it planned for), it is centred in the screen's working area,
  // its title bar inside.
  const QRect room = AvailableArea();
  if (scale_ != 1.0 || !room.contains(place)) {
    place.moveCenter(room.center());
    place.moveLeft(std::max(place.left(), room.left()));
    place.moveTop(std::max(place.top(), room.top()));
  }
  window_->move(place.topLeft());
  window_->setFixedSize(outer);
  if (font_factor_ != 1.0) window_->setFont(ScaledFont(QApplication::font()));

  const auto add_item = [this](QMenu* menu, const char* text, int command_id) {
    QAction* action = menu->addAction(QString::fromLatin1(text));
    action->setObjectName(QStringLiteral("menu%1").arg(command_id));
    connect(action, &QAction::triggered, this, [this, command_id] { Command(command_id); });
  };
  DescribeMenuBar(window_->menu_bar);
  QMenu* options = window_->menu_bar->addMenu(QStringLiteral("&Options"));
  add_item(options, "&Set Options\t<F5>", ID_SET_OPTIONS);
  add_item(options, "&Open Output Folder", ID_OPEN_OUTPUT_FOLDER);
  add_item(options, "E&xit", ID_EXIT);
  QMenu* help = window_->menu_bar->addMenu(QStringLiteral("&Help"));
  add_item(help, "&Help\t<F1>", ID_HELP);
  add_item(help, "&About", ID_ABOUT);

  progress_ = new QProgressBar(client_area_);
  progress_->setObjectName(QStringLiteral("scanProgress"));
  progress_->setGeometry(Scaled(kProgressRect));
  progress_->setTextVisible(false);
  progress_->setFocusPolicy(Qt::NoFocus);
  progress_->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: rgb(40, 40, 40); }"
                                          "QProgressBar::chunk { background: rgb(30, 250, 0); }"));
  progress_->hide();
  DescribeProgressBar(progress_);

  status_area_ = new QtStatusArea(client_area_);
  // Over the status lines, as wide as the buttons reach: inside the client
  // area whatever frame a window manager puts around it.
  status_area_->setGeometry(Scaled(Rect{0, 0, kProgressRect.right, kStatusBottom}));
  status_area_->lower();
  note_ = new QLabel(client_area_);
  note_->setObjectName(QStringLiteral("note"));
  DescribeNote(note_);
  note_->setTextFormat(Qt::PlainText);
  note_->setFont(NoteFont());
  QPalette note_palette = note_->palette();
  note_palette.setColor(QPalette::WindowText, ToQt(kNoteColor));
  note_->setPalette(note_palette);
  note_->hide();
  deep_line_ = new QLabel(client_area_);
  deep_line_->setObjectName(QStringLiteral("deepScanLine"));
  DescribeDeepScanLine(deep_line_);
  deep_line_->setTextFormat(Qt::PlainText);
  deep_line_->setFont(NoteFont());
  QPalette line_palette = deep_line_->palette();
  line_palette.setColor(QPalette::WindowText, ToQt(kDeepLineColor));
  deep_line_->setPalette(line_palette);
  deep_line_->hide();
  note_timer_ = new QTimer(this);
  note_timer_->setSingleShot(true);
  connect(note_timer_, &QTimer::timeout, this, [this] {
    note_->hide();
    PlaceBand();
  });
  return true;
}

bool QtDesktop::LoadAccelerators() {
  if (!window_) return false;
  // Window-wide, so that they reach the commands whichever control has the
  // focus; inside a modal dialog they do nothing, as that is another window.
  const struct {
    QKeyCombination key;
    int command_id;
  } keys[] = {{QKeyCombination(Qt::Key_Delete), ID_DELETE_KEY},
              {QKeyCombination(Qt::Key_F1), ID_HELP_KEY},
              {QKeyCombination(Qt::Key_F5), ID_SET_OPTIONS},
              // A second way to Exit, as the desktop's programs have it.
              {Qt::CTRL | Qt::Key_Q, ID_EXIT}};
  for (const auto& k : keys) {
    auto* action = new QAction(window_.get());
    action->setObjectName(QStringLiteral("key%1").arg(k.command_id));
    action->setShortcut(QKeySequence(k.key));
    action->setShortcutContext(Qt::WindowShortcut);
    const int command_id = k.command_id;
    connect(action, &QAction::triggered, this, [this, command_id] { Command(command_id); });
    window_->addAction(action);
  }
  return true;
}

void QtDesktop::ShowMainWindow() {
  if (!window_) return;
  window_->show();
  // The outer size is fixed; a window manager's frame comes out of it.
  const QRect frame = window_->frameGeometry();
  const QSize inner = window_->size();
  const int dw = frame.width() - inner.width();
  const int dh = frame.height() - inner.height();
  const QSize outer(qRound(kWindowWidth * scale_), qRound(kWindowHeight * scale_));
  if (dw > 0 || dh > 0) window_->setFixedSize(outer.width() - dw, outer.height() - dh);
  FitFrame();
  // Keys reach the window from the start, also where no window manager
  // would hand it the focus.
  window_->activateWindow();
  client_area_->repaint();
}

void QtDesktop::SetDialogColors(Color background, Color text) {
  dialog_palette_.setColor(QPalette::Window, ToQt(background));
  dialog_palette_.setColor(QPalette::WindowText, ToQt(text));
  dialog_palette_.setColor(QPalette::ButtonText, ToQt(text));
  dialog_palette_.setColor(QPalette::Text, ToQt(text));
  dialog_palette_ = WithContrastingHighlight(dialog_palette_);
}

int QtDesktop::ScreenWidth() { return QGuiApplication::primaryScreen()->geometry().width(); }
int QtDesktop::ScreenHeight() { return QGuiApplication::primaryScreen()->geometry().height(); }

void QtDesktop::Command(int command_id) {
  if (client_ == nullptr) return;
  ++nesting_;
  client_->OnCommand(command_id);
  --nesting_;
  // A command only requests a state: its first step need not wait for the
  // timer.
  TickAgainSoon();
}

void QtDesktop::Tick() {
  if (client_ == nullptr || quit_posted_) return;
  if (nesting_ == 0) DeleteRetiredButtons();
  client_->OnTimer(kTimerId);
}

void QtDesktop::DeleteRetiredButtons() {
  for (const QPointer<QPushButton>& button : retired_) delete button.data();
  retired_.clear();
}

Answer QtDesktop::ShowMessageBox(QWidget* owner, const std::string& text, const std::string& caption, Icon icon,
                                 Buttons buttons) {
  const QMessageBox::Icon kind = icon == Icon::kWarning    ? QMessageBox::Warning
                                 : icon == Icon::kQuestion ? QMessageBox::Question
                                                           : QMessageBox::NoIcon;
  const QMessageBox::StandardButtons choices =
      buttons == Buttons::kYesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
  QMessageBox box(kind, ToQt(caption), ToQt(text), choices, owner);
  // A close button only, which answers as Esc does (OK, or No).
  box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  box.setPalette(dialog_palette_);
  if (buttons == Buttons::kYesNo) box.setDefaultButton(DefaultsToNo(caption) ? QMessageBox::No : QMessageBox::Yes);
  FitCaption(box);
  ++nesting_;
  const int pressed = box.exec();
  --nesting_;
  ReturnFocus(owner);
  if (buttons == Buttons::kOk) return Answer::kOk;
  return pressed == QMessageBox::Yes ? Answer::kYes : Answer::kNo;
}

void QtDesktop::FitCaption(QMessageBox& box) {
  // A window manager shortens a caption wider than its title bar, and some
  // captions carry a folder: the box is made wide enough for the caption in
  // a bold title font beside the title bar's buttons, or, where the screen
  // is too narrow for that, the caption is shown in the box as well.
  QFont title_font = box.font();
  title_font.setBold(true);
  const int wanted = QFontMetrics(title_font).horizontalAdvance(box.windowTitle()) + 160;
  const QScreen* screen = box.screen() != nullptr ? box.screen() : QGuiApplication::primaryScreen();
  const int limit = screen != nullptr ? screen->availableGeometry().width() - 40 : 1000;
  if (wanted <= box.sizeHint().width()) return;
  if (wanted > limit) {
    box.setInformativeText(box.windowTitle());
    return;
  }
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
}

void QtDesktop::ReturnFocus(QWidget* owner) {
  if (owner == nullptr || !owner->isVisible()) return;
  owner->activateWindow();
}

Answer QtDesktop::MessageBox(const std::string& text, const std::string& caption, Icon icon, Buttons buttons) {
  return ShowMessageBox(window_.get(), text, caption, icon, buttons);
}

bool QtDesktop::CreateListBox(int control_id, const Rect& rect) {
  if (client_area_ == nullptr || List(control_id) != nullptr) return false;
  auto* box = new QListWidget(client_area_);
  box->setObjectName(QStringLiteral("id%1").arg(control_id));
  box->setGeometry(Scaled(rect));
  if (font_factor_ != 1.0) box->setFont(ScaledFont(QApplication::font()));
  list_frame_rects_[control_id] = rect;
  box->setSelectionMode(QAbstractItemView::MultiSelection);  // a click toggles one item
  box->setFrameShape(QFrame::NoFrame);
  box->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  box->setSortingEnabled(false);
  // Every row is one line of the same font: laying out each of a few hundred
  // thousand names to learn its size would cost seconds at every start.
  box->setUniformItemSizes(true);
  InstallListDetailsMenu(box, control_id, [this] { return client_; });
  box->show();
  lists_[control_id] = box;
  list_index_[control_id].Clear();
  ApplyTabOrder();
  return true;
}

void QtDesktop::DestroyListBox(int control_id) {
  QListWidget* box = List(control_id);
  if (box == nullptr) return;
  lists_.erase(control_id);
  list_frame_rects_.erase(control_id);
  list_index_.erase(control_id);
  box->hide();
  box->deleteLater();
}

namespace {

// An item keeps the name's own bytes beside its shown text, so that a name
// that is not valid UTF-8 comes back exactly.
QListWidgetItem* MakeItem(const std::string& text) {
  auto* item = new QListWidgetItem(ToQt(text));
  item->setData(Qt::UserRole, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  return item;
}

std::string ItemBytes(const QListWidgetItem* item) { return item->data(Qt::UserRole).toByteArray().toStdString(); }

}  // namespace

void QtDesktop::ListAppend(int control_id, const std::string& text) {
  QListWidget* box = List(control_id);
  if (box == nullptr) return;
  QListWidgetItem* item = MakeItem(text);
  box->addItem(item);
  SetToolTipIfCut(box, item);
  list_index_[control_id].Added(text);
}

void QtDesktop::ListInsert(int control_id, int index, const std::string& text) {
  QListWidget* box = List(control_id);
  if (box == nullptr) return;
  QListWidgetItem* item = MakeItem(text);
  box->insertItem(std::clamp(index, 0, box->count()), item);
  SetToolTipIfCut(box, item);
  list_index_[control_id].Added(text);
}

void QtDesktop::ListDelete(int control_id, int index) {
  QListWidget* box = List(control_id);
  if (box == nullptr || index < 0 || index >= box->count()) return;
  list_index_[control_id].Removed(ItemBytes(box->item(index)));
  delete box->takeItem(index);
}

int QtDesktop::ListCount(int control_id) {
  QListWidget* box = List(control_id);
  return box == nullptr ? 0 : box->count();
}

std::string QtDesktop::ListText(int control_id, int index) {
  QListWidget* box = List(control_id);
  if (box == nullptr || index < 0 || index >= box->count()) return {};
  return ItemBytes(box->item(index));
}

int QtDesktop::ListFindExact(int control_id, const std::string& text) {
  QListWidget* box = List(control_id);
  if (box == nullptr || !list_index_[control_id].Contains(text)) return -1;
  for (int i = 0; i < box->count(); ++i)
    if (ItemBytes(box->item(i)) == text) return i;
  return -1;
}

std::vector<int> QtDesktop::ListSelection(int control_id) {
  std::vector<int> selection;
  QListWidget* box = List(control_id);
  if (box == nullptr) return selection;
  // Every tick asks: the cost follows the selection, not the number of
  // lists, and the rows come in the boxes' order.
  for (const QModelIndex& index : box->selectionModel()->selectedIndexes()) selection.push_back(index.row());
  std::sort(selection.begin(), selection.end());
  selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
  return selection;
}

bool QtDesktop::CreateButton(int command_id, const std::string& caption, const Rect& rect, bool enabled) {
  if (client_area_ == nullptr) return false;
  DestroyButton(command_id);
  auto* button = new QPushButton(WithAccessLetter(command_id, ToQt(caption)), client_area_);
  button->setObjectName(QStringLiteral("id%1").arg(command_id));
  DescribeButton(button, command_id, ToQt(caption));
  button->setGeometry(Scaled(rect));
  button->setEnabled(enabled);
  connect(button, &QPushButton::clicked, this, [this, command_id] { Command(command_id); });
  button->show();
  buttons_[command_id] = button;
  button_rects_[command_id] = rect;
  ApplyTabOrder();
  // The button that now stands where the pressed one stood takes over its
  // focus, unless the user has put the focus elsewhere since.
  if (enabled && !focus_rect_.isNull() && button->geometry() == focus_rect_ &&
      window_->focusWidget() == client_area_) {
    button->setFocus(Qt::OtherFocusReason);
    focus_rect_ = QRect();
  }
  return true;
}

void QtDesktop::DestroyButton(int command_id) {
  const auto it = buttons_.find(command_id);
  if (it == buttons_.end()) return;
  QPushButton* button = it->second;
  buttons_.erase(it);
  // The focus would fall to the next control in the chain (a list box, where
  // the next Space toggles a list): it waits on the window itself instead.
  if (window_->focusWidget() == button) {
    focus_rect_ = button->geometry();
    client_area_->setFocus(Qt::OtherFocusReason);
  }
  // Gone for the user at once; the object may still be inside its own click.
  button->hide();
  button->disconnect(this);
  retired_.emplace_back(button);
}

int QtDesktop::RunDialog(IDialogLogic& logic) {
  QtDialog dialog(logic, window_.get(), dialog_palette_,
                  [this](QWidget* owner, const std::string& text, const std::string& caption, Icon icon,
                         Buttons buttons) { return ShowMessageBox(owner, text, caption, icon, buttons); });
  if (!dialog.ok()) return -1;
  ++nesting_;
  const int result = dialog.Run();
  --nesting_;
  ReturnFocus(window_.get());
  return result;
}

bool QtDesktop::BrowseForFolder(const std::string& title, std::string& path) {
  // No owner window, as the folder browser has none; m_bBusy keeps the
  // work still meanwhile.
  ++nesting_;
  const QString chosen =
      QFileDialog::getExistingDirectory(nullptr, ToQt(title), QDir::homePath(), QFileDialog::ShowDirsOnly);
  --nesting_;
  ReturnFocus(window_.get());
  if (chosen.isEmpty()) return false;
  path = FromQt(QDir::cleanPath(chosen));
  return true;
}

void QtDesktop::StartTimer(int, int period_ms) { timer_->start(period_ms); }

void QtDesktop::StopTimer(int) { timer_->stop(); }

void QtDesktop::PostQuit(int exit_code) {
  quit_posted_ = true;
  exit_code_ = exit_code;
  // Before the loop runs an exit request would be lost; Exec() sees the flag.
  if (loop_running_) QCoreApplication::exit(exit_code);
}

void QtDesktop::Invalidate(const Rect& rect, bool) {
  if (client_area_ == nullptr) return;
  // The client area fills its background before every paint: the erase.
  invalid_ += Scaled(rect);
  client_area_->update(Scaled(rect));
}

void QtDesktop::PaintNow() {
  if (client_area_ == nullptr || invalid_.isEmpty()) return;
  const QRegion region = invalid_;
  invalid_ = QRegion();
  client_area_->repaint(region);
}

void QtDesktop::OpenAddress(const std::string& url) { RunOpener(url); }

void QtDesktop::OpenFolder(const std::string& path) { RunOpener(path); }

void QtDesktop::RunOpener(const std::string& target) {
  // The opener's exit status is the only word of its success: a desktop
  // without a file manager or browser says so there, and only there.
  auto* opener = new QProcess(this);
  opener->setProgram(QString::fromLatin1(kOpener));
  opener->setArguments({ToQt(target)});
  opener->setProcessChannelMode(QProcess::ForwardedChannels);
  opener->setStandardInputFile(QProcess::nullDevice());
  opener->start();
  bool failed = !opener->waitForStarted(kOpenerMilliseconds);
  if (!failed && !opener->waitForFinished(kOpenerMilliseconds)) {
    // Still busy showing it, which is no failure: it is left to end on its
    // own.
    connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
    return;
  }
  failed = failed || opener->exitStatus() != QProcess::NormalExit || opener->exitCode() != 0;
  delete opener;
  if (!failed) return;
  QWidget* modal = QApplication::activeModalWidget();
  // The whole target, however long, in place of the format's %s.
  const std::string format = kCouldNotOpenFormat;
  const std::size_t at = format.find("%s");
  const std::string text = format.substr(0, at) + target + format.substr(at + 2);
  ShowMessageBox(modal != nullptr ? modal : window_.get(), text, kErrorCaption, Icon::kWarning, Buttons::kOk);
}

void QtDesktop::TickAgainSoon() {
  if (timer_->isActive() && !soon_->isActive()) soon_->start();
}

void QtDesktop::ShowScanProgress(bool running, int processed, int found) {
  if (progress_ == nullptr) return;
  if (running) {
    const int maximum = std::max(found, 1);
    if (progress_->maximum() != maximum) progress_->setRange(0, maximum);
    progress_->setValue(std::clamp(processed, 0, maximum));
  }
  if (progress_->isVisible() == running) return;
  progress_->setVisible(running);
  PlaceBand();
}

void QtDesktop::ShowNote(const std::string& text) {
  if (note_ == nullptr) return;
  note_->setText(ToQt(text));
  note_->setAccessibleName(note_->text());
  const int height = note_->fontMetrics().height();
  note_->setGeometry(Scaled(kProgressRect).left(), Scaled(Rect{0, kBandTop, 1, kBandBottom}).center().y() - height / 2,
                     note_->fontMetrics().horizontalAdvance(note_->text()) + 2, height);
  note_->show();
  PlaceBand();
  note_timer_->start(kNoteMilliseconds);
  QAccessibleEvent alert(note_, QAccessible::Alert);
  QAccessible::updateAccessibility(&alert);
}

void QtDesktop::ShowDeepScan(const DeepScanSign& sign) {
  if (deep_line_ == nullptr) return;
  const QString text = DeepScanLineText(sign);
  if (text == deep_text_) return;
  deep_text_ = text;
  deep_line_->setAccessibleName(text);
  PlaceBand();
  QAccessibleEvent changed(deep_line_, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changed);
}

void QtDesktop::PlaceBand() {
  // The band is shared, never overlapped. The bar of a running scan has it
  // first and is never hidden; a note (a refused quit comes during a scan)
  // stands at its left for its few seconds and the bar goes on to its
  // right; the deep-scan line has the band only when neither shows.
  const QRect band = Scaled(kProgressRect);
  const bool note_shown = note_ != nullptr && note_->isVisible();
  QRect bar = band;
  if (note_shown) bar.setLeft(note_->geometry().right() + 1 + 10);
  progress_->setGeometry(bar);
  if (deep_line_ == nullptr) return;
  const bool line_shown = !deep_text_.isEmpty() && !note_shown && !progress_->isVisible();
  if (line_shown) {
    // A long report path is cut in its middle, where its folder and name
    // both stay in sight; the whole line is its tooltip then.
    const QFontMetrics metrics = deep_line_->fontMetrics();
    int room = band.width() - 2;
    QString shown = metrics.elidedText(deep_text_, Qt::ElideMiddle, room);
    deep_line_->setText(shown);
    // A glyph may reach past its advance (an "f" at either end), so the
    // label may want a pixel or two more than the text's advance: cut
    // further until what it wants fits.
    while (deep_line_->sizeHint().width() > band.width() && room > 0) {
      room -= deep_line_->sizeHint().width() - band.width();
      shown = metrics.elidedText(deep_text_, Qt::ElideMiddle, std::max(room, 0));
      deep_line_->setText(shown);
    }
    deep_line_->setToolTip(shown == deep_text_ ? QString() : deep_text_);
    // Whatever font the platform gives, the line stays inside the band.
    const int height = std::min(metrics.height(), band.height());
    const int top = std::clamp(Scaled(Rect{0, kBandTop, 1, kBandBottom}).center().y() - height / 2, band.top(),
                               band.bottom() + 1 - height);
    const int wanted = std::max(metrics.horizontalAdvance(shown) + 2, deep_line_->sizeHint().width());
    deep_line_->setGeometry(band.left(), top, std::min(wanted, band.width()), height);
  }
  if (deep_line_->isVisible() != line_shown) deep_line_->setVisible(line_shown);
}

void QtDesktop::ReadPaintedTexts(const std::vector<PaintedText>& texts) {
  // The status lines are the texts in the status area, top to bottom; a
  // list box's caption is the text painted just above it.
  std::vector<PaintedText> lines;
  for (const PaintedText& t : texts)
    if (t.at.y() < kStatusBottom) lines.push_back(t);
  std::stable_sort(lines.begin(), lines.end(), [](const PaintedText& a, const PaintedText& b) { return a.at.y() < b.at.y(); });
  QStringList status;
  for (const PaintedText& t : lines) status << t.text;
  if (status_area_ != nullptr) status_area_->setLines(status);
  for (const auto& [id, box] : lists_) {
    const QRect r = ToQt(list_frame_rects_[id]);
    for (const PaintedText& t : texts) {
      if (t.at.y() < r.top() - 25 || t.at.y() >= r.top() || t.at.x() < r.left() || t.at.x() >= r.right()) continue;
      if (box->accessibleName() != t.text) DescribeListBox(box, id, t.text);
      break;
    }
  }
}

void QtDesktop::UpdateFocusRing() {
  if (client_area_ == nullptr) return;
  QRect ring;
  for (const auto& [id, box] : lists_)
    if (box->hasFocus()) ring = box->geometry().adjusted(-3, -3, 3, 3);
  if (ring == client_area_->focus_ring) return;
  client_area_->update(client_area_->focus_ring);
  client_area_->focus_ring = ring;
  client_area_->update(ring);
}

void QtDesktop::FitFrame() {
  if (!window_ || fitting_ || frame_fitted_ || !window_->isVisible()) return;
  // A window manager's frame is known only once it is there, some time after
  // the window shows. A window that with it would leave the working area is
  // laid out again at the scale that fits, and its title bar comes inside;
  // once only, so that where the user moves it later is left alone.
  QRect frame = window_->frameGeometry();
  const int dw = frame.width() - window_->width();
  const int dh = frame.height() - window_->height();
  if (dw <= 0 && dh <= 0) return;
  frame_fitted_ = true;
  fitting_ = true;
  const QRect room = AvailableArea();
  if (!room.contains(frame)) {
    const double fit = std::min(static_cast<double>(room.width() - dw) / kWindowWidth,
                                static_cast<double>(room.height() - dh) / kWindowHeight);
    if (fit < scale_) {
      Relayout(fit);
      window_->setFixedSize(qRound(kWindowWidth * scale_), qRound(kWindowHeight * scale_));
      frame = QRect(frame.topLeft(), window_->size() + QSize(dw, dh));
    }
    frame.moveLeft(std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() + 1 - frame.width())));
    frame.moveTop(std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() + 1 - frame.height())));
    window_->move(frame.topLeft());
  }
  fitting_ = false;
}

void QtDesktop::Relayout(double scale) {
  scale_ = scale;
  font_factor_ = scale_ / font_scale_;
  client_area_->scale = scale_;
  window_->setFont(ScaledFont(QApplication::font()));
  for (const auto& [id, button] : buttons_) button->setGeometry(Scaled(button_rects_[id]));
  for (const auto& [id, box] : lists_) box->setGeometry(Scaled(list_frame_rects_[id]));
  status_area_->setGeometry(Scaled(Rect{0, 0, kProgressRect.right, kStatusBottom}));
  note_->setFont(NoteFont());
  deep_line_->setFont(NoteFont());
  PlaceBand();
  UpdateFocusRing();
  client_area_->update();
}

QFont QtDesktop::NoteFont() const {
  // As the status lines are painted, at the layout's scale.
  QFont font = StatusFont();
  font.setPixelSize(std::max(1, qRound(font.pixelSize() * scale_)));
  return font;
}

QRect QtDesktop::AvailableArea() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, kWindowWidth, kWindowHeight);
}

void QtDesktop::ChooseScale() {
  // Laid out at the font's scale, never below the work logic's pixels; where
  // that is larger than the working area (title bar and menu included), one
  // smaller factor for positions, sizes and fonts makes it fit.
  const double font_scale =
      std::max(1.0, QFontMetricsF(QApplication::font()).height() / kReferenceFontHeight);
  const QRect room = AvailableArea();
  const double fit = std::min(static_cast<double>(room.width()) / kWindowWidth,
                              static_cast<double>(room.height()) / kWindowHeight);
  font_scale_ = font_scale;
  scale_ = std::min(font_scale, fit);
  font_factor_ = scale_ / font_scale;
}

QRect QtDesktop::Scaled(const Rect& r) const {
  if (scale_ == 1.0) return ToQt(r);
  const QPoint top_left(qRound(r.left * scale_), qRound(r.top * scale_));
  const QPoint bottom_right(qRound(r.right * scale_), qRound(r.bottom * scale_));
  return QRect(top_left, bottom_right - QPoint(1, 1));
}

QFont QtDesktop::ScaledFont(QFont font) const {
  if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * font_factor_);
  else font.setPixelSize(std::max(1, qRound(font.pixelSize() * font_factor_)));
  return font;
}

void QtDesktop::ApplyTabOrder() {
  // Source List, Exclude Lists, Set Folder to Scan, Create New List or
  // Cancel, Create Mailing List, Rename List, Merge, Delete: the boxes, then
  // the buttons from the top. Made anew, a widget would go to the end.
  std::vector<QWidget*> order;
  for (int id : {ID_LISTS_BOX, ID_EXCLUDE_BOX})
    if (QListWidget* box = List(id)) order.push_back(box);
  for (int id : {ID_SET_FOLDER, ID_CREATE_LIST, ID_CANCEL, ID_MAILING_LIST, ID_RENAME, ID_MERGE, ID_DELETE})
    if (QPushButton* b = button(id)) order.push_back(b);
  for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void QtDesktop::ShowHelp() {
  if (!help_) {
    help_ = new QTextBrowser;
    help_->setObjectName(QStringLiteral("helpViewer"));
    help_->setWindowTitle(QStringLiteral("Velnor E-Mail Extractor Help"));
    help_->setWindowIcon(QIcon(QString::fromLatin1(kIcon)));
    // A window of its own, which Esc and Ctrl+W close also where no window
    // manager gives it a close button.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
      auto* shortcut = new QShortcut(key, help_);
      shortcut->setContext(Qt::WindowShortcut);
      connect(shortcut, &QShortcut::activated, this, [this] {
        help_->close();
        ReturnFocus(window_.get());
      });
    }
  }
  // Centred over the main window, and never larger than the screen.
  const QScreen* screen = window_ != nullptr ? window_->screen() : QGuiApplication::primaryScreen();
  const QRect room = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const QSize size(std::min(640, room.width() * 9 / 10), std::min(560, room.height() * 9 / 10));
  help_->resize(size);
  QRect place(QPoint(0, 0), size);
  place.moveCenter(window_ != nullptr ? window_->frameGeometry().center() : room.center());
  place.moveLeft(std::clamp(place.left(), room.left(), room.right() + 1 - place.width()));
  place.moveTop(std::clamp(place.top(), room.top(), room.bottom() + 1 - place.height()));
  help_->move(place.topLeft());
  // Always at its contents, the top of the page, however far the user read
  // last time.
  help_->setSource(QUrl(QString::fromLatin1(kHelpPage)));
  help_->verticalScrollBar()->setValue(0);
  help_->show();
  help_->raise();
  help_->activateWindow();
}

}  // namespace velnor
