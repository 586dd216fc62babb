// SPDX-License-Identifier: MIT
#include "desktop/qt_desktop.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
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
#include "desktop/list_details_window.h"
#include "desktop/qt_dialog.h"
#include "desktop/qt_text.h"

// The resources live in a static library: they must be registered by hand.
static void InitVelnorResources() { Q_INIT_RESOURCE(velnor); }

namespace velnor {
namespace {

constexpr const char* kHelpPage = "qrc:/velnor-extractor.html";
constexpr const char* kIcon = ":/icon/101.png";

// The thin bar of a running scan, in the free band between the status area
// (bottom 155) and the labels and buttons (top 175).
constexpr Rect kProgressRect{20, 162, 615, 168};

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
// of the window being repainted.
class QtSurface final : public IDrawingSurface {
 public:
  explicit QtSurface(QPainter& painter) : painter_(painter) {}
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
    painter_.drawText(QPoint(x, y + painter_.fontMetrics().ascent()), QString::fromUtf8(text, length));
  }

 private:
  QPainter& painter_;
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
    setPalette(palette);
    setAutoFillBackground(true);  // the erase of an invalidated part
  }
  std::function<void(IDrawingSurface&)> paint;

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
    painter.setFont(font_);
    QtSurface surface(painter);
    if (paint) paint(surface);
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
  void closeEvent(QCloseEvent* event) override {
    // The work logic decides whether the program ends, through PostQuit.
    event->ignore();
    if (on_close) on_close();
  }
};

QtDesktop::QtDesktop() {
  InitVelnorResources();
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
  dialog_palette_ = QApplication::palette();
}

QtDesktop::~QtDesktop() {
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
  window_->setWindowTitle(ToQt(title));
  window_->setWindowIcon(QIcon(QString::fromLatin1(kIcon)));
  window_->move(rect.left, rect.top);
  window_->setFixedSize(rect.right - rect.left, rect.bottom - rect.top);

  const auto add_item = [this](QMenu* menu, const char* text, int command_id) {
    QAction* action = menu->addAction(QString::fromLatin1(text));
    action->setObjectName(QStringLiteral("menu%1").arg(command_id));
    connect(action, &QAction::triggered, this, [this, command_id] { Command(command_id); });
  };
  QMenu* options = window_->menu_bar->addMenu(QStringLiteral("&Options"));
  add_item(options, "&Set Options\t<F5>", ID_SET_OPTIONS);
  add_item(options, "&Open Output Folder", ID_OPEN_OUTPUT_FOLDER);
  add_item(options, "E&xit", ID_EXIT);
  QMenu* help = window_->menu_bar->addMenu(QStringLiteral("&Help"));
  add_item(help, "&Help\t<F1>", ID_HELP);
  add_item(help, "&About", ID_ABOUT);

  progress_ = new QProgressBar(client_area_);
  progress_->setObjectName(QStringLiteral("scanProgress"));
  progress_->setGeometry(ToQt(kProgressRect));
  progress_->setTextVisible(false);
  progress_->setFocusPolicy(Qt::NoFocus);
  progress_->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: rgb(40, 40, 40); }"
                                          "QProgressBar::chunk { background: rgb(30, 250, 0); }"));
  progress_->hide();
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
  if (dw > 0 || dh > 0) window_->setFixedSize(kWindowWidth - dw, kWindowHeight - dh);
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
  if (buttons == Buttons::kYesNo) box.setDefaultButton(QMessageBox::Yes);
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
  box->setGeometry(ToQt(rect));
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
  return true;
}

void QtDesktop::DestroyListBox(int control_id) {
  QListWidget* box = List(control_id);
  if (box == nullptr) return;
  lists_.erase(control_id);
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
  auto* button = new QPushButton(ToQt(caption), client_area_);
  button->setObjectName(QStringLiteral("id%1").arg(command_id));
  button->setGeometry(ToQt(rect));
  button->setEnabled(enabled);
  connect(button, &QPushButton::clicked, this, [this, command_id] { Command(command_id); });
  button->show();
  buttons_[command_id] = button;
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
  invalid_ += ToQt(rect);
  client_area_->update(ToQt(rect));
}

void QtDesktop::PaintNow() {
  if (client_area_ == nullptr || invalid_.isEmpty()) return;
  const QRegion region = invalid_;
  invalid_ = QRegion();
  client_area_->repaint(region);
}

void QtDesktop::OpenAddress(const std::string& url) { QDesktopServices::openUrl(QUrl(ToQt(url))); }

void QtDesktop::OpenFolder(const std::string& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(ToQt(path))); }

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
  if (progress_->isVisible() != running) progress_->setVisible(running);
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
