/*
 * Draws each frame by one of three paths chosen in Render. The first draws into the back render
 * target and then scales the target onto the window. The second draws straight into the window
 * when that copy would be one to one. The third draws into the window under the letterbox
 * transform when there is no target. Start decides whether the target exists, and falls back to
 * the letterbox path when it cannot be made. Widgets draw through Graphics while GUI commands are
 * queued in GuiGraphics and replayed after them, so the queue is cleared first and replayed once
 * per path. The cursor and tap effect are drawn last, after whichever path ran.
 */
#include "App/AppFrameComposer.h"

#include "App/System.h"
#include "App/VelaAppBase.h"
#include "Base/Log.h"
#include "Base/OSServices.h"
#include "Renderer/FrameScope.h"
#include "Renderer/Graphics.h"
#include "Renderer/GuiGraphics.h"
#include "Renderer/Image.h"
#include "Renderer/Matrix3.h"
#include "Renderer/Renderer.h"
#include "Renderer/SimpleFont.h"
#include "Widgets/ICursorManager.h"
#include "Widgets/IZoomManager.h"
#include "Widgets/InputManager.h"
#include "Widgets/TapEffect.h"
#include "Widgets/Widget.h"
#include "Widgets/WidgetManager.h"

namespace Vela {

namespace {

constexpr int kBlackArgb = static_cast<int>(0xFF000000u);

// The translation and scale that put the view rectangle onto the screen area.
void ApplyLetterbox(Renderer& renderer, const ZoomRect& view, const ZoomRect& screen)
{
    // A view with no width or height keeps scale 1 instead of dividing by zero.
    const float sx = view.width > 0.0 ? static_cast<float>(screen.width / view.width) : 1.0f;
    const float sy = view.height > 0.0 ? static_cast<float>(screen.height / view.height) : 1.0f;
    renderer.SetDisplayScale(sx, sy);
    // Worked example: a 1024x768 view at 0,0 onto a 1536x1152 screen area at 128,0 gives scale 1.5
    // and translation 128,0. Adding 0.5 before truncating rounds positive offsets to the nearest
    // pixel.
    const int tx = static_cast<int>(static_cast<float>(screen.x) - static_cast<float>(view.x) * sx + 0.5f);
    const int ty = static_cast<int>(static_cast<float>(screen.y) - static_cast<float>(view.y) * sy + 0.5f);
    const Matrix4x4 world = Matrix3::MakeTranslation(static_cast<float>(tx), static_cast<float>(ty)).ToMatrix4x4();
    renderer.SetWorldMatrix(&world);
}

} // namespace

void AppFrameComposer::Start()
{
    auto renderer = System::GetRendererShared();
    // The target is used only when still requested (the default), a renderer exists, and it
    // supports render targets.
    mUseBackRenderTarget = mUseBackRenderTarget && renderer && renderer->SupportsRenderTargets();
    if (mUseBackRenderTarget && !CreateBackRenderTarget()) {
        // Drawing straight into the window under the letterbox transform needs no target.
        LOG_ERROR("create back render target failed; drawing without it");
        mUseBackRenderTarget = false;
    }
    // On the window path the game is scaled in the window, and filtering is forced to linear
    // there.
    if (!mUseBackRenderTarget && renderer)
        renderer->SetForceLinearFilter(true);
    // Text keeps to whole pixels wherever the game's pixels are the target's.
    SimpleFont::SetBackRenderTargetQuery([] {
        const std::shared_ptr<IApplication> app = ServiceRegistry::GetApp();
        return app && app->UsesBackRenderTarget();
    });
}

bool AppFrameComposer::CreateBackRenderTarget()
{
    auto renderer = System::GetRendererShared();
    if (!renderer)
        return false;
    mBackRenderTarget = renderer->CreateImage();
    // The target has the game's width and height. On failure the pointer is cleared, so Render's
    // checks on mBackRenderTarget lead to the letterbox path.
    if (mBackRenderTarget && mBackRenderTarget->CreateRenderTarget(mApp.GetWidth(), mApp.GetHeight()))
        return true;
    mBackRenderTarget.reset();
    return false;
}

void AppFrameComposer::ReleaseBackTarget()
{
    if (mBackRenderTarget)
        mBackRenderTarget->Reset();
}

void AppFrameComposer::Render()
{
    auto renderer = System::GetRendererShared();
    auto zoom = System::GetZoomManager();
    if (!renderer || !zoom)
        return;
    const std::shared_ptr<WidgetManager> widgets = mApp.GetWidgetManager();
    Graphics g;
    GuiGraphics* gui = GetGuiGraphics(&g);
    // Commands left from an earlier frame are dropped, so Replay draws only this frame's.
    gui->ClearCommands();
    renderer->SetDisplayScale(1.0f, 1.0f);
    renderer->SetClearColor(static_cast<std::uint32_t>(kBlackArgb));
    renderer->EnableBlending(true);
    const ZoomRect view = zoom->GetVisibleViewRect();
    const ZoomRect screen = zoom->GetScreenArea();
    renderer->ResetFrameStats();
    // Straight into the window, what the target would hold, when the copy is 1:1.
    const bool straight = mUseBackRenderTarget && mBackRenderTarget && MapsOneToOne(*renderer, view, screen);
    const bool intoTarget = mUseBackRenderTarget && mBackRenderTarget && !straight;
    // The target is drawn first, in a frame of its own. The window is then made the render target
    // again before the window frame opens.
    const bool refused = intoTarget && !DrawIntoBackTarget(g, *gui);
    renderer->SetRenderTarget(nullptr);
    FrameScope frame(*renderer);
    // A refusal of either frame counts; nothing is drawn unless the window frame opened.
    NoteFramesRefused(refused || !frame.IsOpen());
    if (!frame.IsOpen())
        return;
    if (straight) {
        renderer->ClearColorBuffer();
        widgets->DrawScreen(g);
        gui->Replay();
    } else if (intoTarget) {
        g.SetLinearFilter(true);
        DrawParams params;
        // The target is copied with the view rectangle as its source and stretched to the screen
        // area's size at the screen area's position.
        params.flags = DrawParams::kWidth | DrawParams::kHeight | DrawParams::kSourceRect | DrawParams::kBlending;
        params.width = static_cast<float>(screen.width);
        params.height = static_cast<float>(screen.height);
        params.srcX = static_cast<float>(view.x);
        params.srcY = static_cast<float>(view.y);
        params.srcW = static_cast<float>(view.width);
        params.srcH = static_cast<float>(view.height);
        params.blending = 0;
        renderer->DrawImageEx(mBackRenderTarget.get(), static_cast<float>(screen.x), static_cast<float>(screen.y),
                              &params);
    } else {
        renderer->ClearColorBuffer();
        renderer->ClearDepthBuffer();
        // Widgets are drawn in game coordinates under the letterbox translation and scale.
        ApplyLetterbox(*renderer, view, screen);
        widgets->DrawScreen(g);
        // The queued GUI commands are replayed under an identity world matrix, in a viewport set
        // to the oriented screen area and scaled by screen size over game size (1536 / 1024 =
        // 1.5). The previous viewport, scale and clip rect are restored afterwards.
        const Matrix4x4 identity;
        renderer->SetWorldMatrix(&identity);
        renderer->SetDisplayScale(1.0f, 1.0f);
        int vx = 0, vy = 0, vw = 0, vh = 0;
        renderer->GetViewport(&vx, &vy, &vw, &vh);
        const ZoomRect oriented = zoom->GetOrientedScreenArea();
        renderer->SetViewport(static_cast<int>(oriented.x), static_cast<int>(oriented.y),
                              static_cast<int>(oriented.width), static_cast<int>(oriented.height));
        renderer->SetDisplayScale(static_cast<float>(screen.width / mApp.GetWidth()),
                                  static_cast<float>(screen.height / mApp.GetHeight()));
        gui->Replay();
        renderer->SetDisplayScale(1.0f, 1.0f);
        renderer->SetViewport(vx, vy, vw, vh);
        renderer->ResetClipRect();
    }
    auto input = System::GetInputManager();
    auto cursor = System::GetCursorManager();
    if (input && cursor && input->IsMouseInClient())
        cursor->DrawCursor(g);
    if (const std::shared_ptr<TapEffect>& tap = mApp.GetTapEffect())
        tap->Draw(g);
    auto os = System::GetOsServices();
    // Bars are drawn only in full screen without the target. When the display is wider than the
    // screen area, two side bars split the difference: 1920 - 1440 leaves 240 on each side.
    // Otherwise the bars go at the top and bottom.
    if (!mUseBackRenderTarget && renderer->IsFullscreen() && os) {
        g.SetDrawMode(0);
        const float sw = static_cast<float>(os->GetScreenWidth());
        const float sh = static_cast<float>(os->GetScreenHeight());
        const auto black = static_cast<std::uint32_t>(kBlackArgb);
        if (sw > screen.width) {
            const float bar = (sw - static_cast<float>(screen.width)) * 0.5f;
            renderer->FillRect(0.0f, 0.0f, bar, sh, black);
            renderer->FillRect(sw - bar, 0.0f, bar, sh, black);
        } else {
            const float bar = (sh - static_cast<float>(screen.height)) * 0.5f;
            renderer->FillRect(0.0f, 0.0f, sw, bar, black);
            renderer->FillRect(0.0f, sh - bar, sw, bar, black);
        }
    }
    frame.End();
}

bool AppFrameComposer::DrawIntoBackTarget(Graphics& g, GuiGraphics& gui)
{
    auto renderer = System::GetRendererShared();
    if (!renderer || !mBackRenderTarget)
        return false;
    // The target's frame scope ends when this returns, before the caller opens the window frame.
    renderer->SetRenderTarget(mBackRenderTarget.get());
    FrameScope targetFrame(*renderer);
    if (!targetFrame.IsOpen())
        return false;
    renderer->ClearColorBuffer();
    mApp.GetWidgetManager()->DrawScreen(g);
    gui.Replay();
    return true;
}

bool AppFrameComposer::MapsOneToOne(Renderer& renderer, const ZoomRect& view, const ZoomRect& screen) const
{
    const int width = mApp.GetWidth();
    const int height = mApp.GetHeight();
    const ZoomRect game{0.0, 0.0, static_cast<double>(width), static_cast<double>(height)};
    int vx = 0, vy = 0, vw = 0, vh = 0;
    renderer.GetViewport(&vx, &vy, &vw, &vh);
    // Every part must match, viewport included, so any offset, scaling or partial viewport keeps
    // the copy.
    return view == game && screen == game && vx == 0 && vy == 0 && vw == width && vh == height;
}

std::shared_ptr<Image> AppFrameComposer::DrawScreenIntoBackTarget()
{
    auto renderer = System::GetRendererShared();
    const std::shared_ptr<WidgetManager> widgets = mApp.GetWidgetManager();
    if (!renderer || !mBackRenderTarget || !widgets)
        return nullptr;
    Graphics g;
    GuiGraphics* gui = GetGuiGraphics(&g);
    gui->ClearCommands();
    // Every widget is marked dirty before drawing, so the picture is drawn for the whole screen.
    widgets->MarkAllDirty();
    renderer->SetDisplayScale(1.0f, 1.0f);
    const bool drawn = DrawIntoBackTarget(g, *gui);
    // Makes the window the render target again for later drawing.
    renderer->SetRenderTarget(nullptr);
    return drawn ? mBackRenderTarget : nullptr;
}

void AppFrameComposer::NoteFramesRefused(bool refused)
{
    // Logged once per run of refused frames: a lost device refuses many in a row.
    if (refused && !mFramesRefused)
        LOG_WARNING("the renderer refused to begin a frame; nothing is drawn until it can");
    // The next drawn frame clears this, so a later run of refusals is logged again.
    mFramesRefused = refused;
}

void AppFrameComposer::UpdateViewTransform(Widget* screen)
{
    // With the target, the copy in Render does the scaling, so the window transform is left alone.
    if (mUseBackRenderTarget)
        return;
    auto zoom = System::GetZoomManager();
    auto renderer = System::GetRendererShared();
    if (!zoom || !renderer)
        return;
    ZoomViewRects rects = zoom->GetDefaultViewRects();
    // The given screen's rectangles take precedence, then the top screen's, then the zoom
    // manager's defaults.
    if (screen) {
        rects = screen->GetZoomRects();
    } else if (auto top = mApp.GetTopScreen()) {
        rects = top->GetZoomRects();
    }
    zoom->Setup(rects);
    zoom->Recompute();
    renderer->SetDisplayScale(1.0f, 1.0f);
    ApplyLetterbox(*renderer, zoom->GetVisibleViewRect(), zoom->GetScreenArea());
}

} // namespace Vela
