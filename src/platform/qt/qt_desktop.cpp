#include "platform/qt/qt_desktop.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QIcon>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <functional>

#include "app/main_frame.h"
#include "platform/qt/qt_dialog.h"
#include "platform/qt/qt_text.h"

// The resources live in a static library: they must be registered by hand.
static void InitVelnorResources() { Q_INIT_RESOURCE(velnor); }

namespace velnor {
namespace {

constexpr const char* kHelpPage = "qrc:/velnor-extractor.html";
constexpr const char* kIcon = ":/icon/101.png";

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
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    QtSurface surface(painter);
    if (paint) paint(surface);
  }
};

class QtMainWindow final : public QWidget {
 public:
  QtMainWindow() {
    setObjectName(QStringLiteral("mainWindow"));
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

 protected:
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
  add_item(options, "E&xit", ID_EXIT);
  QMenu* help = window_->menu_bar->addMenu(QStringLiteral("&Help"));
  add_item(help, "&Help\t<F1>", ID_HELP);
  add_item(help, "&About", ID_ABOUT);
  return true;
}

bool QtDesktop::LoadAccelerators() {
  if (!window_) return false;
  // Window-wide, so that they reach the commands whichever control has the
  // focus; inside a modal dialog they do nothing, as that is another window.
  const struct {
    Qt::Key key;
    int command_id;
  } keys[] = {{Qt::Key_Delete, ID_DELETE_KEY}, {Qt::Key_F1, ID_HELP_KEY}, {Qt::Key_F5, ID_SET_OPTIONS}};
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
  box.setPalette(dialog_palette_);
  if (buttons == Buttons::kYesNo) box.setDefaultButton(QMessageBox::Yes);
  ++nesting_;
  const int pressed = box.exec();
  --nesting_;
  if (buttons == Buttons::kOk) return Answer::kOk;
  return pressed == QMessageBox::Yes ? Answer::kYes : Answer::kNo;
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
  box->addItem(MakeItem(text));
  list_index_[control_id].Added(text);
}

void QtDesktop::ListInsert(int control_id, int index, const std::string& text) {
  QListWidget* box = List(control_id);
  if (box == nullptr) return;
  box->insertItem(std::clamp(index, 0, box->count()), MakeItem(text));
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
  return true;
}

void QtDesktop::DestroyButton(int command_id) {
  const auto it = buttons_.find(command_id);
  if (it == buttons_.end()) return;
  QPushButton* button = it->second;
  buttons_.erase(it);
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
  return result;
}

bool QtDesktop::BrowseForFolder(const std::string& title, std::string& path) {
  // No owner window, as the folder browser has none; m_bBusy keeps the
  // work still meanwhile.
  ++nesting_;
  const QString chosen =
      QFileDialog::getExistingDirectory(nullptr, ToQt(title), QDir::homePath(), QFileDialog::ShowDirsOnly);
  --nesting_;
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

void QtDesktop::ShowHelp() {
  if (!help_) {
    help_ = new QTextBrowser;
    help_->setObjectName(QStringLiteral("helpViewer"));
    help_->setWindowTitle(QStringLiteral("Velnor E-Mail Extractor Help"));
    help_->setWindowIcon(QIcon(QString::fromLatin1(kIcon)));
    help_->resize(640, 560);
  }
  // Always at its contents, the top of the page, however far the user read
  // last time.
  help_->setSource(QUrl(QString::fromLatin1(kHelpPage)));
  help_->verticalScrollBar()->setValue(0);
  help_->show();
  help_->raise();
  help_->activateWindow();
}

}  // namespace velnor
