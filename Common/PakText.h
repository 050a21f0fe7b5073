// Whole small files of the file layer read into a text.
#pragma once

#include <cstddef>
#include <string>

// The file's bytes, at most maxBytes of them (more are logged and left out).
// False when the file does not exist (silently) or cannot be read (logged).
bool ReadPakText(const std::string& path, std::size_t maxBytes, std::string& text);
