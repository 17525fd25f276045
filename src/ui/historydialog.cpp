/*
 * Shows the download record as a searchable, sortable table and acts on the selected rows.
 * reload() reads the record into m_entries and builds a model row for each entry; a proxy filters
 * and sorts the rows, and the index kept in the Address cell leads from a view row back to its
 * entry. Reloading, searching and selecting all end in updateActions(), which enables the actions
 * and writes the count line. Downloading again is only announced by a signal, for its receiver to
 * carry out.
 */
#include "ui/historydialog.h"

#include "ui/desktop.h"
#include "ui/transfersmodel.h"

#include <QAction>
#include <QClipboard>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

namespace ornivex::ui {

namespace {

// What the proxy sorts by; the entry's place in m_entries is kept with the first cell.
constexpr int kSortRole = Qt::UserRole;
constexpr int kEntryRole = Qt::UserRole + 1;

// An outcome of "Failed" with the error "timeout" reads "Failed: timeout"; without an error the
// outcome stands alone.
QString outcomeText(const engine::HistoryEntry& entry) {
    const QString outcome = ShownOutcome(entry.outcome);
    return entry.error.isEmpty() ? outcome : outcome + QStringLiteral(": ") + entry.error;
}

} // namespace

HistoryDialog::HistoryDialog(const QString& recordPath, Desktop& desktop, QWidget* parent)
    : QDialog(parent), m_recordPath(recordPath), m_desktop(desktop), m_model(new QStandardItemModel(this)),
      m_filter(new QSortFilterProxyModel(this)), m_search(new QLineEdit(this)), m_table(new QTableView(this)),
      m_count(new QLabel(this)) {
    setObjectName(QStringLiteral("HistoryDialog"));
    setWindowTitle(tr("History"));
    setModal(false);
    auto* column = new QVBoxLayout(this);

    auto* searchRow = new QHBoxLayout;
    auto* searchLabel = new QLabel(tr("&Search:"), this);
    searchLabel->setBuddy(m_search);
    m_search->setObjectName(QStringLiteral("HistorySearch"));
    m_search->setAccessibleName(tr("Search the history"));
    m_search->setPlaceholderText(tr("Address, file, folder, date or outcome"));
    m_search->setClearButtonEnabled(true);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(m_search, 1);
    column->addLayout(searchRow);

    m_model->setHorizontalHeaderLabels(
        {tr("Address"), tr("File"), tr("Folder"), tr("Size"), tr("Date"), tr("Outcome")});
    m_filter->setSourceModel(m_model);
    // Column -1 makes the search look in every column. It compares the text shown in the cells,
    // not the sort keys or the tooltips.
    m_filter->setFilterKeyColumn(-1);
    m_filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_filter->setSortRole(kSortRole);
    m_table->setObjectName(QStringLiteral("HistoryTable"));
    m_table->setAccessibleName(tr("Download history"));
    m_table->setModel(m_filter);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setSortingEnabled(true);
    // The order is set while the table is empty. It also holds for the rows reload() appends,
    // because the proxy sorts dynamically by default.
    m_table->sortByColumn(Date, Qt::DescendingOrder);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideMiddle); // an address ends in its file name
    column->addWidget(m_table, 1);

    m_count->setObjectName(QStringLiteral("HistoryCount"));
    column->addWidget(m_count);

