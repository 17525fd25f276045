/*
 * Turns a caught exception into a text and shows it in the error box.
 */
#include "ui/standarderror.h"

#include "app/fileerror.h"
#include "services/versionerror.h"
#include "ui/desktop.h"
#include "ui/errortext.h"

#include <QCoreApplication>

namespace ornivex::ui {

// Rethrows the error to sort it by type, so error must hold an exception. The program's own types
// are tried before std::exception, and anything else gives "Unknown error".
QString ErrorMessage(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const app::FileError& e) {
        return e.message();
    } catch (const services::VersionError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    return QCoreApplication::translate("StandardError", "Unknown error");
}

void ShowStandardError(Desktop& desktop, QWidget* parent, const std::exception_ptr& error) {
    desktop.message(parent, Desktop::Icon::Error, QString::fromLatin1(ApplicationTitle),
                    StandardErrorText(ErrorMessage(error)));
}

} // namespace ornivex::ui
