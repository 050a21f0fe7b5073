/*
 * Saves one picture of the current screen: the frame composer redraws the screen into the back
 * render target, the target's pixels are read back, and they are written as a 24-bit BMP.
 */
#include "App/AppScreenshot.h"

#include "App/AppFrameComposer.h"
#include "Base/Files/Paths.h"
#include "Base/Log.h"
#include "Base/Text/TextEncoding.h"
#include "Renderer/Image.h"
#include "Renderer/ImageFiles/ImageFileGlue.h"

#include <cstdint>
#include <vector>

namespace Vela {

namespace {

constexpr char kScreenshotName[] = "Screenshot.bmp";

} // namespace

bool AppScreenshot::Save(AppFrameComposer& frames)
{
    // Checked before any drawing, so without a folder no extra frame is drawn.
    const std::string folder = WideToUtf8(GetAppDataFolder());
    if (folder.empty()) {
        LOG_WARNING("no per-user folder: no screenshot");
        return false;
    }
    const std::shared_ptr<Image> screen = frames.DrawScreenIntoBackTarget();
    if (!screen) {
        LOG_WARNING("no back render target: no screenshot");
        return false;
    }
    int width = 0;
    int height = 0;
    if (!screen->GetSizeIfLoaded(&width, &height) || width <= 0 || height <= 0) {
        LOG_WARNING("the back render target holds no picture: no screenshot");
        return false;
    }
    // One 32-bit value per pixel. ReadPixels gets the buffer's size in bytes, so 1024x768 gives
    // 3145728 bytes.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (!screen->ReadPixels(pixels.data(), pixels.size() * sizeof(std::uint32_t))) {
        LOG_WARNING("the back render target could not be read: no screenshot");
        return false;
    }
    // The name is appended to the folder text with no separator added.
    const std::string path = folder + kScreenshotName;
    // The row stride is width times 4 bytes, matching the 32-bit buffer read above.
    return WriteBmp24(pixels.data(), width, height, width * 4, path.c_str(), true);
}

} // namespace Vela
