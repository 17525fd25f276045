#include "app/webaddress.h"

#include "text/linebreaks.h"
#include "text/trim.h"

#include <QUrl>
#include <algorithm>

namespace ornivex::app {

bool IsWebAddress(QStringView line) {
    if (!line.startsWith(u"http://", Qt::CaseInsensitive) &&
        !line.startsWith(u"https://", Qt::CaseInsensitive))
        return false;
    // A blank inside is a sentence that happens to begin with an address, not an address.
    if (std::any_of(line.begin(), line.end(),
                    [](QChar c) { return c.unicode() <= 32 || c.unicode() == 127; }))
        return false;
    // Tolerant: a list line may hold what strict parsing refuses, such as the brackets of a range.
    const QUrl url(line.toString(), QUrl::TolerantMode);
    return url.isValid() && !url.host().isEmpty();
}

QStringList WebAddressesIn(QStringView text) {
    QStringList addresses;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !text::IsLineBreak(text[i]))
            continue;
        const QString line = text::TrimControl(text.sliced(start, i - start));
        start = i + 1;
        if (line.isEmpty())
            continue;
        if (!IsWebAddress(line))
            return {};
        addresses.append(line);
    }
    return addresses;
}

} // namespace ornivex::app
