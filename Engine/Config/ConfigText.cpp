#include "Engine/Config/ConfigText.h"

#include "Base/Log.h"
#include "Base/Text/StringUtils.h"
#include "Scene/Variable.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kMaskBits = 32;

template <class T, class Read>
T ReadSectionNumber(const Vela::Variable& section, const std::string& field, T defaultValue, const std::string& record,
                    Read read)
{
    std::string text;
    if (!section.GetString(field, text, ""))
        return defaultValue;
    T value = defaultValue;
    if (read(text, value))
        return value;
    LOG_WARNING("Configuration \"%s\": \"%s\" is not a number (\"%s\"); the default is used", record.c_str(),
                field.c_str(), text.c_str());
    return defaultValue;
}

bool IsHexText(const std::string& text)
{
    return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

} // namespace

bool ParseGroupMask(const std::string& text, int& mask, int defaultValue)
{
    std::uint32_t bits = 0;
    int digits = 0;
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
    if (digits == 0) {
        mask = defaultValue;
        return false;
    }
    mask = static_cast<int>(bits);
    return true;
}

bool ReadWholeInt(const std::string& text, int& out)
{
    std::size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+'))
        i = 1;
    if (i == text.size())
        return false;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    long long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
        if (value > limit)
            return false;
    }
    out = static_cast<int>(negative ? -value : value);
    return true;
}

bool ReadWholeFloat(const std::string& text, float& out)
{
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') {
        ++first;
        if (first != last && *first == '-')
            return false;
    }
    // Only the plain decimal form: no hexadecimal, "inf" or "nan" in a level file.
    float value = 0.0f;
    const std::from_chars_result result = std::from_chars(first, last, value, std::chars_format::general);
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
    if (value >= lowest && value <= highest)
        return value;
    const float clamped = value < lowest ? lowest : highest;
    LOG_WARNING("Configuration \"%s\": \"%s\" of %g is out of range (%g to %g); %g is used", record.c_str(),
                field.c_str(), static_cast<double>(value), static_cast<double>(lowest), static_cast<double>(highest),
                static_cast<double>(clamped));
    return clamped;
}

int ClampConfigInt(int value, int lowest, int highest, const std::string& field, const std::string& record)
{
    if (value >= lowest && value <= highest)
        return value;
    const int clamped = value < lowest ? lowest : highest;
    LOG_WARNING("Configuration \"%s\": \"%s\" of %d is out of range (%d to %d); %d is used", record.c_str(),
                field.c_str(), value, lowest, highest, clamped);
    return clamped;
}

float ReadSectionFloatWithin(const Vela::Variable& section, const std::string& field, float defaultValue,
                             float lowest, float highest, const std::string& record)
{
    return ClampConfigNumber(ReadSectionFloat(section, field, defaultValue, record), lowest, highest, field, record);
}

int ReadSectionInt(const Vela::Variable& section, const std::string& field, int defaultValue,
                   const std::string& record)
{
    return ReadSectionNumber(section, field, defaultValue, record, [](const std::string& text, int& value) {
        return IsHexText(text) ? Vela::StringToInt(text, value) : ReadWholeInt(text, value);
    });
}

int ReadSectionIntWithin(const Vela::Variable& section, const std::string& field, int defaultValue, int lowest,
                         int highest, const std::string& record)
{
    return ClampConfigInt(ReadSectionInt(section, field, defaultValue, record), lowest, highest, field, record);
}
