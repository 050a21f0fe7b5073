// The record of one bitmap font: the loaded font and the options the font is
// configured with before loading.
#pragma once

#include "Scene/Resources/BaseRes.h"

#include <memory>

namespace Vela {

class Font;

class FontRes : public BaseRes {
public:
    FontRes() { mType = kFont; }
    void Unload() override { mFont.reset(); }

    std::shared_ptr<Font> mFont;
    float mCorScaleX = 1.0f;
    float mCorScaleY = 1.0f;
    bool mUpper = false;
    bool mFiltering = false;
    bool mCorrectCharWidths = false;
};

} // namespace Vela
