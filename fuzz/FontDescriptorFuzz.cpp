// Throws arbitrary bytes at the bitmap-font descriptor reader, then measures
// with whatever glyphs came out: no crash, no overflow, no endless loop.
#include "Renderer/SimpleFont.h"
#include "FuzzLargeFile.h"
#include "FuzzQuietRun.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzQuietRun::QuietRun quiet;
    if (FuzzLargeFile::IsLargeFileInput(data, size)) {
        const bool tooLarge = FuzzLargeFile::WriteLargeFile(data, size, Vela::kPakMaxFontDescriptor, "font.txt");
        Vela::SimpleFont font;
        if (font.Load(nullptr, "font.txt") && tooLarge)
            __builtin_trap();
        return 0;
    }
    for (const bool correctWidths : {false, true}) {
        Vela::SimpleFont font;
        font.SetCorrectCharWidths(correctWidths);
        font.SetUpperCase(correctWidths);
        font.ParseDescriptorText(data, size);
        std::wstring text;
        for (const auto& glyph : font.GetGlyphs())
            text.push_back(glyph.first);
        text += L"az_?";
        font.StringWidth(text);
        font.GetHeight();
        font.GetDescent();
    }
    return 0;
}
