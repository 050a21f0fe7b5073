/*
 * Expands $(NAME) references in narrow or wide text using a string lookup. Every distinct
 * reference is first collected from the unchanged input, and each known one is then replaced at
 * all of its places in the result. The global lookup is kept behind a mutex and copied out before
 * each expansion, so a concurrent SetVariableLookup does not change a lookup that is already in
 * use.
 */
#include "Base/Text/VariableExpansion.h"

#include "Base/Text/TextEncoding.h"

#include <mutex>
#include <set>

namespace Vela {

namespace {

template <typename Char>
std::set<std::basic_string<Char>> CollectReferences(const std::basic_string<Char>& text)
{
    using String = std::basic_string<Char>;
    // The trailing zero lets find take this array as a C string.
    const Char open[] = {Char('$'), Char('('), Char(0)};
    std::set<String> references;
    std::size_t pos = text.find(open);
    while (pos != String::npos) {
        const std::size_t close = text.find(Char(')'), pos + 2);
        if (close == String::npos) {
            // No ')' follows, so every later "$(" fails in the same way and the loop soon ends.
            pos = text.find(open, pos + 1);
            continue;
        }
        // The set drops duplicates, so each reference is looked up only once.
        references.insert(text.substr(pos, close - pos + 1));
        pos = text.find(open, close + 1);
    }
    return references;
}

std::string ToNarrow(const std::string& text) { return text; }
std::string ToNarrow(const std::wstring& text) { return WideToUtf8(text); }
void Assign(std::string& out, const std::wstring& text) { out = WideToUtf8(text); }
void Assign(std::wstring& out, const std::wstring& text) { out = text; }

template <typename Char>
std::basic_string<Char> Expand(const std::basic_string<Char>& text, const StringLookup& lookup)
{
    using String = std::basic_string<Char>;
    String result = text;
    if (!lookup)
        return result;
    for (const String& reference : CollectReferences(text)) {
        // The key is taken from between "$(" and ")". For "$(TITLE)" (size 8), substr(2, 5) gives
        // "TITLE".
        const std::string key = ToNarrow(reference.substr(2, reference.size() - 3));
        std::wstring localised;
        if (!lookup(key, localised))
            continue;
        String value;
        Assign(value, localised);
        // The search resumes past the inserted value, so a value that holds its own reference is
        // not expanded again.
        for (std::size_t pos = result.find(reference); pos != String::npos;
             pos = result.find(reference, pos + value.size()))
            result.replace(pos, reference.size(), value);
    }
    return result;
}

std::mutex gLookupMutex;
StringLookup gLookup;

// The lookup is copied under the lock, and the expansion itself runs without holding it.
StringLookup InstalledLookup()
{
    std::lock_guard<std::mutex> lock(gLookupMutex);
    return gLookup;
}

} // namespace

std::string ExpandVariables(const std::string& text, const StringLookup& lookup) { return Expand(text, lookup); }
std::wstring ExpandVariablesW(const std::wstring& text, const StringLookup& lookup) { return Expand(text, lookup); }

void SetVariableLookup(StringLookup lookup)
{
    std::lock_guard<std::mutex> lock(gLookupMutex);
    gLookup = std::move(lookup);
}

std::string ExpandVariables(const std::string& text) { return Expand(text, InstalledLookup()); }
std::wstring ExpandVariablesW(const std::wstring& text) { return Expand(text, InstalledLookup()); }

} // namespace Vela
