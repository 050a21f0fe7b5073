// The root of everything a clip can hold: images, texts, rectangles, typed
// values, hosted widgets, timelines, sound tracks, and the clip's own
// placement. A clip computes the final transform and hands it to its content;
// the content never walks the tree itself.
//
// TRenderable, TTimeUpdatable and TUpdatable are empty marker bases. Code that
// needs "something drawable" cross-casts a content to TRenderable; contents
// that draw nothing (typed values) do not list it.
#pragma once

#include <memory>

namespace Vela {

class Clip;
class Graphics;
struct Color;
struct Matrix3;

class TRenderable {
};

class TTimeUpdatable {
};

class TUpdatable {
};

class TClipContent {
public:
    virtual ~TClipContent() = default;

    // An independent copy, or none for kinds that cannot be copied.
    virtual std::shared_ptr<TClipContent> Clone() const = 0;
    // Draws with the final transform computed by the owning clip.
    virtual void Draw(Graphics&, const Matrix3&) {}
    // The effective colour of the owning clip.
    virtual void SetColor(const Color&) {}
    virtual void Update(float) {}
    // The owning clip's world transform has changed.
    virtual void SetTransform(const Matrix3&) {}

    void SetOwner(const std::weak_ptr<Clip>& owner) { mOwner = owner; }
    std::shared_ptr<Clip> GetOwner() const { return mOwner.lock(); }

protected:
    std::weak_ptr<Clip> mOwner;
};

} // namespace Vela
