/*
 * Parses numbers and pair lists from configuration text by strict rules, and reads section fields
 * through them, falling back to a default with a warning when present text is not a number. Ints
 * may be decimal or "0x" hexadecimal, floats only plain decimal, and prices may carry trailing
 * text with a warning. The clamping helpers pull a value into a range and name the field when they
 * do. Group masks are read from strings of 0s and 1s.
 */
#include "Engine/Config/ConfigText.h"

#include "Base/Log.h"
#include "Base/Text/StringUtils.h"
#include "Scene/Variable.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// A mask holds at most 32 digits; characters further left are never looked at.
constexpr int kMaskBits = 32;

void WarnNotANumber(const std::string& field, const std::string& text, const std::string& record)
{
    LOG_WARNING("Configuration \"%s\": \"%s\" is not a number (\"%s\"); the default is used", record.c_str(),
                field.c_str(), text.c_str());
}

template <class T, class Read>
T ReadSectionNumber(const Vela::Variable& section, const std::string& field, T defaultValue, const std::string& record,
                    Read read)
{
    std::string text;
    // When GetString returns false the default comes back without a warning; only text that is
    // present but unreadable warns.
    if (!section.GetString(field, text, ""))
        return defaultValue;
    T value = defaultValue;
    if (read(text, value))
        return value;
    WarnNotANumber(field, text, record);
    return defaultValue;
}

bool IsHexText(const char* first, const char* last)
{
    // More than two characters are needed, so a bare "0x" is not hex; the decimal reader then
    // reads "0", stops at 'x' and fails as a whole.
    return last - first > 2 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X');
}

bool IsHexText(const std::string& text) { return IsHexText(text.data(), text.data() + text.size()); }

// The hexadecimal digits after the "0x" of [first, last), filling the rest,
// whose value is at most `highest`; false for another character or a larger value.
bool ReadHexDigits(const char* first, const char* last, std::uint32_t highest, std::uint32_t& out)
{
    std::uint64_t value = 0;
    // Reading into 64 bits lets a value just past the limit be caught: "0x100000000" is
    // 4294967296, above UINT32_MAX, and fails. Longer digit runs fail in from_chars itself.
    const std::from_chars_result result = std::from_chars(first + 2, last, value, 16);
    if (result.ec != std::errc() || result.ptr != last || value > highest)
        return false;
    out = static_cast<std::uint32_t>(value);
    return true;
}

// A decimal number at the start of [first, last): an optional sign and the
// digits that follow it, as C's atoi reads them; `end` is where the digits
// stop. False without a digit or beyond an int.
bool ReadLeadingDecimal(const char* first, const char* last, int& out, const char*& end)
{
    const bool negative = first != last && *first == '-';
    if (first != last && (*first == '-' || *first == '+'))
        ++first;
    if (first == last || *first < '0' || *first > '9')
        return false;
    // The limit is one larger on the negative side, so "-2147483648" fits while "2147483648"
    // fails. The loop stops as soon as the limit is passed, so long long never overflows.
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long value = 0;
    for (; first != last && *first >= '0' && *first <= '9'; ++first) {
        value = value * 10 + (*first - '0');
        if (value > limit)
            return false;
    }
    out = static_cast<int>(negative ? -value : value);
    end = first;
    return true;
}

std::string NumberText(float value) { return Vela::StrFormat("%g", static_cast<double>(value)); }
std::string NumberText(int value) { return std::to_string(value); }

// The value held within [lowest, highest], with a warning naming the field
// when it was not (NaN is taken as the highest).
template <class T>
T ClampWithin(T value, T lowest, T highest, const std::string& field, const std::string& record)
{
    if (value >= lowest && value <= highest)
        return value;
    const T clamped = value < lowest ? lowest : highest;
    LOG_WARNING("Configuration \"%s\": \"%s\" of %s is out of range (%s to %s); %s is used", record.c_str(),
                field.c_str(), NumberText(value).c_str(), NumberText(lowest).c_str(), NumberText(highest).c_str(),
                NumberText(clamped).c_str());
    return clamped;
}

} // namespace

bool ParseGroupMask(const std::string& text, int& mask, int defaultValue)
{
    std::uint32_t bits = 0;
    int digits = 0;
    // Reads from the right, so the last digit is bit 0: "10-01" gives the digits 1, 0, 0, 1, which
    // set bits 0 and 3, for 9. Spaces, tabs and dashes are skipped.
    for (auto it = text.rbegin(); it != text.rend() && digits < kMaskBits; ++it) {
        const char c = *it;
        if (c == ' ' || c == '\t' || c == '-')
            continue;
        if (c != '0' && c != '1') {
            mask = defaultValue;
            return false;
        }
        if (c == '1')
            bits |= 1u << digits;
        ++digits;
    }
    // Empty text, or text of separators only, fails and gives the default.
    if (digits == 0) {
        mask = defaultValue;
        return false;
    }
    mask = static_cast<int>(bits);
    return true;
}

bool ReadWholeInt(const std::string& text, int& out)
{
    const char* last = text.data() + text.size();
    const char* end = nullptr;
    int value = 0;
    // The whole text must be the number: "12" passes, while "12a" and " 12" fail.
    if (!ReadLeadingDecimal(text.data(), last, value, end) || end != last)
        return false;
    out = value;
    return true;
}

