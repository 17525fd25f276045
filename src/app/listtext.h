#pragma once

#include "text/encodings.h"

namespace ornivex::app {

// The list files' encodings are the text library's (the grabber reads pages with them too); the list
// files' code names them as its own.
using text::AnsiIsUtf8;
using text::DecodeAnsi;
using text::DecodeDetectingMark;
using text::DetectedText;
using text::EncodeWithCrLf;
using text::JoinDecoded;
using text::LineCodec;
using text::ListEncoding;
using text::ListFile;
using text::SplitListFile;

} // namespace ornivex::app
