/*
 * Two indexes close in from both ends; where they meet, nothing is left and the result is empty.
 */
#include "text/trim.h"

namespace ornivex::text {

QString TrimControl(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.sliced(begin, end - begin).toString();
}

} // namespace ornivex::text