    // Adds each action to the table, where the ActionsContextMenu policy set below turns them into
    // the context menu.
    auto action = [this](const char* name, const QString& text, void (HistoryDialog::*handler)()) {
        auto* item = new QAction(text, this);
        item->setObjectName(QString::fromLatin1(name));
        connect(item, &QAction::triggered, this, handler);
        m_table->addAction(item);
        return item;
    };
    m_openFile = action("OpenHistoryFile", tr("&Open File"), &HistoryDialog::openFile);
    m_openFolder = action("OpenHistoryFolder", tr("Open Containing &Folder"), &HistoryDialog::openFolder);
    m_copyAddress = action("CopyHistoryAddress", tr("Co&py Address"), &HistoryDialog::copyAddress);
    m_downloadAgain = action("DownloadHistoryAgain", tr("Download &Again"), &HistoryDialog::askDownloadAgain);
    m_table->setContextMenuPolicy(Qt::ActionsContextMenu);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(tr("&Close"));
    for (QAction* item : {m_openFile, m_openFolder, m_copyAddress, m_downloadAgain}) {
        QPushButton* button = buttons->addButton(item->text(), QDialogButtonBox::ActionRole);
        button->setObjectName(item->objectName() + QStringLiteral("Button"));
        connect(button, &QPushButton::clicked, item, &QAction::trigger);
        // The button copies the action's state on each change. This link has to exist before
        // reload() runs at the end of the constructor, or the buttons would miss the first
        // disabling.
        connect(item, &QAction::changed, button, [item, button] { button->setEnabled(item->isEnabled()); });
    }
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);

    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filter->setFilterFixedString(text);
        // A search changes the number of rows shown even when the selection stays the same, so the
        // count line is refreshed here.
        updateActions();
    });
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &HistoryDialog::updateActions);
    // Activating a row, by double-click or Enter depending on the platform, opens its file under
    // the same condition as the action.
    connect(m_table, &QTableView::activated, this, [this] {
        if (m_openFile->isEnabled())
            openFile();
    });
    resize(900, 480);
    reload();
}

void HistoryDialog::reload() {
    m_entries.clear();
    // A missing record is not an error: the flag stays true, m_entries stays empty and the count
    // line reads "0 lines".
    m_readable = true;
    // Only a record that is there is opened: looking at the history makes none.
    if (QFileInfo::exists(m_recordPath)) {
        engine::DownloadRecord record(m_recordPath);
        m_readable = record.usable();
        m_entries = record.history();
        record.finish();
    }
    m_model->removeRows(0, m_model->rowCount());
    const QLocale locale;
    const int count = int(m_entries.size());
    // The position i gives the date column its sort key: three entries get 3, 2 and 1, so the
    // descending order set at the start shows them as history() returned them.
    for (int i = 0; i < count; ++i) {
        const engine::HistoryEntry& e = m_entries[size_t(i)];
        // Cells and sort keys are indexed by the column constants, so both lists have to keep
        // their order. A negative size shows as blank, but its raw number is still the sort key
        // and puts it before a size of 0.
        const QString cells[ColumnCount] = {
            e.address,
            e.file.isEmpty() ? QString() : QFileInfo(e.file).fileName(),
            e.folder,
            e.size < 0 ? QString() : locale.formattedDataSize(e.size),
            locale.toString(QDateTime::fromSecsSinceEpoch(e.time), QLocale::ShortFormat),
            outcomeText(e)};
        // The date sorts by the entry's place, which is the order the lines ended in whatever the clock did.
        const QVariant sortKeys[ColumnCount] = {e.address, cells[File], e.folder,
                                                e.size,    count - i,   cells[Outcome]};
        QList<QStandardItem*> row;
        for (int c = 0; c < ColumnCount; ++c) {
            auto* item = new QStandardItem(cells[c]);
            item->setData(sortKeys[c], kSortRole);
            row << item;
        }
        // Only the Address cell carries the index, which is why selectedEntries() asks for the
        // selected rows in that column.
        row[Address]->setData(i, kEntryRole);
        row[Address]->setToolTip(e.address);
        // The cell shows just the file name; the tooltip gives the full path.
        row[File]->setToolTip(e.file);
        row[Outcome]->setToolTip(outcomeText(e));
        m_model->appendRow(row);
    }
    m_table->resizeColumnsToContents();
    // Long addresses and folders are capped so that they do not push the other columns out of
    // view: a width of 900 becomes 300, one of 120 stays.
    for (int c : {Address, Folder})
        m_table->setColumnWidth(c, std::min(m_table->columnWidth(c), 300));
    updateActions();
}

