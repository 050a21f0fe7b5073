// A small pull parser for every XML data file of the game.
//
// The whole file is copied into memory and parsed in place: element names,
// attribute names and attribute values are zero-terminated byte strings inside
// the parser's buffer (a zero byte is written over the character that ended
// each of them), so they stay valid for the parser's life. Only character data
// is decoded, into wide characters.
//
// Each NextElement call yields one start tag, end tag or run of character
// data. A self-closing tag yields its start and then its end. Comments,
// processing instructions and declarations are skipped. Character data is
// delivered only right after a start tag; leading blanks are dropped and text
// made only of blanks yields nothing. Nesting is not checked: callers
// interpret the stream and build their messages from GetCurrentLineNum and
// GetFileName. Markup is scanned byte by byte, so it must be ASCII-compatible
// (single byte or UTF-8).
//
// A grammar error sets the failed flag, logs the reason with its line and ends
// the stream; reaching the end of the input between elements ends it without
// failure.
#pragma once

#include "Base/Files/Pak.h"
#include "Base/Xml/UTFReader.h"
#include "Base/Xml/XMLElement.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vela {

class XMLParser {
public:
    XMLParser() = default;
    virtual ~XMLParser() = default;
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    // Reads the whole file through the file layer. A byte-order mark may
    // change the encoding unless it is forced. False, with the failed flag
    // set, when the file cannot be opened or read, holds more than maxBytes
    // (the limit of its kind, kPakMax... in Pak.h) or begins with a UTF-16
    // byte-order mark (markup in UTF-16 is not read).
    bool OpenFile(const std::string& fileName, uint32_t encoding, bool forceEncoding, uint64_t maxBytes);
    // Parses the bytes (taken over) under the given name, which is used in
    // messages only. A byte-order mark may change the encoding unless it is
    // forced. False when the data is too large to be read or is UTF-16.
    bool OpenBuffer(std::vector<uint8_t> bytes, uint32_t encoding, bool forceEncoding, const std::string& name);
    // The same over a copy of the bytes, made in the buffer of the previous
    // file when it is large enough: a parser reused from file to file stops
    // allocating once it has read its largest file.
    bool OpenMemory(const void* data, std::size_t size, uint32_t encoding, bool forceEncoding,
                    const std::string& name);

    bool NextElement(XMLElement& element);
    // Reads on until the end tag that closes the given start element (inner
    // elements of the same name are counted); false at the end of input.
    bool SkipElement(const XMLElement& element);
    bool SkipToEndOf(const char* name);

    bool HasFailed() const { return mFailed; }
    std::string GetFileName() const { return mFileName; }
    // Why the file did not open or the grammar broke (with line and file);
    // empty without a failure.
    const std::string& GetErrorText() const { return mErrorText; }
    void SetIgnoreAttributes(bool ignore) { mIgnoreAttributes = ignore; }
    // 1 plus the number of line feeds before the current position (those
    // overwritten by terminators no longer count).
    int GetCurrentLineNum();

private:
    bool Begin(bool attached, uint32_t encoding, bool forceEncoding, const std::string& name);
    enum State { ScanMarkup = 0, EndTagDue = 1, TextMayFollow = 2 };

    bool ReadMarkup(XMLElement& element);
    bool SkipSpecialMarkup(uint8_t kind);
    bool ReadStartTag(XMLElement& element);
    bool ReadAttributes(XMLElement& element, const char* name);
    bool SkipAttributes(const char* name);
    bool ReadAttribute(XMLElement& element, const char* tagName);
    bool CloseEmptyTag(const char* name);
    bool ReadEndTag(XMLElement& element);
    bool ReadText(XMLElement& element);
    void ReportUndecodableText();

    char* At(int index) { return reinterpret_cast<char*>(mReader.GetData()) + index; }
    bool NextBytesAre(const char* text);
    // A start or end tag begins at the position (not a comment, declaration
    // or processing instruction).
    bool TagFollows();
    // Writes the terminating zero over the byte at the index.
    void TerminateAt(int index);
    void TerminateLastByte() { TerminateAt(mReader.GetPosition() - 1); }
    bool FailToOpen(const char* what, const std::string& name, const char* why = nullptr);
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));

    UTFReader mReader;
    std::string mFileName;
    std::string mErrorText;
    bool mOpen = false;
    bool mFailed = false;
    bool mIgnoreAttributes = false;
    bool mReportedUndecodable = false;
    State mState = ScanMarkup;
    const char* mPendingName = nullptr;
    int mLineScanPosition = 0;
    int mLineScanCount = 0;
};

} // namespace Vela
