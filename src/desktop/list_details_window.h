// SPDX-License-Identifier: MIT
#pragma once
// List Details: the context menu of the list boxes that asks for it, and the
// window that shows a list's make-up by domain as a bar chart drawn with
// QPainter, with a button that saves the chart as a PNG picture. The numbers
// come worked out (CListDetails); the window only draws them, and hands the
// picture's bytes to the frame to save.

#include <QDialog>
#include <QImage>
#include <QWidget>
#include <functional>

#include "platform/desktop.h"

class QListWidget;

namespace velnor {

// The chart: one bar per named domain and one for the rest, each with its
// label, count and share.
class QtDomainChart final : public QWidget {
 public:
  QtDomainChart(const CListDetails& details, QWidget* parent);
  QSize sizeHint() const override;
  // The chart drawn into a picture of its size, on its own background.
  QImage Render() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Paint(QPainter& painter, const QRect& area) const;
  CListDetails details_;
};

class QtListDetailsWindow final : public QDialog {
 public:
  // client receives the chart to save; it must outlive the window.
  QtListDetailsWindow(const CListDetails& details, IWindowClient* client, QWidget* parent);
  const QtDomainChart* chart() const { return chart_; }
  // The chart's PNG bytes, as Save as PNG hands them on.
  std::string PngBytes() const;
  // Saves the chart at path through the client (tests call it without the
  // file dialog).
  void SaveTo(const QString& path);

 private:
  void SaveWithDialog();

  CListDetails details_;
  IWindowClient* client_;
  QtDomainChart* chart_ = nullptr;
};

// Gives box its context menu with "List Details…", for the item under the
// pointer (a right click) or the current item (the menu key); the choice
// goes to the client the function gives at that moment.
void InstallListDetailsMenu(QListWidget* box, int control_id, std::function<IWindowClient*()> client);

}  // namespace velnor
