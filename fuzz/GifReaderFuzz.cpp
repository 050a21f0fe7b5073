/*
 * Runs the shared image-decoder check on every input with the GIF decoder.
 */
#include "Renderer/ImageFiles/GifReader.h"
#include "fuzz/ImageDecoderCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // The check aborts on a missing reason, an out-of-range size or a short pixel array.
    return CheckImageDecoder(Vela::ImageLib::DecodeGifImage, data, size);
}
