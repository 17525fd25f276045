/*
 * Sends one form POST through libcurl and returns either the answer as text or the reason there is
 * none. PostForm checks the scheme, has FormBody encode the fields, and sets up a handle for this
 * one request. While the request runs, onBody gathers the answer's bytes, which decode then turns
 * into text. An error of the transfer is worded by ProxyFailure if it has something to say, else
 * by libcurl, and goes through MaskProxySecret before it is returned.
 */
#include "services/postform.h"

#include "engine/httpget.h"

#include <QStringDecoder>
#include <curl/curl.h>
#include <memory>

namespace ornivex::services {

namespace {

// application/x-www-form-urlencoded: letters, digits and "*-._" stay, a space becomes "+", every other
// byte of the UTF-8 text is written as %XX ("~", which percent-encoding keeps, included).
void appendEscaped(QByteArray& out, const QString& text) {
    // The first argument spares "*" and the space, the second forces "~" to be escaped. A "+" in
    // the text is already %2B when the spaces are replaced, so the two stay distinct: "a b+c"
    // becomes "a+b%2Bc".
    out += text.toUtf8().toPercentEncoding("* ", "~").replace(' ', '+');
}

// libcurl calls this once for each piece that arrives, so it appends. Returning a number other
// than the bytes received would make libcurl abort the transfer.
size_t onBody(char* data, size_t size, size_t count, void* user) {
    static_cast<QByteArray*>(user)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

// The body as text in the character set its Content-Type declares; UTF-8 when it declares none that is
// known here.
QString decode(const QByteArray& body, const QByteArray& contentType) {
    QByteArray charset;
    for (const QByteArray& parameter : contentType.split(';')) {
        const QByteArray p = parameter.trimmed();
        // The parameter's name is matched in any case, and quotes around the value are dropped. If
        // it occurs twice, the last one counts.
        if (p.toLower().startsWith("charset="))
            charset = p.mid(8).trimmed().replace('"', QByteArray());
    }
    QStringDecoder decoder(charset.isEmpty() ? QByteArray("UTF-8") : charset);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(body);
}

struct EasyDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

QByteArray FormBody(const QStringList& fields) {
    QByteArray body;
    for (const QString& field : fields) {
        if (!body.isEmpty())
            body += '&';
        // "a=b=c" becomes "a=b%3Dc", and a field without "=" is sent as a name with an empty
        // value, "a" as "a=".
        const qsizetype equals = field.indexOf(u'=');
        appendEscaped(body, equals < 0 ? field : field.left(equals));
        body += '=';
        if (equals >= 0)
            appendEscaped(body, field.mid(equals + 1));
    }
    return body;
}

PostResult PostForm(const QString& url, const QStringList& fields, int timeoutMs, const QString& caFile,
                    const engine::ProxySettings& proxy) {
    PostResult result;
    if (!url.startsWith(QStringLiteral("https://"))) {
        result.error = QStringLiteral("Only https addresses are asked: ") + url;
        return result;
    }
    engine::InitNetwork();
    std::unique_ptr<CURL, EasyDeleter> curl(curl_easy_init());
    if (!curl) {
        result.error = QStringLiteral("Cannot create an HTTP client");
        return result;
    }
    CURL* c = curl.get();
    curl_slist* list =
        curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded; charset=UTF-8");
    list = curl_slist_append(list, "Connection: close");
    list = curl_slist_append(list, "Expect:"); // the whole form goes at once, without waiting for a 100
    std::unique_ptr<curl_slist, SlistDeleter> headers(list);
    // libcurl keeps pointers to the body, the header list, the error buffer and the answer instead
    // of copying them, so they are locals that stay alive throughout curl_easy_perform.
    const QByteArray address = url.toUtf8();
    const QByteArray body = FormBody(fields);
    const QByteArray ca = caFile.toLocal8Bit();
    // libcurl takes 0 as a request for its own default limit, not as no time at all, so zero and
    // negative values become 1 ms.
    const long timeout = timeoutMs > 0 ? timeoutMs : 1;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    QByteArray answer;

    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    // Keeps libcurl from using signals for its timeouts, which does not go together with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    engine::ApplyProxy(c, proxy, ca);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ca.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.constData());
        // Without this a built-in certificate directory could still be searched beside the given
        // file.
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, long(body.size()));
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeout);
    // This limit runs from the start of the transfer and includes connecting: 3000 allows 3
    // seconds to connect and 6 in all.
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, 2 * timeout);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);

    const CURLcode rc = curl_easy_perform(c);
    if (rc != CURLE_OK) {
        const QString why = engine::ProxyFailure(c, int(rc), proxy);
        // libcurl does not fill the buffer for every error, hence the general text for the code as
        // a fallback.
        result.error = engine::MaskProxySecret(
            why.isEmpty() ? QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(rc)) : why,
            proxy);
        return result;
    }
    result.ok = true;
    const char* contentType = nullptr;
    // The pointer stays null when the answer has no Content-Type; the QByteArray made from it is
    // then empty and decode falls back to UTF-8.
    curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &contentType);
    result.reply = decode(answer, QByteArray(contentType));
    return result;
}

} // namespace ornivex::services
