#pragma once

#include <QString>
#include <QStringList>
#include <mutex>
#include <optional>
#include <shared_mutex>

namespace ornivex::engine {

// The lines of the URL list as run threads see them. The window owns the editor and mirrors every
// change here; a run reads the count and single lines while the user goes on editing. A line index
// that no longer exists (lines removed during a run) reads as nothing.
class UrlList {
public:
    void setLines(QStringList lines) {
        std::unique_lock lock(m_mutex);
        m_lines = std::move(lines);
    }
    // Splits an editor's text on its line breaks (CR LF, LF or CR).
    void setText(const QString& text);
    QStringList lines() const {
        std::shared_lock lock(m_mutex);
        return m_lines;
    }
    qsizetype count() const {
        std::shared_lock lock(m_mutex);
        return m_lines.size();
    }
    std::optional<QString> line(qsizetype index) const {
        std::shared_lock lock(m_mutex);
        if (index < 0 || index >= m_lines.size())
            return std::nullopt;
        return m_lines.at(index);
    }

private:
    mutable std::shared_mutex m_mutex;
    QStringList m_lines;
};

} // namespace ornivex::engine