bool ReadConfigInt(const std::string& text, int& out)
{
    if (!IsHexText(text))
        return ReadWholeInt(text, out);
    std::uint32_t bits = 0;
    if (!ReadHexDigits(text.data(), text.data() + text.size(), UINT32_MAX, bits))
        return false;
    // Hex up to 0xFFFFFFFF is taken as a bit pattern, so "0xFFFFFFFF" gives -1.
    out = static_cast<int>(bits);
    return true;
}

TPriceText ReadPriceText(const std::string& text, int& out)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // Surrounding whitespace is trimmed first, unlike in ReadWholeInt.
    while (first != last && Vela::IsCSpace(*first))
        ++first;
    while (last != first && Vela::IsCSpace(last[-1]))
        --last;
    if (IsHexText(first, last)) {
        std::uint32_t value = 0;
        // Hex prices must stay within INT_MAX, so a hex price never turns negative.
        if (!ReadHexDigits(first, last, INT_MAX, value))
            return TPriceText::kNoNumber;
        out = static_cast<int>(value);
        return TPriceText::kNumber;
    }
    const char* end = nullptr;
    if (!ReadLeadingDecimal(first, last, out, end))
        return TPriceText::kNoNumber;
    // "25 coins" gives 25 with kTextAfter; "coins" gives kNoNumber.
    return end == last ? TPriceText::kNumber : TPriceText::kTextAfter;
}

bool ReadWholeFloat(const std::string& text, float& out)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // A leading '+' is accepted here because from_chars alone rejects it; "+-1" is refused so that
    // the sign is never doubled.
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-')
            return false;
    }
    // Only the plain decimal form: no hexadecimal, "inf" or "nan" in a level file.
    float value = 0.0f;
    const std::from_chars_result result = std::from_chars(first, last, value, std::chars_format::general);
    // Empty text fails, and so does "1e50", which from_chars reports as outside float range.
    if (first == last || result.ec != std::errc() || result.ptr != last || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

bool SplitConfigPairs(const std::string& text, std::vector<TConfigListPair>& pairs)
{
    pairs.clear();
    std::vector<std::string> pieces;
    Vela::SplitString(text, pieces, ",", true);
    // Pieces must come in number-name pairs, so an empty or odd-length split fails and leaves
    // pairs empty.
    if (pieces.empty() || pieces.size() % 2 != 0)
        return false;
    for (std::size_t i = 0; i < pieces.size(); i += 2) {
        TConfigListPair pair;
        pair.mNumber = pieces[i];
        const std::string& named = pieces[i + 1];
        const std::size_t open = named.find('(');
        pair.mName = Vela::Trim(named.substr(0, open));
        if (open != std::string::npos) {
            pair.mHasParenthesis = true;
            // "Bob (2)" gives the name "Bob" and the text "2", while "Bob(2" is unclosed and keeps
            // no parenthesised text.
            pair.mUnclosed = named.back() != ')' || named.size() - 1 <= open;
            if (!pair.mUnclosed)
                pair.mParenthesised = Vela::Trim(named.substr(open + 1, named.size() - open - 2));
        }
        pairs.push_back(std::move(pair));
    }
    return true;
}

float ReadSectionFloat(const Vela::Variable& section, const std::string& field, float defaultValue,
                       const std::string& record)
{
    return ReadSectionNumber(section, field, defaultValue, record, ReadWholeFloat);
}

float ClampConfigNumber(float value, float lowest, float highest, const std::string& field, const std::string& record)
{
    return ClampWithin(value, lowest, highest, field, record);
}

int ClampConfigInt(int value, int lowest, int highest, const std::string& field, const std::string& record)
{
    return ClampWithin(value, lowest, highest, field, record);
}

float ReadSectionFloatWithin(const Vela::Variable& section, const std::string& field, float defaultValue,
                             float lowest, float highest, const std::string& record)
{
    // The value is read first and clamped afterwards, so an unreadable field falls back to the
    // default, and the default is range-checked too.
    return ClampConfigNumber(ReadSectionFloat(section, field, defaultValue, record), lowest, highest, field, record);
}

int ReadSectionInt(const Vela::Variable& section, const std::string& field, int defaultValue,
                   const std::string& record)
{
    return ReadSectionNumber(section, field, defaultValue, record, ReadConfigInt);
}

int ReadSectionPrice(const Vela::Variable& section, const std::string& field, int defaultValue, int lowest,
                     int highest, const std::string& record)
{
    std::string text;
    if (!section.GetString(field, text, ""))
        return defaultValue;
    int price = defaultValue;
    switch (ReadPriceText(text, price)) {
    case TPriceText::kNumber:
        break;
    case TPriceText::kTextAfter:
        // Trailing text keeps the leading number, so "30 gold" gives 30 before clamping. Text with
        // no number returns the default without clamping.
        LOG_WARNING("Configuration \"%s\": \"%s\" has text after its number (\"%s\"); %d is used", record.c_str(),
                    field.c_str(), text.c_str(), price);
        break;
    case TPriceText::kNoNumber:
        WarnNotANumber(field, text, record);
        return defaultValue;
    }
    return ClampConfigInt(price, lowest, highest, field, record);
}

int ReadSectionIntWithin(const Vela::Variable& section, const std::string& field, int defaultValue, int lowest,
                         int highest, const std::string& record)
{
    return ClampConfigInt(ReadSectionInt(section, field, defaultValue, record), lowest, highest, field, record);
}
