// A drawing context that records draw requests instead of sending them, and
// sends them later in the order recorded: overlays requested in the middle of
// the normal drawing appear above all of it. The frame clears it at its start,
// lets widgets and scenes record into it, and replays it after the normal pass.
//
// Each command keeps a copy of the whole state, so replay reproduces
// positions, clip, blend, filter, wrap mode, colour and font exactly. While
// recording, state setters do not reach the renderer.
#pragma once

#include "Renderer/Graphics.h"
#include "Renderer/GuiCommand.h"

#include <vector>

namespace Vela {

class GuiGraphics : public Graphics {
public:
    GuiGraphics() = default;

    void DrawString(const std::wstring& text, float x, float y, int justification, const Matrix3* transform) override;
    void DrawImageMatrixEx(Image* image, const Matrix3x3* m, const DrawParams* params) override;
    void DrawImageEx(Image* image, float x, float y, const DrawParams* params) override;
    void FillRectMatrix(const Matrix3x3* m, float w, float h, std::uint32_t argb) override;
    void DrawRectRaw(float x, float y, float w, float h, std::uint32_t argb) override;
    void DrawLineRaw(float x1, float y1, float x2, float y2, std::uint32_t argb) override;
    void DrawImageBatchMatrixRaw(Image* image, ImageBatchMatrixEntry* entries, int count) override;
    void DrawImageBatchRaw(Image* image, ImageBatchEntry* entries, int count) override;
    bool IsImmediate() const override { return mImmediate; }

    void ClearCommands() { mCommands.clear(); }
    // Draws every command in order, each under its own state, then restores the
    // state current before the replay and empties the list.
    void Replay();

    const std::vector<GuiCommand>& GetCommands() const { return mCommands; }
    // Takes the source's current state; the recorded commands stay.
    void TakeState(const Graphics& source) { mState = source.GetState(); }

private:
    GuiCommand& NewCommand(int kind);
    void ReplayCommand(const GuiCommand& command);

    std::vector<GuiCommand> mCommands;
    bool mImmediate = false;
    bool mPassThrough = false;
};

// The process-wide recording context, created on first use, with the
// source's current state copied into it.
GuiGraphics* GetGuiGraphics(const Graphics* source);

} // namespace Vela
