// Text readers shared by the configuration records of level files: the stage
// mask texts of upgrade levels, whole-text numbers (a piece of a list is a
// number only when all of it is one), and the "number, name(number)" pair
// lists of stage schedules and customer requests.
#pragma once

#include <string>
#include <vector>

namespace Vela {
class Variable;
}

// Reads a mask text from its last character towards its first: each "1" sets
// the next bit (bit 0 first), each "0" leaves it clear, blanks and "-" are
// skipped, and reading stops after 32 digits. Any other character met before
// that, or no digit at all, gives `defaultValue` and false.
bool ParseGroupMask(const std::string& text, int& mask, int defaultValue);

// A decimal integer filling the whole text (an optional sign, then digits) that
// fits an int; `out` is untouched on failure.
bool ReadWholeInt(const std::string& text, int& out);
// An int field's text as records read it: "0x" and hexadecimal digits of a
// value within 32 bits, taken as a bit pattern as colours are written
// (0x80000000 reads as INT_MIN), or a whole decimal integer (ReadWholeInt);
// `out` is untouched on failure.
bool ReadConfigInt(const std::string& text, int& out);

// How the text of a price reads.
enum class TPriceText {
    kNumber,    // a number alone (blanks around it are no text)
    kTextAfter, // a decimal number with other text after it, which is left unread
    kNoNumber,  // no number at all, a hexadecimal one with other characters, or one beyond an int
};
// A price or point count as level files write it. Blanks around it are
// skipped; then "0x" and hexadecimal digits filling the rest, or a decimal
// number read as C's atoi reads one (an optional sign and the digits up to the
// first other character, so "12abc" is 12). A value beyond an int is no
// number, in hexadecimal as in decimal: a price never wraps to a small or
// negative one. `out` is set for kNumber and kTextAfter only.
TPriceText ReadPriceText(const std::string& text, int& out);
// A finite decimal number filling the whole text; `out` is untouched on failure.
bool ReadWholeFloat(const std::string& text, float& out);

// One pair of a list: the number piece, the name, and the text inside the
// parentheses that may close the name ("PatientA(1)" gives "PatientA" and "1").
struct TConfigListPair {
    std::string mNumber;
    std::string mName;
    std::string mParenthesised;
    bool mHasParenthesis = false;
    // A "(" without a closing ")" at the end of the name piece.
    bool mUnclosed = false;
};

// Splits a list at commas, trimming each piece; the pieces must come in pairs.
// False (and no pairs) for an empty list or an odd number of pieces.
bool SplitConfigPairs(const std::string& text, std::vector<TConfigListPair>& pairs);

// Number fields of a section: an absent field gives the default quietly; a
// field that is not a whole number (ints may also be "0x" hexadecimal) gives
// the default and a warning naming the record.
float ReadSectionFloat(const Vela::Variable& section, const std::string& field, float defaultValue,
                       const std::string& record);
// A number field that must lie within [lowest, highest] (such as a count that
// becomes an int): a value outside is clamped to the nearer end, with a
// warning naming the record.
float ReadSectionFloatWithin(const Vela::Variable& section, const std::string& field, float defaultValue,
                             float lowest, float highest, const std::string& record);
int ReadSectionInt(const Vela::Variable& section, const std::string& field, int defaultValue,
                   const std::string& record);
int ReadSectionIntWithin(const Vela::Variable& section, const std::string& field, int defaultValue, int lowest,
                         int highest, const std::string& record);
// A price field (ReadPriceText) held within [lowest, highest]; the log names
// the record when the price is no number (the default is used), has text
// after its number (the number is used) or lies outside the bounds. An absent
// field gives the default quietly.
int ReadSectionPrice(const Vela::Variable& section, const std::string& field, int defaultValue, int lowest,
                     int highest, const std::string& record);
// The same bounds for a number a record gives in another form (a piece of a
// list, a field of a scene variable): `field` names it in the warning.
float ClampConfigNumber(float value, float lowest, float highest, const std::string& field, const std::string& record);
int ClampConfigInt(int value, int lowest, int highest, const std::string& field, const std::string& record);
