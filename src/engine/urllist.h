#pragma once

#include "engine/linesource.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <mutex>
#include <optional>
#include <shared_mutex>

namespace ornivex::engine {

// The lines of the URL list as run threads see them. The window owns the editor and mirrors every
// change here; a run reads the count and single lines while the user goes on editing. A line index
// that no longer exists (lines removed during a run) reads as nothing.
//
// The list is kept as the editor's blocks: the text between line breaks, so a text of n breaks has n + 1
// blocks. Every block is a line, except a last block that is empty (the text ended with a line break).
class UrlList final : public LineSource {
public:
    UrlList() : m_blocks(1) {}

    // Every entry is a line (each as if followed by a line break).
    void setLines(QStringList lines);
    // The editor's blocks (see above); an empty list is one empty block.
    void setBlocks(QStringList blocks);
    // Splits an editor's text on its line breaks (CR LF, LF or CR).
    void setText(const QString& text);
    // Blocks [first, first + removed) become `blocks`: one change of the editor, whatever its size, costs
    // no more than the blocks it touched (and a move of the ones after it when their number changed).
    void replaceBlocks(qsizetype first, qsizetype removed, const QStringList& blocks);

    // Told of every change of the blocks once it is made, on the thread that made it and outside the
    // lock: the texts of the blocks that went and of those that came. One follower at a time; it is told
    // of the blocks there are now at once, as if they had just come, so that it can count them from here.
    // Set on the thread that changes the list.
    using BlocksChanged = std::function<void(const QStringList& removed, const QStringList& added)>;
    void follow(BlocksChanged follower);

    QStringList lines() const;
    // The editor's blocks [first, first + count), as far as they exist.
    QStringList blocks(qsizetype first, qsizetype count) const;
    qsizetype blockCount() const {
        std::shared_lock lock(m_mutex);
        return m_blocks.size();
    }
    qsizetype count() const override {
        std::shared_lock lock(m_mutex);
        return lineCount();
    }
    std::optional<QString> line(qsizetype index) const override {
        std::shared_lock lock(m_mutex);
        if (index < 0 || index >= lineCount())
            return std::nullopt;
        return m_blocks.at(index);
    }

private:
    qsizetype lineCount() const { return m_blocks.size() - (m_blocks.constLast().isEmpty() ? 1 : 0); }
    // All blocks become `blocks`, and the follower is told.
    void replaceAll(QStringList blocks);

    mutable std::shared_mutex m_mutex;
    QStringList m_blocks; // never empty
    BlocksChanged m_follower;
};

} // namespace ornivex::engine
