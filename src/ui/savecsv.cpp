#include "ui/savecsv.h"

#include "engine/runreport.h"
#include "ui/desktop.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ornivex::ui {

void SaveCsvAs(Desktop& desktop, QWidget* parent, const QString& caption, const QByteArray& bytes) {
    const QString path =
        desktop.saveFileName(parent, caption, QCoreApplication::translate("SaveCsv", "CSV files (*.csv)"));
    if (path.isEmpty())
        return;
    // The dialog leaves this question to the window, so that it is asked once and tests can answer it.
    if (QFileInfo::exists(path) &&
        !desktop.askYesNo(
            parent, QCoreApplication::translate("SaveCsv", "Confirm Save As"),
            QCoreApplication::translate("SaveCsv", "%1 already exists.\nDo you want to replace it?")
                .arg(path)))
        return;
    QString error;
    if (!engine::RunReport::WriteFile(path, bytes, error))
        desktop.message(parent, Desktop::Icon::Error, QCoreApplication::translate("SaveCsv", "ERROR"), error);
}

} // namespace ornivex::ui
