// SPDX-License-Identifier: MIT
#pragma once
// Texts cross into Qt as UTF-8, the file names' encoding here.

#include <QColor>
#include <QRect>
#include <QString>
#include <string>

#include "platform/desktop.h"

namespace velnor {

inline QString ToQt(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
inline std::string FromQt(const QString& text) { return text.toUtf8().toStdString(); }
inline QColor ToQt(Color c) { return QColor(c.red, c.green, c.blue); }
// Our rectangles exclude their right and bottom edges.
inline QRect ToQt(const Rect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

}  // namespace velnor
