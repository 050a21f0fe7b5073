/*
 * DrawString appends a Call with its arguments and the graphics translation at that moment; it
 * draws nothing.
 */
#include "RecordingFont.h"

#include "Renderer/Graphics.h"

namespace TestSupport {

void RecordingFont::DrawString(Vela::Graphics& graphics, float x, float y, const Vela::Matrix3& transform,
                               const std::wstring& text, const Vela::Color& color)
{
    calls.push_back({x, y, transform, text, color, graphics.GetTranslateX(), graphics.GetTranslateY()});
}

} // namespace TestSupport
