/*
 * Parses a parameter list in two passes. TokenizeParameters runs a character state machine over
 * the text and produces identifier, '=', ';', quoted-string and value tokens. ParseParameterPairs
 * then walks those tokens through a ParameterTokenReader cursor, one name=value pair per
 * ParseParameterPair call, with ';' between pairs. ParseParameterList ties the two passes
 * together: a text that yields no tokens is an empty list, and a parse failure clears the pairs
 * already collected.
 */
#include "Base/Text/ParameterList.h"

#include "Base/Log.h"
#include "Base/Text/StringUtils.h"

namespace Vela {

namespace {

// ASCII letters and digits only, independent of the locale.
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Long texts are shortened in error messages so that both quoted parts fit.
std::string Excerpt(const std::string& text)
{
    constexpr std::size_t kMaxShown = 400;
    if (text.size() <= kMaxShown)
        return text;
    // The cut steps back over UTF-8 continuation bytes, so a character that straddles byte 400 is
    // dropped whole; a 500-byte text shows at most 400 bytes followed by "... (500 bytes)".
    std::size_t cut = kMaxShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return text.substr(0, cut) + StrFormat("... (%zu bytes)", text.size());
}

// '\0' marks a letter with no escape meaning; the tokenizer then keeps both the backslash and the
// letter, so \x stays as two characters.
char Unescaped(char c)
{
    switch (c) {
    case '"': return '"';
    case '\'': return '\'';
    case '\\': return '\\';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return '\0';
    }
}

} // namespace

bool TokenizeParameters(const std::string& text, std::string& error, std::vector<ParameterToken>& tokens)
{
    tokens.clear();
    if (text.size() > kMaxParameterListBytes) {
        error = StrFormat("Failed to parse parameters \"%s\". The text is longer than %zu bytes.",
                          Excerpt(text).c_str(), kMaxParameterListBytes);
        LOG_WARNING("%s", error.c_str());
        return false;
    }
    // State 0 waits between tokens; the other states reuse the token-kind numbers, so the final
    // flush can push {state, token} directly.
    int state = 0;
    std::string token;
    // After '=', a letter starts a value rather than a name, so "a=b" gives the value "b". Only
    // ';' resets this.
    bool afterEquals = false;
    char previous = '\0';
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // A character that ends a name or a value is read again in state 0, so the ';' after a
        // value still becomes its own semicolon token.
        bool readAgain = false;
        switch (state) {
        case 0:
            if (IsCSpace(c))
                break;
            if (c == '=') {
                tokens.push_back({ParameterEquals, std::string()});
                afterEquals = true;
            } else if (c == ';') {
                tokens.push_back({ParameterSemicolon, std::string()});
                afterEquals = false;
            } else if (c == '"') {
                state = ParameterQuotedString;
                token.clear();
            } else if ((IsLetter(c) || c == '_') && !afterEquals) {
                state = ParameterIdentifier;
                token.assign(1, c);
            } else {
                // A name that runs into a character no name may hold is the
                // beginning of a value: a.b=1 is one value.
                state = ParameterValue;
                token.clear();
                // In "a.b=1" the '.' ends the name "a", which was already pushed; that token is
                // popped and becomes the start of the value "a.b=1".
                if (!tokens.empty() && tokens.back().kind == ParameterIdentifier) {
                    token = tokens.back().text;
                    tokens.pop_back();
                }
                token += c;
            }
            break;
        case ParameterIdentifier:
            if (IsLetter(c) || IsDigit(c) || c == '_') {
                token += c;
            } else {
                tokens.push_back({ParameterIdentifier, token});
                state = 0;
                readAgain = true;
            }
            break;
        case ParameterQuotedString:
            // Escaped whenever the input character before is a backslash, even
            // one that was itself escaped.
            if (previous != '\\') {
                // An unescaped backslash is appended like any other character; the next character
                // then either replaces it with the escape it names or is added after it.
                if (c == '"') {
                    tokens.push_back({ParameterQuotedString, token});
                    state = 0;
                } else {
                    token += c;
                }
            } else if (Unescaped(c) != '\0' && !token.empty()) {
                // With "\n" inside quotes, the backslash already at the end of the token turns
                // into a line feed.
                token.back() = Unescaped(c);
            } else {
                token += c;
            }
            break;
        case ParameterValue:
            if (c == ';') {
                tokens.push_back({ParameterValue, token});
                state = 0;
                readAgain = true;
            } else {
                token += c;
            }
            break;
        }
        previous = c;
        if (!readAgain)
            ++i;
    }
    // End of text inside quotes; the token so far is quoted in the error, and the token list is
    // left partly filled.
    if (state == ParameterQuotedString) {
        error = StrFormat("Failed to parse parameters \"%s\". Vela::String \"%s\" is not closed.",
                          Excerpt(text).c_str(), Excerpt(token).c_str());
        return false;
    }
    // The last name or unquoted value needs no closing ';' and is flushed here.
    if (state == ParameterIdentifier || state == ParameterValue)
        tokens.push_back({state, token});
    return true;
}

bool ParseParameterPair(ParameterPairList& out, ParameterTokenReader& reader)
{
    // Returns false without setting mError, so a list that does not start with a name reports an
    // empty error.
    if (!reader.CurrentIs(ParameterIdentifier))
        return false;
    const std::string name = reader.Current()->text;
    reader.Advance();
    if (!reader.CurrentIs(ParameterEquals)) {
        reader.mError = "Syntax error: unexpected symbol.";
        return false;
    }
    reader.Advance();
    std::string value;
    // A missing value is allowed: "a=;b=2" gives a with an empty value and then b=2.
    if (reader.CurrentIs(ParameterQuotedString) || reader.CurrentIs(ParameterValue)) {
        value = reader.Current()->text;
        reader.Advance();
    }
    out.emplace_back(name, value);
    return true;
}

bool ParseParameterPairs(ParameterPairList& out, ParameterTokenReader& reader)
{
    if (!ParseParameterPair(out, reader))
        return false;
    while (reader.CurrentIs(ParameterSemicolon)) {
        reader.Advance();
        // A trailing ';' ends the list without an error: "a=1;" gives one pair.
        if (!reader.Current())
            break;
        if (!ParseParameterPair(out, reader))
            return false;
    }
    return true;
}

bool ParseParameterList(ParameterPairList& out, const std::string& text, std::string* error)
{
    out.clear();
    ParameterTokenReader reader;
    std::string tokenizeError;
    if (!TokenizeParameters(text, tokenizeError, reader.mTokens)) {
        if (error)
            *error = tokenizeError;
        return false;
    }
    // A text of blanks only yields no tokens and succeeds with an empty list.
    if (reader.mTokens.empty())
        return true;
    if (!ParseParameterPairs(out, reader)) {
        out.clear();
        if (error)
            *error = reader.mError;
        return false;
    }
    return true;
}

void ReportEvent(const std::string& eventName, const std::string& parameters)
{
    (void)eventName;
    ParameterPairList pairs;
    // The result and any error are dropped; only the parse itself runs.
    ParseParameterList(pairs, parameters);
}

} // namespace Vela