// The pointers lead into m_entries and are valid only until the next reload().
std::vector<const engine::HistoryEntry*> HistoryDialog::selectedEntries() const {
    QModelIndexList rows = m_table->selectionModel()->selectedRows(Address);
    // The selection model promises no order, so the rows are sorted by their place in the view;
    // copied addresses then come out as they stand on the screen.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<const engine::HistoryEntry*> selected;
    for (const QModelIndex& row : rows) {
        // A view row is a proxy row, which sorting and filtering move about, so it is mapped to
        // the source model before the index is read. The bounds check keeps the access inside
        // m_entries.
        const int i = m_filter->mapToSource(row).data(kEntryRole).toInt();
        if (i >= 0 && i < int(m_entries.size()))
            selected.push_back(&m_entries[size_t(i)]);
    }
    return selected;
}

// Gives a path only when exactly one row is selected and its file exists at this moment; otherwise
// the result is empty, which disables the action.
QString HistoryDialog::selectedFile() const {
    const std::vector<const engine::HistoryEntry*> selected = selectedEntries();
    if (selected.size() != 1 || selected.front()->file.isEmpty() ||
        !QFileInfo(selected.front()->file).isFile())
        return {};
    return selected.front()->file;
}

QString HistoryDialog::selectedFolder() const {
    const std::vector<const engine::HistoryEntry*> selected = selectedEntries();
    if (selected.size() != 1)
        return {};
    const engine::HistoryEntry& e = *selected.front();
    // A file path takes precedence: /d/a.zip gives /d, even if the file itself has since been
    // deleted. The entry's own folder serves only when no file is recorded.
    const QString folder = e.file.isEmpty() ? e.folder : QFileInfo(e.file).absolutePath();
    return QFileInfo(folder).isDir() ? folder : QString();
}

void HistoryDialog::updateActions() {
    const bool any = m_table->selectionModel()->hasSelection();
    m_openFile->setEnabled(!selectedFile().isEmpty());
    m_openFolder->setEnabled(!selectedFolder().isEmpty());
    m_copyAddress->setEnabled(any);
    m_downloadAgain->setEnabled(any);
    const int shown = m_filter->rowCount(), all = m_model->rowCount();
    // An unreadable record takes precedence over the counts. Otherwise a search that leaves 3 of
    // 10 rows reads "3 of 10 lines", and one that hides none reads "10 lines".
    m_count->setText(!m_readable    ? tr("The record of downloads (%1) cannot be read.").arg(m_recordPath)
                     : shown == all ? tr("%1 lines").arg(all)
                                    : tr("%1 of %2 lines").arg(shown).arg(all));
}

void HistoryDialog::openFile() {
    // The file is looked up again here, as it may have gone since the action was enabled.
    if (const QString file = selectedFile(); !file.isEmpty())
        m_desktop.openUrl(QUrl::fromLocalFile(file));
}

void HistoryDialog::openFolder() {
    if (const QString folder = selectedFolder(); !folder.isEmpty())
        m_desktop.openUrl(QUrl::fromLocalFile(folder));
}

void HistoryDialog::copyAddress() {
    // Repeated addresses are kept, one line for each selected row.
    QStringList addresses;
    for (const engine::HistoryEntry* e : selectedEntries())
        addresses << e->address;
    if (!addresses.isEmpty())
        QGuiApplication::clipboard()->setText(addresses.join(u'\n'));
}

void HistoryDialog::askDownloadAgain() {
    QStringList addresses;
    QSet<QString> seen;
    for (const engine::HistoryEntry* e : selectedEntries())
        if (!seen.contains(e->address)) {
            // Each address is sent once, at its first place in the view: a, b, a becomes a, b.
            seen.insert(e->address);
            addresses << e->address;
        }
    if (!addresses.isEmpty())
        emit downloadAgain(addresses);
}

} // namespace ornivex::ui
