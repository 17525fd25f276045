/*
 * Finds widgets whose text is cut off by comparing the width each one has with the width its text
 * needs. ClippedTexts walks the root and all its descendants, asks NeededWidth for each visible
 * one and reports those that are too narrow. A need of 0 means nothing to check, and as no width
 * is below 0 such widgets drop out without a test of their own.
 */
#include "clippedtexts.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace ornivex::test {

namespace {

// The width the widget's text needs, or 0 when it has none to fit (a wrapped label, a picture).
int NeededWidth(const QWidget* widget, QString& text) {
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        if (label->wordWrap() || label->text().isEmpty() || label->textFormat() == Qt::RichText)
            return 0;
        text = label->text();
        return label->minimumSizeHint().width();
    }
    // Must come before the QAbstractButton branch: a push button is one too and would be measured
    // there by its full size hint.
    if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
        if (button->text().isEmpty())
            return 0;
        text = button->text();
        // A push button's size hint adds the style's generous margins; what must fit is its text and icon.
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        // The mnemonic mark takes no room on screen, so "&Save" is measured as "Save".
        return button->fontMetrics().horizontalAdvance(QString(text).remove(QLatin1Char('&'))) + icon + 4;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        if (button->text().isEmpty())
            return 0;
        text = button->text();
        return button->sizeHint().width();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        if (group->title().isEmpty())
            return 0;
        text = group->title();
        return group->fontMetrics().horizontalAdvance(QString(text).remove(QLatin1Char('&'))) + 16;
    }
    return 0;
}

} // namespace

QStringList ClippedTexts(const QWidget* root) {
    QStringList clipped;
    QList<const QWidget*> widgets{root};
    for (const QWidget* child : root->findChildren<const QWidget*>())
        widgets.append(child);
    for (const QWidget* widget : widgets) {
        // isVisibleTo asks whether the widget would show along with its window, so a window not
        // yet on screen can be checked too. The root is measured even when hidden.
        if (!widget->isVisibleTo(root->window()) && widget != root)
            continue;
        QString text;
        const int needed = NeededWidth(widget, text);
        // An exact fit passes: 120 needed in 120 is fine, 120 in 100 is listed as "(100 of 120
        // px)".
        if (needed > widget->width())
            clipped.append(QStringLiteral("%1: %2 (%3 of %4 px)")
                               .arg(widget->objectName(), text)
                               .arg(widget->width())
                               .arg(needed));
    }
    return clipped;
}

} // namespace ornivex::test
