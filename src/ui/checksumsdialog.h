#pragma once

#include "ui/fileoptiondialog.h"

namespace ornivex::ui {

// File > "Verify with Checksums...": the checksums file (as sha256sum and its kin write it) that every run
// verifies its files against; an empty field turns verifying off. Accepting sets the session's option.
class TChecksumsForm final : public TFileOptionForm {
    Q_OBJECT

public:
    TChecksumsForm(app::Session& session, Desktop& desktop, QWidget* parent);

protected:
    QString refusal(const QString& path) const override;
};

} // namespace ornivex::ui
