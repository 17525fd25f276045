#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace ornivex::ui {

class Desktop;

// Asks where to save a CSV file (and before one is replaced), then writes bytes there in one step; a
// failure is shown in an error box.
void SaveCsvAs(Desktop& desktop, QWidget* parent, const QString& caption, const QByteArray& bytes);

} // namespace ornivex::ui
