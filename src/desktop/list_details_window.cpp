// SPDX-License-Identifier: MIT
#include "desktop/list_details_window.h"
#include "desktop/qt_desktop.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/qt_text.h"

namespace velnor {
namespace {

// Turns ready-made figures about a list's domains into a bar chart, and opens that chart from the
// context menu of a list box. The filter on the box tells the client which row was chosen, and
// QtDesktop::ShowListDetails builds the window from the figures it is given. One helper makes the
// bars from those figures for measuring, for the accessible description and for painting, so all
// three agree on rows and order. One painting routine serves both the screen and the picture,
// whose PNG bytes leave through the client.
constexpr int kMargin = 12;
constexpr int kBarHeight = 18;
constexpr int kBarGap = 6;
constexpr int kBarSpan = 260;  // the longest bar
const QColor kChartBackground(255, 255, 255);
const QColor kBarColor(52, 101, 164);
const QColor kOtherColor(136, 138, 133);
const QColor kTextColor(30, 30, 30);

// One row of the chart. tenths is the share in the unit PercentText takes; other marks the row
// that gathers the remaining domains, which Paint draws in grey.
struct Bar {
  QString label;
  std::int64_t count;
  int tenths;
  bool other;
};

// Keeps the order of d.top and adds the gathered rest last, only when it holds a domain: three top
// domains with five others give four bars. Without domains the result is empty, and sizeHint and
// Paint each allow for that.
std::vector<Bar> BarsOf(const CListDetails& d) {
  std::vector<Bar> bars;
  for (const CDomainShare& s : d.top) bars.push_back({ToQt(s.domain), s.count, s.tenths, false});
  if (d.other_domains > 0) bars.push_back({ToQt(OtherDomainsLabel(d.other_domains)), d.other.count, d.other.tenths, true});
  return bars;
}

// Both the measuring and the painting take the text from here, so the room reserved fits what is
// drawn.
QString Figures(const Bar& bar) {
  return QString::number(bar.count) + QStringLiteral("  ") + ToQt(PercentText(bar.tenths));
}

// Opens the menu for the box's item the event is about.
class CListMenuFilter final : public QObject {
 public:
  // The box is also the QObject parent, so the filter is deleted with it and needs no other owner.
  CListMenuFilter(QListWidget* box, int control_id, std::function<IWindowClient*()> client)
      : QObject(box), box_(box), control_id_(control_id), client_(std::move(client)) {}

  // Every context menu event ends here, even one over empty space, so the box never handles it as
  // well; all other events go on as usual.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ContextMenu) return QObject::eventFilter(watched, event);
    auto* menu_event = static_cast<QContextMenuEvent*>(event);
    // A click names the item under the pointer; the menu key the current one.
    QListWidgetItem* item = nullptr;
    QPoint at;
    if (menu_event->reason() == QContextMenuEvent::Mouse) {
      // The event may have reached the box or its viewport, whose origins differ. Going through
      // the global position gives the viewport coordinates that itemAt expects in both cases.
      const QPoint in_viewport = box_->viewport()->mapFromGlobal(menu_event->globalPos());
      item = box_->itemAt(in_viewport);
      at = menu_event->globalPos();
    } else {
      item = box_->currentItem();
      if (item != nullptr) at = box_->viewport()->mapToGlobal(box_->visualItemRect(item).center());
    }
    if (item == nullptr) return true;
    // The row is read before exec, which runs its own event loop: the box may be refilled
    // meanwhile, and the item pointer would then be gone.
    const int index = box_->row(item);
    QMenu menu(box_);
    menu.setObjectName(QStringLiteral("listDetailsMenu"));
    QAction* details = menu.addAction(QStringLiteral("List Details\u2026"));
    details->setObjectName(QStringLiteral("listDetails"));
    bool chosen = false;
    // exec returns only once the menu is closed, so the captured flag is alive whenever the action
    // fires, and the client is called with the menu already off the screen.
    QObject::connect(details, &QAction::triggered, &menu, [&chosen] { chosen = true; });
    menu.exec(at);
    if (chosen) {
      if (IWindowClient* client = client_()) client->OnListDetails(control_id_, index);
    }
    return true;
  }

 private:
  QListWidget* box_;
  int control_id_;
  std::function<IWindowClient*()> client_;
};

}  // namespace

QtDomainChart::QtDomainChart(const CListDetails& details, QWidget* parent) : QWidget(parent), details_(details) {
  setObjectName(QStringLiteral("domainChart"));
  setAccessibleName(QStringLiteral("Domains of %1").arg(ToQt(details.name)));
  // What the bars say, for a screen reader: one row after the other.
  QStringList rows;
  for (const Bar& bar : BarsOf(details)) rows << bar.label + QStringLiteral(" ") + Figures(bar);
  setAccessibleDescription(rows.join(QStringLiteral("; ")));
  // Measured once, with the font in use now; it keeps a layout from squeezing the bars or cutting
  // off the figures.
  setMinimumSize(sizeHint());
}

// With labels up to 100 pixels wide, figures up to 60 and three rows of 18, this gives 48 + 100 +
// 260 + 60 = 468 by 24 + 54 + 12 = 90. The spacing must be kept in step with Paint, which starts
// the bars two margins after the left edge plus the label width.
QSize QtDomainChart::sizeHint() const {
  const QFontMetrics metrics(font());
  int label = 0;
  int figures = 0;
  const std::vector<Bar> bars = BarsOf(details_);
  for (const Bar& bar : bars) {
    label = std::max(label, metrics.horizontalAdvance(bar.label));
    figures = std::max(figures, metrics.horizontalAdvance(Figures(bar)));
  }
  // An empty chart still needs one row, for the words Paint puts there.
  const int rows = std::max<int>(1, static_cast<int>(bars.size()));
  const int row = std::max(kBarHeight, metrics.height());
  return QSize(kMargin * 4 + label + kBarSpan + figures, kMargin * 2 + rows * row + (rows - 1) * kBarGap);
}

void QtDomainChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter, rect());
}

QImage QtDomainChart::Render() const {
  // The larger of widget and hint in each direction, so the picture has room for every bar even
  // before the window was laid out.
  QImage image(size().expandedTo(sizeHint()), QImage::Format_ARGB32);
  image.fill(kChartBackground);
  QPainter painter(&image);
  // A painter on an image does not start with the widget's font, and the hint above was measured
  // with that one.
  painter.setFont(font());
  Paint(painter, QRect(QPoint(0, 0), image.size()));
  return image;
}

void QtDomainChart::Paint(QPainter& painter, const QRect& area) const {
  painter.fillRect(area, kChartBackground);
  painter.setRenderHint(QPainter::Antialiasing, false);
  const QFontMetrics metrics(painter.font());
  const std::vector<Bar> bars = BarsOf(details_);
  int label_width = 0;
  for (const Bar& bar : bars) label_width = std::max(label_width, metrics.horizontalAdvance(bar.label));
  const int row = std::max(kBarHeight, metrics.height());
  // The bars share one scale: the largest count fills the span.
  std::int64_t largest = 1;
  // Starting from 1 keeps the division below defined when every count is zero.
  for (const Bar& bar : bars) largest = std::max(largest, bar.count);
  const int bar_left = area.left() + kMargin * 2 + label_width;
  int y = area.top() + kMargin;
  painter.setPen(kTextColor);
  if (bars.empty()) {
    painter.drawText(QRect(area.left() + kMargin, y, area.width() - 2 * kMargin, row), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("No addresses"));
    return;
  }
  for (const Bar& bar : bars) {
    const QRect label_rect(area.left() + kMargin, y, label_width, row);
    painter.drawText(label_rect, Qt::AlignRight | Qt::AlignVCenter, bar.label);
    // A count of 30 beside a largest of 120 gives 30 * 260 / 120 = 65 pixels. A count of 1 beside
    // 1000 comes to 0 and is raised to 1, so a small domain still shows.
    const int length = std::max(1, static_cast<int>(bar.count * kBarSpan / largest));
    // A font taller than the bar makes the row taller, and the bar is centred in it: a row of 24
    // moves it down by 3.
    painter.fillRect(QRect(bar_left, y + (row - kBarHeight) / 2, length, kBarHeight), bar.other ? kOtherColor : kBarColor);
    painter.drawText(QRect(bar_left + length + kMargin / 2, y, area.right() - bar_left - length, row),
                     Qt::AlignLeft | Qt::AlignVCenter, Figures(bar));
    y += row + kBarGap;
  }
}

QtListDetailsWindow::QtListDetailsWindow(const CListDetails& details, IWindowClient* client, QWidget* parent)
    : QDialog(parent), details_(details), client_(client) {
  setObjectName(QStringLiteral("listDetailsWindow"));
  // The window deletes itself when closed, so whoever opened it must not keep a pointer beyond
  // that.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("List Details: %1").arg(ToQt(details.name)));
  auto* layout = new QVBoxLayout(this);
  auto* addresses = new QLabel(QStringLiteral("Addresses: %1").arg(details.addresses), this);
  addresses->setObjectName(QStringLiteral("addresses"));
  auto* domains = new QLabel(QStringLiteral("Domains: %1").arg(details.domains), this);
  domains->setObjectName(QStringLiteral("domains"));
  chart_ = new QtDomainChart(details, this);
  auto* buttons = new QHBoxLayout;
  auto* save = new QPushButton(QStringLiteral("&Save as PNG\u2026"), this);
  save->setObjectName(QStringLiteral("savePng"));
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setObjectName(QStringLiteral("close"));
  close->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(close);
  layout->addWidget(addresses);
  layout->addWidget(domains);
  layout->addWidget(chart_, 1);
  layout->addLayout(buttons);
  connect(save, &QPushButton::clicked, this, [this] { SaveWithDialog(); });
  connect(close, &QPushButton::clicked, this, &QDialog::close);
}

std::string QtListDetailsWindow::PngBytes() const {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  chart_->Render().save(&buffer, "PNG");
  return bytes.toStdString();
}

// Without a client nothing is saved.
void QtListDetailsWindow::SaveTo(const QString& path) {
  if (client_ != nullptr) client_->OnSaveListChart(FromQt(path), PngBytes());
}

void QtListDetailsWindow::SaveWithDialog() {
  const QString proposal = QDir::home().filePath(ToQt(details_.name) + QStringLiteral(".png"));
  const QString path =
      QFileDialog::getSaveFileName(this, QStringLiteral("Save Chart as PNG"), proposal, QStringLiteral("PNG pictures (*.png)"));
  // Cancelling the dialog gives an empty path.
  if (!path.isEmpty()) SaveTo(path);
}

void InstallListDetailsMenu(QListWidget* box, int control_id, std::function<IWindowClient*()> client) {
  auto* filter = new CListMenuFilter(box, control_id, std::move(client));
  // The menu key goes to the box, which has the focus, and a right click to the viewport inside
  // it, so the filter must watch both.
  box->installEventFilter(filter);
  box->viewport()->installEventFilter(filter);
}

}  // namespace velnor

namespace velnor {

void QtDesktop::ShowListDetails(const CListDetails& details) {
  // Beside the main window, not modal: the work goes on, and several lists
  // may be looked at side by side.
  auto* shown = new QtListDetailsWindow(details, client_, window());
  shown->setWindowFlag(Qt::Window);
  shown->show();
  shown->raise();
  shown->activateWindow();
}

}  // namespace velnor
