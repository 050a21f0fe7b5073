// Drives the text reader with arbitrary text and an arbitrary script of
// operations: byte 0 picks the encoding, byte 1 the script length, the script
// bytes follow and the rest is the text. Positions must stay inside the
// buffer and every scan must end.
#include "Base/Xml/UTFReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void Check(const Vela::UTFReader& reader)
{
    if (reader.GetPosition() < 0 || reader.GetPosition() > reader.GetSize())
        __builtin_trap();
}

void RunOperation(Vela::UTFReader& reader, uint8_t op, uint8_t argument)
{
    wchar_t c = 0;
    bool invalid = false;
    uint8_t b = 0;
    std::wstring text;
    char bytes[64];
    const char byteSet[] = {static_cast<char>(argument | 1), '>', 0};
    const std::wstring charSet = {static_cast<wchar_t>(argument), L'\n'};
    switch (op % 16) {
    case 0: reader.ReadChar(c, invalid); break;
    case 1: reader.ReadByte(b, invalid); break;
    case 2: reader.Seek(static_cast<int8_t>(argument), argument % 3); break;
    case 3: reader.SkipPastByte(argument); break;
    case 4: reader.ReadBytesUntilAnyOf(byteSet, b); break;
    case 5: reader.SkipBytesWhileAnyOf(byteSet, b); break;
    case 6: reader.SkipPastByteWord(argument & 1 ? "-->" : "?>"); break;
    case 7: reader.SkipPastChar(static_cast<wchar_t>(argument)); break;
    case 8: reader.SkipPastAnyOf(charSet, c); break;
    case 9: reader.SkipCharsWhileAnyOf(charSet, c); break;
    case 10: reader.SkipPastWord(argument & 1 ? L";\n" : L"Main"); break;
    case 11: reader.ReadUntilAnyOf(text, charSet, c); break;
    case 12: reader.PokeByte(static_cast<int>(argument) - 8, argument); break;
    case 13: reader.ReadBytes(bytes, 1 + argument % 4, argument % 17); break;
    case 14: reader.DetectByteOrderMark(); break;
    default: reader.SetEncoding(argument % 7); break;
    }
    Check(reader);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t encoding = data[0] % 7;
    const std::size_t scriptLength = std::min<std::size_t>(data[1] & ~1u, size - 2);
    const uint8_t* script = data + 2;
    Vela::UTFReader reader;
    reader.AttachMemory(script + scriptLength, size - 2 - scriptLength, encoding);
    for (std::size_t i = 0; i + 1 < scriptLength; i += 2)
        RunOperation(reader, script[i], script[i + 1]);
    // Reading everything that is left must end: every failed read either
    // reports the end or consumes at least one byte.
    for (;;) {
        const int before = reader.GetPosition();
        wchar_t c;
        bool invalid;
        if (reader.ReadChar(c, invalid))
            continue;
        if (!invalid || reader.GetPosition() == before)
            break;
    }
    Check(reader);
    return 0;
}
