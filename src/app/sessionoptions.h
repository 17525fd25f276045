#pragma once

#include "app/options.h"

#include <QObject>
#include <exception>
#include <functional>

namespace ornivex::app {

class SettingsStore;

// The one owner of the option values. A change reaches the run's copy at once, is written to
// settings.ini when the option is kept there and a store is open, and is announced, so that the
// window's controls follow it.
class SessionOptions final : public QObject {
    Q_OBJECT

public:
    explicit SessionOptions(Options start = StartOptions(), QObject* parent = nullptr);

    const Options& values() const { return m_values; }
    bool flag(Option id) const { return m_values.*RowOf(id).flag; }
    const QString& text(Option id) const { return m_values.*RowOf(id).text; }
    int number(Option id) const { return m_values.*RowOf(id).number; }
    // What run threads read.
    const engine::SharedOptions& shared() const { return m_shared; }

    // Changes an option as a user would. Throws FileError when settings.ini cannot be written; the value
    // stays changed.
    void setFlag(Option id, bool on);
    void setText(Option id, const QString& text);
    void setNumber(Option id, int value);
    // The extra request headers, which settings.ini never holds (Session keeps them in their own file).
    void setHeaders(engine::HeaderRules rules);

    // Start-up: applies every kept option from store in the rows' order, as if a user set it, and writes
    // every later change there. A failed write goes to failed and the next option still loads.
    void load(SettingsStore& store, const QString& desktopFolder,
              const std::function<void(std::exception_ptr)>& failed);

signals:
    void changed(ornivex::app::Option id);

private:
    // Changes one field of the option's row, as a user would.
    template <typename T> void set(Option id, T Options::*field, const T& value);
    void apply(const OptionRow& row, bool write);

    Options m_values;
    engine::SharedOptions m_shared;
    SettingsStore* m_store = nullptr;
};

} // namespace ornivex::app
