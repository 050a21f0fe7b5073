/*
 * Implements the immediate drawing context and its rectangle helpers. Public draws add the current
 * translation to positions or to a matrix's last row, pack the colour and build DrawParams. They
 * then call the virtual raw operations, which here forward each request to the current renderer
 * through RendererAccess::WithRenderer. State setters write mState and, only while IsImmediate is
 * true, also send the matching renderer state; translation, colour and font are never sent.
 * PushState and PopState copy whole states.
 */
#include "Renderer/Graphics.h"

#include "Renderer/Font.h"
#include "Renderer/Renderer.h"
#include "Renderer/RendererAccess.h"

#include <algorithm>

namespace Vela {

namespace {

// The identity used by DrawString when the caller gives no transform.
const Matrix3& IdentityTransform()
{
    static const Matrix3 identity;
    return identity;
}

// Sets only the flags, the packed colour and the blending switch as 1 or 0; callers that need a
// size or source rectangle fill those fields and add their flag bits, as DrawImageTransformedRect
// does.
DrawParams ImageParams(int flags, std::uint32_t argb, bool blending)
{
    DrawParams params;
    params.flags = flags;
    params.argb = argb;
    params.blending = blending ? 1 : 0;
    return params;
}

} // namespace

// The comparisons are strict, so rectangles that only share an edge do not overlap: (0,0,10,10)
// and (10,0,5,5) fail on 10 < 10.
bool RectsIntersect(const Rect& a, const Rect& b)
{
    return a.x < b.x + b.width && a.y < b.y + b.height && b.x < a.x + a.width && b.y < a.y + a.height;
}

// (0,0,10,10) with (10,2,5,5) gives left 10, right 10, top 2, bottom 7, so (10,2,0,5); (0,0,4,4)
// with (6,0,4,4) gives right minus left = -2 and returns the default Rect.
Rect RectIntersection(const Rect& a, const Rect& b)
{
    const float left = std::max(a.x, b.x);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float top = std::max(a.y, b.y);
    const float bottom = std::min(a.y + a.height, b.y + b.height);
    if (right - left >= 0.0f && bottom - top >= 0.0f)
        return Rect(left, top, right - left, bottom - top);
    return Rect();
}

// Maps all four corners because a rotation can move any of them to an extreme; a 2 by 2 square
// turned 45 degrees gets bounds about 2.83 wide and 2.83 high.
Rect RectTransformedBounds(const Rect& rect, const Matrix3& m)
{
    const VelaVector2 corners[4] = {
        m.TransformPoint({rect.x, rect.y}),
        m.TransformPoint({rect.x + rect.width, rect.y}),
        m.TransformPoint({rect.x, rect.y + rect.height}),
        m.TransformPoint({rect.x + rect.width, rect.y + rect.height}),
    };
    float minX = corners[0].x;
    float maxX = corners[0].x;
    float minY = corners[0].y;
    float maxY = corners[0].y;
    for (const VelaVector2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

Graphics::Graphics()
{
    mState.clipRect.Set(0.0f, 0.0f, static_cast<float>(RendererAccess::GetGameWidth()),
                        static_cast<float>(RendererAccess::GetGameHeight()));
}

Graphics::Graphics(const Graphics& source) : mState(source.mState) {}

// Always a plain Graphics, even when called on a GuiGraphics: the copy is immediate, gets only the
// current state and has no recorded commands.
std::unique_ptr<Graphics> Graphics::Clone() const { return std::make_unique<Graphics>(*this); }

// The cull box reaches from the baseline up by the ascent only, in translated coordinates; with a
// transform, its mapped bounds are tested instead. The font still gets the untranslated x and y.
void Graphics::DrawString(const std::wstring& text, float x, float y, int justification, const Matrix3* transform)
{
    Font* font = mState.font;
    if (!font)
        return;
    const float width = font->StringWidth(text);
    const float ascent = font->GetAscent();
    // With width 40 and x 100, justification 0 starts the text at 80, 1 starts it at 60, and any
    // other value starts it at 100.
    if (justification == 0)
        x -= width * 0.5f;
    else if (justification == 1)
        x -= width;
    Rect bounds(mState.translateX + x, mState.translateY + y - ascent, width, ascent);
    if (transform)
        bounds = RectTransformedBounds(bounds, *transform);
    if (!RectsIntersect(bounds, mState.clipRect))
        return;
    // The font draws through this context, which adds the translation itself.
    const Matrix3 placement = transform ? *transform : IdentityTransform();
    font->DrawString(*this, x, y, placement, text, mState.color);
}

// Each raw forwarder passes its arguments to the renderer unchanged; GuiGraphics overrides them to
// record, and its replay calls these base versions to send.
void Graphics::DrawImageMatrixEx(Image* image, const Matrix3x3* m, const DrawParams* params)
{
    RendererAccess::WithRenderer([&](Renderer& renderer) { renderer.DrawImageMatrixEx(image, m, params); });
}

void Graphics::DrawImageEx(Image* image, float x, float y, const DrawParams* params)
{
    RendererAccess::WithRenderer([&](Renderer& renderer) { renderer.DrawImageEx(image, x, y, params); });
}

void Graphics::FillRectMatrix(const Matrix3x3* m, float w, float h, std::uint32_t argb)
{
    RendererAccess::WithRenderer([&](Renderer& renderer) { renderer.FillRectMatrix(m, w, h, argb); });
}

void Graphics::DrawRectRaw(float x, float y, float w, float h, std::uint32_t argb)
{
    RendererAccess::WithRenderer([&](Renderer& renderer) { renderer.DrawRect(x, y, w, h, argb); });
}

void Graphics::DrawLineRaw(float x1, float y1, float x2, float y2, std::uint32_t argb)
{
    RendererAccess::WithRenderer([&](Renderer& renderer) { renderer.DrawLine(x1, y1, x2, y2, argb); });
}

void Graphics::DrawImageBatchMatrixRaw(Image* image, ImageBatchMatrixEntry* entries, int count)
{
    RendererAccess::WithRenderer([&](Renderer& renderer) { renderer.DrawImageBatchMatrix(image, entries, count); });
}

void Graphics::DrawImageBatchRaw(Image* image, ImageBatchEntry* entries, int count)
{
    RendererAccess::WithRenderer([&](Renderer& renderer) { renderer.DrawImageBatch(image, entries, count); });
}

void Graphics::PushState() { mStack.push_back(mState); }

void Graphics::PopState()
{
    if (mStack.empty())
        return;
    mState = mStack.back();
    mStack.pop_back();
    // Re-sent because the renderer may still hold clip, blend, wrap, filter or snapping values
    // that were set after the push.
    ApplyRendererStates();
}

void Graphics::ApplyRendererStates()
{
    if (!IsImmediate())
        return;
    RendererAccess::WithRenderer([this](Renderer& renderer) {
        const Rect& clip = mState.clipRect;
        renderer.SetClipRect(clip.x, clip.y, clip.width, clip.height);
        renderer.SetBlendFunc(mState.blendSource, mState.blendDestination);
        renderer.SetWrapU(mState.wrapMode);
        renderer.SetWrapV(mState.wrapMode);
        // Goes through the context's own setter, which rewrites mState.linearFilter with the same
        // value and looks the renderer up again inside this lookup.
        SetLinearFilter(mState.linearFilter);
        renderer.SetPixelSnapping(mState.pixelSnapping);
    });
}

void Graphics::SetWrapMode(int mode)
{
    mState.wrapMode = mode;
    if (!IsImmediate())
        return;
    RendererAccess::WithRenderer([mode](Renderer& renderer) {
        renderer.SetWrapU(mode);
        renderer.SetWrapV(mode);
    });
}

void Graphics::SetDrawMode(int mode)
{
    const auto bits = static_cast<std::uint32_t>(mode);
    // True only when the top byte is 0xFF and the low byte is 0: 0xFF050600 gives source 5 and
    // destination 6. The unsigned copy makes this work for the negative int that such values
    // become.
    if ((bits & 0xFF0000FFu) == 0xFF000000u) {
        mState.blendSource = static_cast<int>((bits >> 16) & 0xFF);
        mState.blendDestination = static_cast<int>((bits >> 8) & 0xFF);
    } else {
        mState.blendSource = kBlendSrcAlpha;
        // Mode 1 is additive; every other value, 0 included, gives the normal source-alpha,
        // inverse-source-alpha pair.
        mState.blendDestination = mode == 1 ? kBlendOne : kBlendInvSrcAlpha;
    }
    if (!IsImmediate())
        return;
    RendererAccess::WithRenderer(
        [this](Renderer& renderer) { renderer.SetBlendFunc(mState.blendSource, mState.blendDestination); });
}

void Graphics::SetPixelSnapping(bool on)
{
    mState.pixelSnapping = on;
    if (!IsImmediate())
        return;
    RendererAccess::WithRenderer([&](Renderer& renderer) { renderer.SetPixelSnapping(on); });
}

void Graphics::SetLinearFilter(bool on)
{
    mState.linearFilter = on;
    if (!IsImmediate())
        return;
    RendererAccess::WithRenderer([on](Renderer& renderer) {
        const int filter = on ? kFilterLinear : kFilterNone;
        renderer.SetMagFilter(filter);
        renderer.SetMinFilter(filter);
    });
}

void Graphics::Translate(float dx, float dy)
{
    mState.translateX += dx;
    mState.translateY += dy;
}

void Graphics::SetTranslation(float x, float y)
{
    mState.translateX = x;
    mState.translateY = y;
}

void Graphics::SetClipRect(float x, float y, float w, float h)
{
    // Replaces the clip outright, so it can also widen it; ClipRect is the narrowing form. When
    // immediate, the renderer gets the clip before the state does.
    if (IsImmediate()) {
        RendererAccess::WithRenderer([&](Renderer& renderer) { renderer.SetClipRect(x, y, w, h); });
    }
    mState.clipRect.Set(x, y, w, h);
}

void Graphics::ClipRect(float x, float y, float w, float h)
{
    // With translation (10,20) and clip (0,0,100,100), ClipRect(50,50,100,100) moves to
    // (60,70,100,100) and leaves (60,70,40,30); a disjoint rectangle leaves the default Rect.
    const Rect moved(x + mState.translateX, y + mState.translateY, w, h);
    SetClipRect(RectIntersection(moved, mState.clipRect));
}

Matrix3x3 Graphics::Placed(const Matrix3& m, float dx, float dy) const
{
    // Translation (10,20) with offset (5,0) adds 15 and 20 to entries 6 and 7 of a plain 2-D
    // matrix; any other matrix takes the full multiplication below.
    Matrix3x3 placed = m.ToMatrix3x3();
    const float tx = mState.translateX + dx;
    const float ty = mState.translateY + dy;
    // A 2-D transform's last column is (0, 0, 1): the translation then only
    // adds to the last row, as the full product would (short of a zero's sign).
    if (placed.m[2] == 0.0f && placed.m[5] == 0.0f && placed.m[8] == 1.0f) {
        placed.m[6] += tx;
        placed.m[7] += ty;
        return placed;
    }
    placed.MultiplyBy(Matrix3x3::MakeTranslation(tx, ty));
    return placed;
}

void Graphics::DrawImage(Image* image, float x, float y)
{
    if (!image)
        return;
    const DrawParams params = ImageParams(DrawParams::kColor | DrawParams::kBlending, PackedColor(), mState.blending);
    DrawImageEx(image, x + mState.translateX, y + mState.translateY, &params);
}

void Graphics::DrawImageTransformed(Image* image, const Matrix3& m, float x, float y)
{
    if (!image)
        return;
    const Matrix3x3 placed = Placed(m, x, y);
    const DrawParams params = ImageParams(DrawParams::kColor | DrawParams::kBlending, PackedColor(), mState.blending);
    DrawImageMatrixEx(image, &placed, &params);
}

void Graphics::DrawImageTransformedRect(Image* image, const Matrix3& m, const Rect& source, float x, float y)
{
    if (!image)
        return;
    const Matrix3x3 placed = Placed(m, x, y);
    // The source size is also the drawn size, so the sub-rectangle draws at its own pixel size,
    // centred on the matrix origin.
    DrawParams params = ImageParams(DrawParams::kWidth | DrawParams::kHeight | DrawParams::kColor |
                                        DrawParams::kSourceRect | DrawParams::kBlending,
                                    PackedColor(), mState.blending);
    params.width = source.width;
    params.height = source.height;
    params.srcX = source.x;
    params.srcY = source.y;
    params.srcW = source.width;
    params.srcH = source.height;
    DrawImageMatrixEx(image, &placed, &params);
}

void Graphics::FillRect(float x, float y, float w, float h)
{
    if (mState.color.alpha == 0)
        return;
    // The matrix fill centres on the origin, so the translation goes to the centre: x 10, y 20, w
    // 30, h 40 goes to (25,40).
    FillRectTransformed(Matrix3::MakeTranslation(x + w * 0.5f, y + h * 0.5f), w, h);
}

void Graphics::FillRectTransformed(const Matrix3& m, float w, float h)
{
    if (mState.color.alpha == 0)
        return;
    const Matrix3x3 placed = Placed(m, 0.0f, 0.0f);
    FillRectMatrix(&placed, w, h, PackedColor());
}

void Graphics::DrawRect(float x, float y, float w, float h)
{
    if (mState.color.alpha == 0)
        return;
    DrawRectRaw(x + mState.translateX, y + mState.translateY, w, h, PackedColor());
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2)
{
    const float tx = mState.translateX;
    const float ty = mState.translateY;
    DrawLineRaw(static_cast<float>(x1) + tx, static_cast<float>(y1) + ty, static_cast<float>(x2) + tx,
                static_cast<float>(y2) + ty, PackedColor());
}

void Graphics::DrawImageBatch(Image* image, ImageBatchEntry* entries, int count)
{
    const float tx = mState.translateX;
    const float ty = mState.translateY;
    // Adds the translation into the caller's array, so drawing the same array again under a
    // nonzero translation shifts it once more; null entries are forwarded as they are.
    if ((tx != 0.0f || ty != 0.0f) && entries) {
        for (int i = 0; i < count; ++i) {
            entries[i].x += tx;
            entries[i].y += ty;
        }
    }
    DrawImageBatchRaw(image, entries, count);
}

void Graphics::DrawImageBatchMatrix(Image* image, ImageBatchMatrixEntry* entries, int count)
{
    const float tx = mState.translateX;
    const float ty = mState.translateY;
    if ((tx != 0.0f || ty != 0.0f) && entries) {
        const Matrix3x3 move = Matrix3x3::MakeTranslation(tx, ty);
        for (int i = 0; i < count; ++i)
            entries[i].matrix.MultiplyBy(move);
    }
    DrawImageBatchMatrixRaw(image, entries, count);
}

} // namespace Vela
