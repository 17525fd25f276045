#include "app/listwriter.h"

#include "app/atomicfile.h"

namespace ornivex::app {

ListFileWriter::ListFileWriter(QString path, std::function<void(const QString& message)> onFailure)
    : m_path(std::move(path)), m_onFailure(std::move(onFailure)), m_thread([this] { run(); }) {
}

ListFileWriter::~ListFileWriter() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void ListFileWriter::submit(ListFileContents contents) {
    {
        std::lock_guard lock(m_mutex);
        m_pending = std::move(contents);
    }
    m_wake.notify_one();
}

void ListFileWriter::waitUntilWritten() {
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return !m_pending && !m_writing; });
}

void ListFileWriter::run() {
    QByteArray bytes; // reused, so that rewriting a long list touches no fresh memory
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_pending || m_quit; });
        if (!m_pending)
            return;
        std::optional<ListFileContents> contents = std::move(m_pending);
        m_pending.reset();
        m_writing = true;
        lock.unlock();

        contents->build(bytes);
        // Let go of the lines at once: the editor's next change then needs no copy of them.
        contents.reset();
        // No flush to disk: a long list is rewritten many times a second while the user types, and a
        // flush can take tens of milliseconds on a busy disk. The rename alone already guarantees that a
        // crash of the program leaves the old or the new list, never a cut one; after a power loss, ext4
        // and the other common file systems write the data of a file renamed over another before the
        // rename itself.
        const QString error = ReplaceFile(m_path, bytes, SyncToDisk::No);
        if (!error.isEmpty() && m_onFailure)
            m_onFailure(CannotCreateFile(m_path, error));
        // Give back the memory of a list that has become much shorter.
        if (bytes.capacity() > 8 * bytes.size() + (1 << 20))
            bytes = QByteArray();

        lock.lock();
        m_writing = false;
        m_idle.notify_all();
    }
}

} // namespace ornivex::app
