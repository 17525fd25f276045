// A list file of any bytes through the list decoders: the encoding found from a mark or chosen, the
// lines split, each decoded; a line that decodes and encodes again reads back as the same text.

#include "app/listtext.h"

#include <cstdlib>

using namespace ornivex::app;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const ListEncoding chosen = data[0] & 1 ? ListEncoding::Utf8 : ListEncoding::Ansi;
    const bool detectMark = data[0] & 2;
    (void)DecodeDetectingMark(bytes, QStringConverter::Utf8);
    const ListFile file = SplitListFile(bytes, chosen, QStringConverter::Utf8, detectMark);
    LineCodec codec(file.encoding, QStringConverter::Utf8);
    for (const QByteArray& line : file.lines) {
        const QString text = codec.decode(line);
        if (const std::optional<QByteArray> again = codec.encode(text)) {
            if (codec.decode(*again) != text)
                std::abort();
        }
    }
    return 0;
}
