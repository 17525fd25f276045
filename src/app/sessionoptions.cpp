/*
 * Holds the option values and passes each change on. A setter finds its field through the option's
 * row, and set() drops a value that is already there; a new one goes to apply(), which also serves
 * load(). Headers take a shorter way: they reach the shared copy, but are neither announced nor
 * written.
 */
#include "app/sessionoptions.h"

#include "app/settingsstore.h"

namespace ornivex::app {

SessionOptions::SessionOptions(Options start, QObject* parent) : QObject(parent), m_values(std::move(start)) {
    // Gives run threads the start values even if no option ever changes.
    m_shared.set(m_values);
}

template <typename T> void SessionOptions::set(Option id, T Options::*field, const T& value) {
    if (m_values.*field == value)
        return;
    m_values.*field = value;
    apply(RowOf(id), true);
}

// The id must name an option of this kind: a row's pointers to the other kinds are null, which
// load() uses to tell the kinds apart. The same holds for setText() and setNumber().
void SessionOptions::setFlag(Option id, bool on) {
    set(id, RowOf(id).flag, on);
}

void SessionOptions::setText(Option id, const QString& text) {
    set(id, RowOf(id).text, text);
}

void SessionOptions::setNumber(Option id, int value) {
    set(id, RowOf(id).number, value);
}

void SessionOptions::setHeaders(engine::HeaderRules rules) {
    // No rules are kept as a null pointer, not as an empty set.
    m_values.headers =
        rules.empty() ? nullptr : std::make_shared<const engine::HeaderRules>(std::move(rules));
    m_shared.set(m_values);
}

void SessionOptions::apply(const OptionRow& row, bool write) {
    // The write comes last because it may throw: by then the shared copy and the listeners have
    // the new value.
    m_shared.set(m_values);
    emit changed(row.id);
    if (write && m_store && row.key)
        m_store->WriteSetting(QString::fromLatin1(row.key), StoredText(row, m_values));
}

void SessionOptions::load(SettingsStore& store, const QString& desktopFolder,
                          const std::function<void(std::exception_ptr)>& failed) {
    m_store = &store;
    // Every key is read before the first one is applied (and perhaps written back).
    const Options start = StartOptions();
    QStringList stored;
    // A row without a key adds an empty entry too, since the loop below looks up each text by its
    // option's id. The rows must therefore stand in the order of the ids, counted from 0.
    for (const OptionRow& row : OptionRows())
        stored.append(row.key ? store.ReadSetting(QString::fromLatin1(row.key), StoredText(row, start))
                              : QString());
    for (const OptionRow& row : OptionRows()) {
        if (!row.key)
            continue;
        const QString& text = stored.at(qsizetype(row.id));
        try {
            if (row.flag) {
                const bool on = LoadSwitch(row, text);
                // A value equal to the present one skips apply(), so it is not written back even
                // where the row has writtenAtLoad.
                if (m_values.*row.flag == on)
                    continue;
                m_values.*row.flag = on;
            } else if (row.number) {
                const int value = LoadNumber(row, text, start.*row.number);
                if (m_values.*row.number == value)
                    continue;
                m_values.*row.number = value;
            } else {
                const QString value = LoadText(row, text, desktopFolder);
                if (m_values.*row.text == value)
                    continue;
                m_values.*row.text = value;
            }
            apply(row, row.writtenAtLoad);
        } catch (...) {
            failed(std::current_exception());
        }
    }
}

} // namespace ornivex::app
