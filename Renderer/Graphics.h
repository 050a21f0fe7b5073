// The drawing context handed to everything that draws. It holds a
// GraphicsState with a stack of saved states and turns each request into one
// call of the current renderer: the translation is added to positions (or
// appended to matrices), the colour is packed as 0xAARRGGBB, and images get a
// DrawParams. There is no batching across calls.
//
// The public drawing operations reach the renderer only through the virtual
// "raw" operations, so that the recording context (GuiGraphics) sees every
// draw with the translation applied. The renderer is looked up on every call;
// without one nothing is drawn and no state is sent, while the context's own
// state still changes.
//
// Placement: DrawImage and DrawRect take the top-left corner; every operation
// that takes a matrix places the centre of the image or rectangle at the
// matrix origin.
#pragma once

#include "Renderer/GraphicsState.h"
#include "Renderer/Matrix3.h"

#include <memory>
#include <string>
#include <vector>

namespace Vela {

class Image;
class Renderer;

class Graphics {
public:
    // Starts with the default state: the clip is the whole game area.
    Graphics();
    // Copies the source's current state; the stack starts empty.
    Graphics(const Graphics& source);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics() = default;

    // y is the baseline; justification 0 centres on x, 1 right-aligns at x,
    // anything else left-aligns. Drawn only when the text's bounds overlap the clip.
    virtual void DrawString(const std::wstring& text, float x, float y, int justification, const Matrix3* transform);
    virtual void DrawImageMatrixEx(Image* image, const Matrix3x3* m, const DrawParams* params);
    virtual void DrawImageEx(Image* image, float x, float y, const DrawParams* params);
    virtual void FillRectMatrix(const Matrix3x3* m, float w, float h, std::uint32_t argb);
    virtual void DrawRectRaw(float x, float y, float w, float h, std::uint32_t argb);
    virtual void DrawLineRaw(float x1, float y1, float x2, float y2, std::uint32_t argb);
    virtual void DrawImageBatchMatrixRaw(Image* image, ImageBatchMatrixEntry* entries, int count);
    virtual void DrawImageBatchRaw(Image* image, ImageBatchEntry* entries, int count);
    // True: state changes go to the renderer at once.
    virtual bool IsImmediate() const { return true; }

    std::unique_ptr<Graphics> Clone() const;

    void PushState();
    // Nothing on an empty stack; otherwise the saved state returns and, when
    // immediate, its clip, blend, wrap, filter and snapping are re-sent.
    void PopState();
    const GraphicsState& GetState() const { return mState; }

    void SetColor(const Color& color) { mState.color = color; }
    const Color& GetColor() const { return mState.color; }
    void SetFont(Font* font) { mState.font = font; }
    Font* GetFont() const { return mState.font; }
    void SetWrapMode(int mode);
    // 0 normal alpha blending, 1 additive; 0xFF, source, destination, 0 in the
    // four bytes from the top give the two blend factors directly.
    void SetDrawMode(int mode);
    void SetStateFlag(bool flag) { mState.stateFlag = flag; }
    void SetBlendingEnabled(bool on) { mState.blending = on; }
    void SetPixelSnapping(bool on);
    void SetLinearFilter(bool on);
    void Translate(float dx, float dy);
    void SetTranslation(float x, float y);
    float GetTranslateX() const { return mState.translateX; }
    float GetTranslateY() const { return mState.translateY; }
    // Absolute game pixels; the translation is not added.
    void SetClipRect(float x, float y, float w, float h);
    void SetClipRect(const Rect& rect) { SetClipRect(rect.x, rect.y, rect.width, rect.height); }
    // Narrows the clip to the rectangle moved by the translation.
    void ClipRect(float x, float y, float w, float h);
    const Rect& GetClipRect() const { return mState.clipRect; }

    void DrawImage(Image* image, float x, float y);
    void DrawImageTransformed(Image* image, const Matrix3& m, float x, float y);
    void DrawImageTransformedRect(Image* image, const Matrix3& m, const Rect& source, float x, float y);
    void FillRect(float x, float y, float w, float h);
    void FillRectTransformed(const Matrix3& m, float w, float h);
    void DrawRect(float x, float y, float w, float h);
    void DrawLine(int x1, int y1, int x2, int y2);
    // Both batch forms add the translation to the caller's entries in place.
    void DrawImageBatch(Image* image, ImageBatchEntry* entries, int count);
    void DrawImageBatchMatrix(Image* image, ImageBatchMatrixEntry* entries, int count);

protected:
    std::uint32_t PackedColor() const { return mState.color.ToARGB(); }
    // The matrix followed by the context's translation (and an extra offset).
    Matrix3x3 Placed(const Matrix3& m, float dx, float dy) const;
    // Sends the renderer states of the current state (clip, blend, wrap, filter, snapping).
    void ApplyRendererStates();

    GraphicsState mState;
    std::vector<GraphicsState> mStack;
};

// Rectangle arithmetic of the drawing context. Overlap needs positive area;
// the intersection of touching rectangles is the empty rectangle on their
// common edge, and of apart ones all zeros.
bool RectsIntersect(const Rect& a, const Rect& b);
Rect RectIntersection(const Rect& a, const Rect& b);
// The axis-aligned bounds of the rectangle's corners mapped by m.
Rect RectTransformedBounds(const Rect& rect, const Matrix3& m);

} // namespace Vela
