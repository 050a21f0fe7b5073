// $(NAME) expansion by string-table texts.
#include "Base/Text/TextEncoding.h"
#include "Base/Text/VariableExpansion.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace Vela;

namespace {

// Fills text and returns true only for keys in the table, the empty key included. SELF, A and C
// map to texts that themselves contain references.
bool TableLookup(const std::string& key, std::wstring& text)
{
    static const std::map<std::string, std::wstring> kTable = {
        {"TITLE", L"Corvelle Ward"},
        {"SELF", L"[$(SELF)]"},
        {"A", L"$(B)"},
        {"B", L"bee"},
        {"C", L"$(D)"},
        {"E", L"\u00e9t\u00e9"},
        {"", L"empty key"},
    };
    const auto it = kTable.find(key);
    if (it == kTable.end())
        return false;
    text = it->second;
    return true;
}

} // namespace

TEST(VariableExpansionTest, Expands)
{
    struct Case {
        std::string text, expected;
    };
    // Expected texts are UTF-8. They are compared directly for the narrow function and after
    // Utf8ToWide for the wide one, so é from the table shows up as its two UTF-8 bytes.
    const Case cases[] = {
        {"Welcome to $(TITLE)!", "Welcome to Corvelle Ward!"},
        {"$(MISSING) stays", "$(MISSING) stays"},
        {"no end $(TITLE", "no end $(TITLE"},
        {"$(TITLE) and $(TITLE)", "Corvelle Ward and Corvelle Ward"},
        {"$(SELF)", "[$(SELF)]"},                 // expanded once, and the expansion ends
        // Only references of the input count, but a reference that is also in
        // the input is replaced inside earlier insertions too ("A" sorts first).
        {"$(A)", "$(B)"},
        {"$(A) $(B)", "bee bee"},
        {"$(C)", "$(D)"},
        {"$(E)", "\xC3\xA9t\xC3\xA9"},
        {"$()", "empty key"},
        {"$$(TITLE))", "$Corvelle Ward)"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExpandVariables(c.text, TableLookup), c.expected) << c.text;
        // The same cases run through the wide variant on converted input, so both variants must
        // agree.
        EXPECT_EQ(ExpandVariablesW(Utf8ToWide(c.text), TableLookup), Utf8ToWide(c.expected)) << c.text;
    }
}

TEST(VariableExpansionTest, InstalledLookup)
{
    // The installed lookup is global state. With none installed, references stay as written; it is
    // reset to nullptr at the end so later tests do not inherit TableLookup.
    SetVariableLookup(nullptr);
    EXPECT_EQ(ExpandVariables("$(TITLE)"), "$(TITLE)");
    SetVariableLookup(TableLookup);
    EXPECT_EQ(ExpandVariables("$(TITLE)"), "Corvelle Ward");
    EXPECT_EQ(ExpandVariablesW(L"$(B)!"), L"bee!");
    SetVariableLookup(nullptr);
}
