/*
 * Pulls XML items one at a time out of a UTFReader that holds the whole document: NextElement
 * fills a reused XMLElement with a start tag, an end tag or a text run. Markup is scanned as
 * bytes. Names and attribute values are ended in place by zero bytes written into the reader's
 * buffer, so elements point into that buffer, while text is decoded into characters. mState links
 * one call to the next: after a start tag, text may follow; after an empty tag, its end tag is
 * still owed; otherwise markup is scanned. Once Fail has set mFailed, every later call returns
 * false.
 */
#include "Base/Xml/XMLParser.h"

#include "Base/Log.h"
#include "Base/Text/StringUtils.h"

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstring>

namespace Vela {

namespace {

constexpr ByteSet kBlankBytes(" \t\r\n");
// The ZeroStopSet scanners also stop at a zero byte, so they can rely on the zero after the data
// instead of testing for the end.
constexpr ZeroStopSet kStartTagNameEnd("/> \t\r\n");
// Also stops at a zero byte inside a name, which ends the name as a string.
constexpr ZeroStopSet kAttributeNameEnd("= \t\r\n/>");
// Values are short: scanned in line rather than through memchr.
constexpr ZeroStopSet kDoubleQuote("\"");
constexpr ZeroStopSet kSingleQuote("'");
constexpr ByteSet kSkippedAttributeStop("\"'/>");
constexpr ByteSet kDeclarationStop("[]>");
constexpr ZeroStopSet kEndTagEnd(">");
// Longer entity names are not collected; the '&' and its letters stay in the text as written.
constexpr std::size_t kMaxEntityName = 32;

// FE FF or FF FE: a UTF-16 byte-order mark.
bool StartsWithUtf16Mark(const UTFReader& reader)
{
    const uint8_t* p = reader.GetData();
    return reader.GetSize() >= 2 && ((p[0] == 0xFE && p[1] == 0xFF) || (p[0] == 0xFF && p[1] == 0xFE));
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

bool IsEntityNameChar(wchar_t c)
{
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'#';
}

// "#65" is decimal; "#x41" and "#0x41" are hexadecimal. Only code points that
// a wide string may hold are accepted.
bool DecodeCharacterReference(const std::string& digits, wchar_t& c)
{
    int base = 10;
    std::size_t start = 0;
    // A lone "x" is too short for a prefix and fails as a decimal number.
    if (digits.size() > 1 && (digits[0] == 'x' || digits[0] == 'X')) {
        base = 16;
        start = 1;
    } else if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        start = 2;
    }
    uint32_t code = 0;
    const char* first = digits.data() + start;
    const char* last = digits.data() + digits.size();
    // from_chars accepts no sign and reports values too large for uint32_t as an error rather than
    // wrapping them. For example, "x1F600" gives 0x1F600.
    const auto result = std::from_chars(first, last, code, base);
    // first == last rejects "#x" and "#" with no digits, and the ptr test rejects trailing
    // characters such as "#65a".
    if (first == last || result.ec != std::errc() || result.ptr != last)
        return false;
    // Zero, surrogates and values past U+10FFFF add nothing to the text.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return false;
    c = static_cast<wchar_t>(code);
    return true;
}

void DecodeEntity(const std::string& name, std::wstring& text)
{
    static const struct {
        const char* name;
        wchar_t character;
    } kEntities[] = {
        {"quot", L'"'}, {"apos", L'\''}, {"amp", L'&'}, {"lt", L'<'},
        {"gt", L'>'},   {"nbsp", L' '},  {"cr", L'\n'},
    };
    // A character reference that does not decode adds nothing to the text.
    if (!name.empty() && name[0] == '#') {
        wchar_t c;
        if (DecodeCharacterReference(name.substr(1), c))
            text.push_back(c);
        return;
    }
    // Names compare case-sensitively, and an unknown name is dropped from the text.
    for (const auto& entity : kEntities) {
        if (name == entity.name) {
            text.push_back(entity.character);
            return;
        }
    }
}

} // namespace

bool XMLParser::OpenFile(const std::string& fileName, uint32_t encoding, bool forceEncoding, uint64_t maxBytes)
{
    std::vector<uint8_t> bytes;
    // Missing and refused files give different messages; only Loaded goes on.
    switch (PakLoadFile(fileName, maxBytes, bytes)) {
    case PakLoadResult::Missing:
        return FailToOpen("cannot open file", fileName);
    case PakLoadResult::Refused:
        return FailToOpen("cannot read file", fileName);
    case PakLoadResult::Loaded:
        break;
    }
    return OpenBuffer(std::move(bytes), encoding, forceEncoding, fileName);
}

bool XMLParser::OpenBuffer(std::vector<uint8_t> bytes, uint32_t encoding, bool forceEncoding, const std::string& name)
{
    // A failed attach still passes through Begin, which resets the parse state and reports the
    // failure.
    const bool attached = mReader.AttachBuffer(std::move(bytes), encoding);
    return Begin(attached, encoding, forceEncoding, name);
}

bool XMLParser::OpenMemory(const void* data, std::size_t size, uint32_t encoding, bool forceEncoding,
                           const std::string& name)
{
    const bool attached = mReader.AttachMemory(data, size, encoding);
    return Begin(attached, encoding, forceEncoding, name);
}

bool XMLParser::Begin(bool attached, uint32_t encoding, bool forceEncoding, const std::string& name)
{
    // Everything that describes a previous document is reset before the checks, so a failed open
    // carries no state over from it.
    mOpen = false;
    mErrorText.clear();
    mReportedUndecodable = false;
    mState = ScanMarkup;
    mPendingName = nullptr;
    // The cached line count belongs to one document and must start again from the top.
    mLineScanPosition = 0;
    mLineScanCount = 0;
    if (!attached)
        return FailToOpen("cannot read file", name);
    // Markup is scanned byte by byte; UTF-16 text would fail at its first tag
    // with a message that names no cause.
    if (StartsWithUtf16Mark(mReader))
        return FailToOpen("cannot read file", name,
                          "it is UTF-16 text, and markup in UTF-16 is outside what the parser reads (save it as UTF-8)");
    // forceEncoding puts the caller's encoding over one chosen from a byte-order mark.
    if (forceEncoding)
        mReader.SetEncoding(encoding);
    mFileName = name;
    mFailed = false;
    mOpen = true;
    return true;
}

// The stored file name stays as it was: it names only a file that opened.
bool XMLParser::FailToOpen(const char* what, const std::string& name, const char* why)
{
    mReader.Close();
    mOpen = false;
    mFailed = true;
    // The message has the form "<what> '<name>'", followed by ": <why>" when a reason is given.
    mErrorText = StrFormat("%s '%s'", what, name.c_str());
    if (why)
        mErrorText = mErrorText + ": " + why;
    LOG_ERROR("XML: %s", mErrorText.c_str());
    return false;
}

bool XMLParser::Fail(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string reason = StrFormatV(format, args);
    va_end(args);
    mFailed = true;
    // The line is counted at the reader's position when the failure is found.
    mErrorText = reason + " on line " + std::to_string(GetCurrentLineNum()) + " in file '" + mFileName + "'";
    LOG_ERROR("XML: %s", mErrorText.c_str());
    return false;
}

void XMLParser::ReportUndecodableText()
{
    // Warns once per opened document, however many undecodable runs follow.
    if (mReportedUndecodable)
        return;
    mReportedUndecodable = true;
    LOG_WARNING("XML: bytes that do not decode in encoding %u dropped from the text on line %d in file '%s'",
                mReader.GetEncoding(), GetCurrentLineNum(), mFileName.c_str());
}

int XMLParser::GetCurrentLineNum()
{
    const uint8_t* data = mReader.GetData();
    if (!data)
        return 1;
    const int position = mReader.GetPosition();
    // A position behind the last one counted, as after a Seek back, restarts the count from the
    // top.
    if (position < mLineScanPosition) {
        mLineScanPosition = 0;
        mLineScanCount = 0;
    }
    mLineScanCount += static_cast<int>(std::count(data + mLineScanPosition, data + position, '\n'));
    mLineScanPosition = position;
    return 1 + mLineScanCount;
}

void XMLParser::TerminateAt(int index)
{
    // Terminators are written at or after the position the line count last
    // reached, so a line feed overwritten here is simply no longer counted.
    mReader.PokeByte(index, 0);
}

bool XMLParser::TagFollows()
{
    const int position = mReader.GetPosition();
    // No '<' at the position means text, or the end of the data.
    if (position >= mReader.GetSize() || *At(position) != '<')
        return false;
    // The buffer's terminating zero follows the last byte.
    const char next = *At(position + 1);
    // Comments, processing instructions and declarations must go through ReadText, so that it can
    // go on reading text after them.
    return next != '!' && next != '?';
}

bool XMLParser::NextBytesAre(const char* text)
{
    const std::size_t length = std::strlen(text);
    const int position = mReader.GetPosition();
    // With fewer bytes left than the text has, there is no match, and memcmp never reads past the
    // data.
    return static_cast<std::size_t>(mReader.GetSize() - position) >= length &&
           std::memcmp(At(position), text, length) == 0;
}

bool XMLParser::NextElement(XMLElement& element)
{
    // The record is reset even when nothing is read, so a false return never leaves the previous
    // item in it.
    element.Reset();
    if (!mOpen || mFailed)
        return false;
    switch (mState) {
    // The end of an empty tag such as "<a/>" is delivered on the call after its start, with the
    // same name pointer.
    case EndTagDue:
        element.mKind = XMLElement::KindEnd;
        element.mName = mPendingName;
        mState = ScanMarkup;
        return true;
    case TextMayFollow:
        return ReadText(element);
    case ScanMarkup:
        break;
    }
    return ReadMarkup(element);
}

bool XMLParser::ReadMarkup(XMLElement& element)
{
    // Running out of '<' is the normal end of the document: false, with no failure recorded.
    for (;;) {
        // Bytes before the '<', such as text after an end tag, are not delivered.
        if (!mReader.SkipPastByte('<'))
            return false;
        uint8_t c;
        bool invalid;
        if (!mReader.ReadByte(c, invalid))
            return Fail("'<' at the end of the input");
        if (c == '?' || c == '!') {
            if (!SkipSpecialMarkup(c))
                return false;
            continue;
        }
        if (c == '/')
            return ReadEndTag(element);
        // Any other byte begins the name of a start tag. It has already been consumed, which
        // ReadStartTag accounts for.
        return ReadStartTag(element);
    }
}

// After "<?" or "<!": skips a processing instruction, a comment or a
// declaration (with its internal subset in brackets).
bool XMLParser::SkipSpecialMarkup(uint8_t kind)
{
    if (kind == '?') {
        if (!mReader.SkipPastByteWord("?>"))
            return Fail("processing instruction not closed");
        return true;
    }
    // ReadMarkup has already consumed the '!'. The "--" is stepped over so that the dashes of
    // "<!--" cannot form part of the closing "-->", as they would in "<!-->".
    if (NextBytesAre("--")) {
        mReader.Seek(2, 1);
        if (!mReader.SkipPastByteWord("-->"))
            return Fail("comment not closed");
        return true;
    }
    if (NextBytesAre("[CDATA["))
        return Fail("CDATA sections are not supported");
    // A declaration ends at the first '>' outside brackets. In "<!DOCTYPE a [<!ENTITY e 'x'>]>",
    // the inner '>' is at depth 1 and passed over, ']' returns the depth to 0, and the final '>'
    // ends the declaration. An unmatched ']' never drives the depth below 0.
    int depth = 0;
    uint8_t b;
    while (mReader.ReadBytesUntilAnyOf(kDeclarationStop, b)) {
        if (b == '[')
            ++depth;
        else if (b == ']')
            depth = std::max(0, depth - 1);
        else if (depth == 0)
            return true;
    }
    return Fail("declaration not closed");
}

bool XMLParser::ReadStartTag(XMLElement& element)
{
    // Starts one byte back, because ReadMarkup already read the first byte of the name.
    const int nameStart = mReader.GetPosition() - 1;
    const char first = *At(nameStart);
    // For example, "<>" and "< a>" fail here.
    if (kStartTagNameEnd.Contains(static_cast<uint8_t>(first))) // the zero byte included
        return Fail("element name missing after '<'");
    uint8_t end;
    // Zero bytes inside the name are read past, so the scan ends only at a blank, '/' or '>'; as a
    // string, the name ends at its first zero.
    if (!mReader.ReadBytesUntilAnyOfPastZeros(kStartTagNameEnd, end))
        return Fail("start tag '%.64s' not closed", At(nameStart));
    TerminateLastByte();
    const char* name = At(nameStart);
    element.mKind = XMLElement::KindStart;
    element.mName = name;
    // The byte that ended the name tells what comes next: '>' closes the tag, '/' must be followed
    // by '>', and a blank leads to attributes.
    if (end == '>') {
        mState = TextMayFollow;
        return true;
    }
    if (end == '/')
        return CloseEmptyTag(name);
    return mIgnoreAttributes ? SkipAttributes(name) : ReadAttributes(element, name);
}

bool XMLParser::CloseEmptyTag(const char* name)
{
    uint8_t c;
    bool invalid;
    if (!mReader.ReadByte(c, invalid) || c != '>')
        return Fail("'/' not followed by '>' in tag '%.64s'", name);
    // The end item is now owed, and the next NextElement call returns it without reading.
    mPendingName = name;
    mState = EndTagDue;
    return true;
}

bool XMLParser::ReadAttributes(XMLElement& element, const char* name)
{
    for (;;) {
        uint8_t c;
        if (!mReader.SkipBytesWhileAnyOf(kBlankBytes, c))
            return Fail("start tag '%.64s' not closed", name);
        if (c == '>') {
            mState = TextMayFollow;
            return true;
        }
        if (c == '/')
            return CloseEmptyTag(name);
        // The blank skip consumed the first byte of the name, so it is put back for ReadAttribute.
        mReader.StepBack();
        if (!ReadAttribute(element, name))
            return false;
    }
}

// Passes over the attributes without storing them; a '>' or '/' inside a
// quoted value does not end the tag.
bool XMLParser::SkipAttributes(const char* name)
{
    for (;;) {
        uint8_t c;
        if (!mReader.ReadBytesUntilAnyOf(kSkippedAttributeStop, c))
            return Fail("start tag '%.64s' not closed", name);
        if (c == '>') {
            mState = TextMayFollow;
            return true;
        }
        if (c == '/') {
            // A '/' not followed by '>' is passed over.
            if (NextBytesAre(">"))
                return CloseEmptyTag(name);
            continue;
        }
        // c is the opening quote, and the value runs to the next byte equal to it; the other quote
        // and '>' inside it are passed over.
        if (!mReader.SkipPastByte(c))
            return Fail("attribute value not closed in tag '%.64s'", name);
    }
}

bool XMLParser::ReadAttribute(XMLElement& element, const char* tagName)
{
    const int nameStart = mReader.GetPosition();
    uint8_t c;
    // Index of the first zero byte inside the name, if any. The name as a string ends there, so
    // the length given to XMLAttributes must stop there to agree with strlen.
    int firstZero = -1;
    do {
        if (!mReader.ReadBytesUntilAnyOf(kAttributeNameEnd, c))
            return Fail("start tag '%.64s' not closed", tagName);
        if (c == 0 && firstZero < 0)
            firstZero = mReader.GetPosition() - 1;
    } while (c == 0);
    // For example, the bytes "ab\0c=" give firstZero 2 and a nameEnd of 4, so the stored length is
    // 2.
    const int nameEnd = mReader.GetPosition() - 1;
    // For example, in <a ="x"> the scan stops on '=' straight away.
    if (nameEnd == nameStart)
        return Fail("attribute name missing in tag '%.64s'", tagName);
    TerminateLastByte();
    const char* name = At(nameStart);
    const auto nameLength = static_cast<std::size_t>((firstZero >= 0 ? firstZero : nameEnd) - nameStart);
    // A name that ended on a blank still needs '=', so the blanks up to the next byte are skipped
    // to find it.
    if (c != '=' && c != '/' && c != '>' && !mReader.SkipBytesWhileAnyOf(kBlankBytes, c))
        return Fail("start tag '%.64s' not closed", tagName);
    // A '/' or '>' after a name means an attribute without a value, which is refused.
    if (c != '=')
        return Fail("attribute '%.64s' without '=' in tag '%.64s'", name, tagName);
    uint8_t quote;
    if (!mReader.SkipBytesWhileAnyOf(kBlankBytes, quote) || (quote != '"' && quote != '\''))
        return Fail("value of attribute '%.64s' not in quotes in tag '%.64s'", name, tagName);
    // The value starts just after the opening quote and runs, past any zero bytes, to the matching
    // quote; the other kind of quote may appear inside it.
    const int valueStart = mReader.GetPosition();
    const ZeroStopSet& closingQuote = quote == '"' ? kDoubleQuote : kSingleQuote;
    uint8_t closing;
    if (!mReader.ReadBytesUntilAnyOfPastZeros(closingQuote, closing))
        return Fail("value of attribute '%.64s' not closed in tag '%.64s'", name, tagName);
    TerminateLastByte();
    // A name already present keeps its first value, because Insert refuses duplicates.
    if (!mIgnoreAttributes)
        element.mAttributes.Insert(name, nameLength, At(valueStart));
    return true;
}

bool XMLParser::ReadEndTag(XMLElement& element)
{
    // ReadMarkup consumed the '/', so the name starts at the position.
    const int nameStart = mReader.GetPosition();
    uint8_t c;
    if (!mReader.ReadBytesUntilAnyOfPastZeros(kEndTagEnd, c))
        return Fail("end tag '%.64s' not closed", At(nameStart));
    int nameEnd = mReader.GetPosition() - 1;
    // Blanks before the '>' are not part of the name.
    while (nameEnd > nameStart && IsBlank(static_cast<wchar_t>(*At(nameEnd - 1))))
        --nameEnd;
    // For example, in "</a  >" the terminator at '>' and one more at the first blank make the name
    // "a".
    TerminateLastByte();
    if (nameEnd < mReader.GetPosition() - 1)
        TerminateAt(nameEnd);
    element.mKind = XMLElement::KindEnd;
    element.mName = At(nameStart);
    mState = ScanMarkup;
    return true;
}

bool XMLParser::ReadText(XMLElement& element)
{
    // The blanks between one tag and the next, the bulk of an indented file:
    // skipped as bytes, and the tag after them read at once. Anything else
    // takes the general way below, which reads the same blanks as characters.
    if (mReader.SkipSingleByteBlanks() && TagFollows()) {
        // Reached only when the blanks were skipped as bytes and a real tag follows, so no text
        // item is produced.
        mState = ScanMarkup;
        return ReadMarkup(element);
    }
    std::wstring& text = element.mText;
    std::string entity;
    bool inEntity = false;
    // Blanks before the first other character are dropped; blanks after it, trailing ones
    // included, stay in the text.
    bool leading = true;
    const auto endEntityLiterally = [&]() {
        // An '&' that starts no entity stays in the text as written.
        text.push_back(L'&');
        text.append(entity.begin(), entity.end());
        inEntity = false;
    };
    for (;;) {
        // The byte run is taken only when no leading blanks are being dropped and no entity name
        // is being collected, since both of those need each character.
        if (!leading && !inEntity)
            mReader.AppendPlainText(text);
        const int charStart = mReader.GetPosition();
        wchar_t c;
        bool invalid;
        if (!mReader.ReadChar(c, invalid)) {
            // Undecodable bytes that were consumed are dropped with a warning. If the read
            // consumed nothing, going on would loop forever, so parsing fails.
            if (invalid && mReader.GetPosition() > charStart) {
                ReportUndecodableText();
                continue;
            }
            return Fail(invalid ? "text that cannot be decoded" : "end of input inside an element");
        }
        if (c == L'<') {
            // A comment or processing instruction inside text is skipped, and the text goes on
            // after it.
            if (NextBytesAre("!") || NextBytesAre("?")) {
                uint8_t kind;
                mReader.ReadByte(kind, invalid);
                if (!SkipSpecialMarkup(kind))
                    return false;
                continue;
            }
            // Any other '<' is put back for ReadMarkup, which looks for it.
            mReader.Seek(charStart, 0);
            break;
        }
        if (leading && IsBlank(c))
            continue;
        leading = false;
        if (inEntity) {
            if (c == L';') {
                DecodeEntity(entity, text);
                inEntity = false;
                continue;
            }
            if (IsEntityNameChar(c) && entity.size() < kMaxEntityName) {
                entity.push_back(static_cast<char>(c));
                continue;
            }
            // The character that ended a broken entity is then handled as usual below. For
            // example, "a & b" keeps "& b", and "&&amp;" gives "&&".
            endEntityLiterally();
        }
        if (c == L'&') {
            inEntity = true;
            entity.clear();
            continue;
        }
        text.push_back(c);
    }
    // An entity still open at the next tag, as in "x &amp<", stays as written.
    if (inEntity)
        endEntityLiterally();
    mState = ScanMarkup;
    // Only blanks and skipped comments came before the tag, so there is no text item; the tag is
    // read in the same call.
    if (leading)
        return ReadMarkup(element);
    element.mKind = XMLElement::KindText;
    return true;
}

bool XMLParser::SkipElement(const XMLElement& element)
{
    return SkipToEndOf(element.mName);
}

bool XMLParser::SkipToEndOf(const char* name)
{
    if (!name)
        return false;
    const std::string target(name);
    XMLElement item;
    // Counts starts of the same name nested inside, so that their ends are not taken for the
    // element's own. After "<a>" in "<a><a/></a>", the inner start raises depth to 1, its end
    // lowers it to 0, and the outer end returns true.
    int depth = 0;
    while (NextElement(item)) {
        // Names compare case-sensitively here; other elements are read and ignored.
        if (item.mKind == XMLElement::KindStart && target == item.mName)
            ++depth;
        if (item.mKind != XMLElement::KindEnd || target != item.mName)
            continue;
        if (depth == 0)
            return true;
        --depth;
    }
    // End of input, or a failure, before the matching end tag.
    return false;
}

} // namespace Vela
