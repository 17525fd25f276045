/*
 * Supplies the bundled application icon, theme icons looked up by name, and clipboard icons
 * painted in code where the theme has none. Painted icons go through one drawing routine on a
 * 16-unit grid, once for each size, so the shape is the same at every size. Colours are read from
 * the application palette at the time of the call, so an icon already painted keeps its colours if
 * the palette changes later.
 */
#include "ui/appicons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace ornivex::ui {

namespace {

// Draws a clipboard command on a 16 x 16 grid, in the palette's text colour, as a menu shows it.
void DrawClipboardCommand(QPainter& painter, ClipboardCommand command) {
    const QPalette palette = QApplication::palette();
    QPen pen(palette.color(QPalette::WindowText), 1.2);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const QBrush paper = palette.color(QPalette::Base);
    switch (command) {
    case ClipboardCommand::Cut:
        // Two blades crossing above two finger rings.
        painter.drawLine(QPointF(5.6, 9.6), QPointF(11.0, 1.5));
        painter.drawLine(QPointF(10.4, 9.6), QPointF(5.0, 1.5));
        painter.drawEllipse(QPointF(4.3, 12.3), 2.4, 2.4);
        painter.drawEllipse(QPointF(11.7, 12.3), 2.4, 2.4);
        break;
    case ClipboardCommand::Copy:
        // Two sheets, the copy in front.
        painter.setBrush(paper);
        // The brush fills both sheets, so the second rectangle hides the part of the first that it
        // overlaps, from (6, 5) to (10, 11). Drawn in the other order, the copy would lie behind.
        painter.drawRect(QRectF(2.5, 1.5, 7.5, 9.5));
        painter.drawRect(QRectF(6.0, 5.0, 7.5, 9.5));
        break;
    case ClipboardCommand::Paste: {
        // A clipboard with its clip and a sheet on it.
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(2.5, 2.5, 11.0, 12.5), 1.2, 1.2);
        painter.setBrush(palette.color(QPalette::WindowText));
        painter.drawRect(QRectF(5.5, 1.0, 5.0, 2.6));
        painter.setBrush(paper);
        painter.drawRect(QRectF(5.0, 6.0, 6.0, 7.0));
        break;
    }
    }
}

} // namespace

QIcon AppIcon() {
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/ornivex/icons/ornivex-%1.png").arg(size), QSize(size, size));
    return icon;
}

QIcon CommandIcon(const QString& themeName, QStyle::StandardPixmap fallback) {
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    return QApplication::style()->standardIcon(fallback);
}

QIcon CommandIcon(ClipboardCommand command) {
    static const char* const names[] = {"edit-cut", "edit-copy", "edit-paste"};
    // The command's value is the index, so the names must stay in the order of the enum.
    const QString themeName = QString::fromLatin1(names[int(command)]);
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    QIcon icon;
    for (const int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // At size 24 the factor is 1.5, so the 1.2 wide pen comes out 1.8 pixels wide.
        painter.scale(size / 16.0, size / 16.0);
        DrawClipboardCommand(painter, command);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace ornivex::ui
