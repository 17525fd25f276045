/*
 * Joins tagged lines into one answer text, each closed by eol; the date, the size and the two
 * empty tags are fixed and the arguments go in unescaped, so a test can vary one part or the line
 * ending.
 */
#pragma once

#include <string>

namespace ornivex::test {

// The eight lines of a well-formed answer of the update service.
inline std::string CheckReply(const std::string& version, const std::string& result = "1",
                              const std::string& important = "",
                              const std::string& url = "https://dl.example/ornivex.zip",
                              const std::string& eol = "\r\n") {
    return "<version>" + version + "</version>" + eol + "<url>" + url + "</url>" + eol +
           "<date>2024-05-01</date>" + eol + "<result>" + result + "</result>" + eol + "<size>1</size>" +
           eol + "<important>" + important + "</important>" + eol + "<x></x>" + eol + "<y></y>" + eol;
}

} // namespace ornivex::test
