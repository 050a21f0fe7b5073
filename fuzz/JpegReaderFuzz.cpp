/*
 * Runs the shared image-decoder check on every input with the JPEG decoder.
 */
#include "Renderer/ImageFiles/JpegReader.h"
#include "fuzz/ImageDecoderCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // The check aborts on a missing reason, an out-of-range size or a short pixel array.
    return CheckImageDecoder(Vela::ImageLib::DecodeJpegImage, data, size);
}
