// A font for tests: every character is `advance` pixels wide with a fixed
// ascent, and DrawString records its arguments instead of drawing.
#pragma once

#include "Renderer/Font.h"

#include <string>
#include <vector>

namespace TestSupport {

class RecordingFont : public Vela::Font {
public:
    struct Call {
        float x;
        float y;
        Vela::Matrix3 transform;
        std::wstring text;
        Vela::Color color;
        float translateX; // the drawing context's translation at the call
        float translateY;
    };

    explicit RecordingFont(float advance = 10.0f, int ascent = 12) : mAdvance(advance) { mAscent = ascent; }

    bool Load(Vela::FontRes*, const std::string&) override { return false; }
    float StringWidth(const std::wstring& text) override { return mAdvance * static_cast<float>(text.size()); }
    void DrawString(Vela::Graphics& graphics, float x, float y, const Vela::Matrix3& transform,
                    const std::wstring& text, const Vela::Color& color) override;

    std::vector<Call> calls;

private:
    float mAdvance;
};

} // namespace TestSupport
