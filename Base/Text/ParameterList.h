// Parameter lists: a line of name=value pairs separated by ';', such as
// action=play;mode=normal;id=3. Blanks between tokens are skipped; an unquoted
// value runs to the next ';' (blanks and '=' included, leading blanks
// skipped); a value in double quotes may escape \" \' \\ \n \r \t with a
// backslash. Names are letters, digits and '_', not starting with a digit.
// The pairs come back in text order; a name may occur more than once.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace Vela {

enum ParameterTokenKind {
    ParameterIdentifier = 1,
    ParameterEquals = 2,
    ParameterSemicolon = 3,
    ParameterQuotedString = 4,
    ParameterValue = 5,
};

struct ParameterToken {
    int kind = 0;
    std::string text; // empty for '=' and ';'
};

class ParameterTokenReader {
public:
    std::vector<ParameterToken> mTokens;
    std::size_t mCursor = 0;
    std::string mError;

    // The token under the cursor; null when the list is exhausted.
    const ParameterToken* Current() const { return mCursor < mTokens.size() ? &mTokens[mCursor] : nullptr; }
    bool CurrentIs(int kind) const { return Current() && Current()->kind == kind; }
    void Advance() { ++mCursor; }
};

using ParameterPair = std::pair<std::string, std::string>;
using ParameterPairList = std::vector<ParameterPair>;

// Texts longer than this are refused with an error instead of being parsed.
constexpr std::size_t kMaxParameterListBytes = 64 * 1024;

// On failure the list is empty and `error`, when given, receives the reason
// (empty for a list that does not start with a name).
bool ParseParameterList(ParameterPairList& out, const std::string& text, std::string* error = nullptr);

bool TokenizeParameters(const std::string& text, std::string& error, std::vector<ParameterToken>& tokens);
bool ParseParameterPairs(ParameterPairList& out, ParameterTokenReader& reader);
bool ParseParameterPair(ParameterPairList& out, ParameterTokenReader& reader);

// The framework's event hook: the parameters are parsed and nothing is recorded.
void ReportEvent(const std::string& eventName, const std::string& parameters);

} // namespace Vela
