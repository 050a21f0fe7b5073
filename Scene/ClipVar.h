// The typed value held by the "int", "float", "bool" and "string" elements of
// a clip tree: a text with its integer and float readings, fixed at
// construction. It draws nothing and is not a TRenderable.
#pragma once

#include "Scene/ClipContent.h"

#include <string>

namespace Vela {

class TClipVar : public TClipContent {
public:
    explicit TClipVar(bool value);
    explicit TClipVar(int value);
    explicit TClipVar(float value);
    explicit TClipVar(const std::string& value);

    std::shared_ptr<TClipContent> Clone() const override { return std::make_shared<TClipVar>(*this); }

    const std::string& GetText() const { return mText; }
    int GetInt() const { return mInt; }
    float GetFloat() const { return mFloat; }

private:
    std::string mText;
    int mInt = 0;
    float mFloat = 0.0f;
};

} // namespace Vela
