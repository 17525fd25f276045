/*
 * Sets up the shared file-option form for the cookies file, with a refusal() that looks at the
 * file's state but not at its contents.
 */
#include "ui/cookiesdialog.h"

#include <QFileInfo>

namespace ornivex::ui {

TCookiesForm::TCookiesForm(app::Session& session, Desktop& desktop, QWidget* parent)
    : TFileOptionForm(session, desktop, parent, app::Option::CookiesFile,
                      {"CookiesForm", tr("Cookies"),
                       tr("&Cookies file (cookies.txt as browsers export it), read at the start of "
                          "each run.\nIts cookies go only to the hosts it names. Empty: no cookies."),
                       tr("Cookies file"), tr("Cookie files (*.txt);;All files (*)")}) {
}

QString TCookiesForm::refusal(const QString& path) const {
    const QFileInfo file(path);
    // Tested first so that a missing file gets its own message; isFile() below then turns away
    // folders, which do exist.
    if (!file.exists())
        return tr("The cookies file %1 does not exist.").arg(path);
    if (!file.isFile() || !file.isReadable())
        return tr("The cookies file %1 is not a file that can be read.").arg(path);
    return {};
}

} // namespace ornivex::ui
