#include "ui/appicons.h"

#include <QApplication>

namespace ornivex::app {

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

} // namespace ornivex::app
