// Whole small files of the file layer read into a text.
#pragma once

#include <cstddef>
#include <string>

// The file's bytes. False when the file does not exist (silently), cannot be
// read or holds more than maxBytes (logged, nothing is kept).
bool ReadPakText(const std::string& path, std::size_t maxBytes, std::string& text);
