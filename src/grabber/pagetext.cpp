#include "grabber/pagetext.h"

#include "text/encodings.h"
#include "text/linebreaks.h"
#include "text/marks.h"

#include <QStringDecoder>
#include <algorithm>

namespace ornivex::grabber {

namespace {

// Gathers the body in memory up to the limit.
class PageSink final : public engine::FetchSink {
public:
    PageSink(qint64 limit, const std::atomic<bool>& stop,
             const std::function<void(const QString&)>& redirected)
        : m_limit(limit), m_stop(stop), m_redirected(redirected) {}

    bool write(const char* data, size_t size) override {
        const qint64 room = m_limit - m_body.size();
        if (qint64(size) > room) {
            m_body.append(data, room);
            m_cut = true;
            return false; // the rest is not fetched
        }
        m_body.append(data, qsizetype(size));
        return true;
    }
    QString writeError() const override { return QStringLiteral("The page is larger than its limit"); }
    void redirected(const QString& newAddress) override {
        if (m_redirected)
            m_redirected(newAddress);
    }
    // Also polled while the host name is looked up and the connection set up.
    bool cancelled() const override { return m_stop.load(); }

    bool progress(qint64, qint64 announced, const QByteArray&) override {
        // One allocation for a page of announced size instead of a chain of doublings.
        if (announced > 0 && m_body.isEmpty() && m_body.capacity() == 0)
            m_body.reserve(qsizetype(std::min(announced, m_limit)));
        return !m_stop.load();
    }

    QByteArray& body() { return m_body; }
    bool cut() const { return m_cut; }

private:
    qint64 m_limit;
    const std::atomic<bool>& m_stop;
    const std::function<void(const QString&)>& m_redirected;
    QByteArray m_body;
    bool m_cut = false;
};

// Every line break as CR LF, and one after the last line.
QString WithCrLfLines(const QString& text) {
    return text::WithBreaks(text, u"\r\n", true);
}

QString DecodeBytes(QByteArrayView bytes, QStringConverter::Encoding ansi) {
    const QByteArrayView body = text::WithoutUtf8Mark(bytes);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8(body);
    if (utf8.hasError())
        text = text::DecodeDetectingMark(bytes, ansi).text;
    return text;
}

} // namespace

QString DecodePage(QByteArrayView bytes, QStringConverter::Encoding ansi) {
    return WithCrLfLines(DecodeBytes(bytes, ansi));
}

PageText FetchPageText(const PageRequest& request, const std::atomic<bool>& stop,
                       const std::function<void(const QString&)>& redirected) {
    PageText page;
    if (stop)
        return page;
    engine::FetchRequest fetch;
    fetch.url = request.url;
    fetch.userAgent = request.userAgent;
    fetch.maxRedirects = 14;
    fetch.decodeContent = false;
    fetch.network = request.network;
    fetch.caches = request.caches;
    fetch.logins = request.logins.get();
    PageSink sink(request.limit, stop, redirected);
    engine::HttpGet(fetch, sink);
    if (stop) {
        page.stopped = true;
        return page;
    }
    page.cut = sink.cut();
    // The bytes go before the lines are rebuilt: a page near the limit is then held twice, not three times.
    QString decoded = DecodeBytes(sink.body(), QStringConverter::System);
    sink.body() = QByteArray();
    page.text = WithCrLfLines(decoded);
    return page;
}

} // namespace ornivex::grabber
