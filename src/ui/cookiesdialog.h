#pragma once

#include "ui/fileoptiondialog.h"

namespace ornivex::ui {

// Options > "Cookies...": the cookies.txt file whose cookies every run sends; an empty field turns
// cookies off. Accepting sets the session's option.
class TCookiesForm final : public TFileOptionForm {
    Q_OBJECT

public:
    TCookiesForm(app::Session& session, Desktop& desktop, QWidget* parent);

protected:
    QString refusal(const QString& path) const override;
};

} // namespace ornivex::ui
