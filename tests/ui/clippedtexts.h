#pragma once

#include <QStringList>

class QWidget;

namespace ornivex::test {

// The visible labels, buttons, check boxes and group boxes under `root` (itself included) that are
// narrower than their text needs, each as "objectName: text". A longer translation that no longer fits
// its fixed size or its window shows up here.
QStringList ClippedTexts(const QWidget* root);

} // namespace ornivex::test
