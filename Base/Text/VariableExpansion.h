// Expansion of $(NAME) references by the localised text of the string-table
// key NAME. All references are collected from the input before any is
// replaced, so a reference that appears only inside an inserted text stays
// as it is, and a text that holds its own reference is expanded once.
// Unknown keys leave their references in place.
#pragma once

#include <functional>
#include <string>

namespace Vela {

// Fills `text` with the localised text of `key`; false for an unknown key.
using StringLookup = std::function<bool(const std::string& key, std::wstring& text)>;

std::string ExpandVariables(const std::string& text, const StringLookup& lookup);
std::wstring ExpandVariablesW(const std::wstring& text, const StringLookup& lookup);

// The forms without a look-up use the one installed by the application (its
// string table); with none installed the text comes back unchanged.
void SetVariableLookup(StringLookup lookup);
std::string ExpandVariables(const std::string& text);
std::wstring ExpandVariablesW(const std::wstring& text);

} // namespace Vela
