/*
 * Edits the session's extra request headers in a three-column table and saves them as one set. The
 * constructor adds a row for each existing rule; from then on the edits live in the table alone
 * until OK, when rules() turns the rows back into engine rules. Masking is decided from the
 * current text of the name cell, both when a value is painted and when its editor opens. Cancel
 * drops the edits and leaves the session unchanged.
 */
#include "ui/headersdialog.h"

#include "app/session.h"
#include "ui/desktop.h"
#include "ui/standarderror.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ornivex::ui {

namespace {

// The order has to match the header labels set in the constructor.
enum Column { HostColumn, NameColumn, ValueColumn };

// A cell that has no item reads as an empty string, the same as a blank one.
QString cell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().trimmed() : QString();
}

// Shows the value of a secret header as dots and edits it without echo, so that it never stands on the
// screen in the clear.
class MaskedValues final : public QStyledItemDelegate {
public:
    // The form is also the QObject parent, which deletes the delegate: a view does not take
    // ownership of the delegates set on it.
    explicit MaskedValues(THeadersForm& form) : QStyledItemDelegate(&form), m_form(form) {}

    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only the painted text is replaced; the item keeps the real value for editing and saving.
        // The dots number eight whatever the length, so they do not give it away. An empty value
        // stays visibly empty.
        if (m_form.masked(index.row()) && !option->text.isEmpty())
            option->text = QString(8, QChar(0x2022));
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // The echo mode is chosen as the editor opens, from the name the row has at that moment.
        if (auto* field = qobject_cast<QLineEdit*>(editor); field && m_form.masked(index.row()))
            field->setEchoMode(QLineEdit::Password);
        return editor;
    }

private:
    THeadersForm& m_form;
};

} // namespace

THeadersForm::THeadersForm(app::Session& session, Desktop& desktop, QWidget* parent)
    : QDialog(parent), m_session(session), m_desktop(desktop) {
    setObjectName(QStringLiteral("HeadersForm"));
    setWindowTitle(tr("Headers"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(tr("Extra request &headers. Host: example.com, *.example.com (it and "
                                "every name under it) or * (every host).\nA header is sent only "
                                "to the hosts its row names, never after a redirect to another."),
                             this);
    layout->addWidget(label);
    Grid1 = new QTableWidget(0, 3, this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setHorizontalHeaderLabels({tr("Host"), tr("Name"), tr("Value")});
    Grid1->horizontalHeader()->setStretchLastSection(true);
    Grid1->setItemDelegateForColumn(ValueColumn, new MaskedValues(*this));
    Grid1->setMinimumSize(520, 200);
    label->setBuddy(Grid1);
    layout->addWidget(Grid1);
    if (const auto& headers = m_session.options().values().headers)
        for (const engine::HeaderRule& rule : headers->rules())
            addRow(rule);
    // A changed name may make its value a secret, or no longer one.
    connect(Grid1, &QTableWidget::itemChanged, Grid1->viewport(), qOverload<>(&QWidget::update));

    auto* row = new QHBoxLayout;
    auto* add = new QPushButton(tr("&Add"), this);
    add->setObjectName(QStringLiteral("Button1"));
    auto* remove = new QPushButton(tr("&Remove"), this);
    remove->setObjectName(QStringLiteral("Button2"));
    row->addWidget(add);
    row->addWidget(remove);
    row->addStretch();
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(add, &QPushButton::clicked, this, [this] {
        // The host starts as "*", so rules() does not take an added row for an empty one unless
        // its host is cleared too.
        addRow({QStringLiteral("*"), {}, {}});
        Grid1->setCurrentCell(Grid1->rowCount() - 1, HostColumn);
        Grid1->editItem(Grid1->item(Grid1->rowCount() - 1, HostColumn));
    });
    connect(remove, &QPushButton::clicked, this, [this] {
        // The current row is -1 when no cell is current, as in an empty table.
        if (Grid1->currentRow() >= 0)
            Grid1->removeRow(Grid1->currentRow());
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &THeadersForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &THeadersForm::reject);
}

void THeadersForm::addRow(const engine::HeaderRule& rule) {
    const int row = Grid1->rowCount();
    Grid1->insertRow(row);
    Grid1->setItem(row, HostColumn, new QTableWidgetItem(rule.pattern));
    Grid1->setItem(row, NameColumn, new QTableWidgetItem(QString::fromUtf8(rule.name)));
    Grid1->setItem(row, ValueColumn, new QTableWidgetItem(QString::fromUtf8(rule.value)));
}

bool THeadersForm::masked(int row) const {
    // The name is trimmed as in rules(), so blanks around it make no difference to the masking.
    return engine::HeaderRules::IsSecret(cell(Grid1, row, NameColumn).toUtf8());
}

std::optional<engine::HeaderRules> THeadersForm::rules(QString& error) const {
    std::vector<engine::HeaderRule> rules;
    for (int row = 0; row < Grid1->rowCount(); ++row) {
        // Host and name lose their outer blanks, then the row is joined into one line for
        // ParseRule: "*.example.com", "X-Id" and "5" become "*.example.com X-Id: 5".
        const QString host = cell(Grid1, row, HostColumn), name = cell(Grid1, row, NameColumn);
        const QTableWidgetItem* value = Grid1->item(row, ValueColumn);
        if (host.isEmpty() && name.isEmpty() && (!value || value->text().isEmpty()))
            continue; // a row left empty
        // The value as typed: a line break at its end is refused, not trimmed away.
        std::optional<engine::HeaderRule> rule = engine::HeaderRules::ParseRule(
            host + u' ' + name + QStringLiteral(": ") + (value ? value->text() : QString()), true, error);
        if (!rule) {
            // Skipped rows still count, so the number matches the table: with row 1 empty and row
            // 2 refused, the message says row 2.
            error = tr("Row %1: %2").arg(row + 1).arg(error);
            return std::nullopt;
        }
        rules.push_back(std::move(*rule));
    }
    return engine::HeaderRules(std::move(rules));
}

void THeadersForm::accept() {
    QString error;
    const std::optional<engine::HeaderRules> entered = rules(error);
    if (!entered) {
        m_desktop.message(this, Desktop::Icon::Warning, windowTitle(), error);
        return;
    }
    // The flag turns true only after setHeaders() has returned. If that call fails, the dialog
    // stays open and the typed rows are not lost.
    bool saved = false;
    RunGuarded(m_desktop, this, [&] {
        m_session.setHeaders(*entered);
        saved = true;
    });
    if (saved)
        QDialog::accept();
}

} // namespace ornivex::ui
