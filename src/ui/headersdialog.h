#pragma once

#include "engine/headerrules.h"

#include <QDialog>
#include <optional>

class QTableWidget;

namespace ornivex::app {
class Session;
}

namespace ornivex::ui {

class Desktop;

// Options > "Headers...": extra request headers, one a row (host pattern, name, value). Values of secret
// headers (credentials, cookies, tokens, keys, passwords) are shown masked. A row that could not be sent
// as typed is refused with its reason when the user accepts; accepted rows go to the session, which keeps
// them in their owner-only file.
class THeadersForm final : public QDialog {
    Q_OBJECT

public:
    void accept() override;

    THeadersForm(app::Session& session, Desktop& desktop, QWidget* parent);

    QTableWidget* Grid1;

    // The rules as the table holds them; nothing, with the first refused row's reason, when one is refused.
    std::optional<engine::HeaderRules> rules(QString& error) const;
    // Whether the value cell of the row is shown masked.
    bool masked(int row) const;

private:
    void addRow(const engine::HeaderRule& rule);

    app::Session& m_session;
    Desktop& m_desktop;
};

} // namespace ornivex::ui
