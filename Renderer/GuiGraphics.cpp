/*
 * Records draws for a later pass and replays them. Unless pass-through is on, each raw override
 * appends a GuiCommand holding a full copy of the current state and the request's arguments.
 * Replay switches on immediate and pass-through and saves the state. For each command it restores
 * that command's state, re-sends blend, clip, filter and wrap, and calls the base Graphics
 * operation so the request reaches the renderer. Afterwards it pops the state and switches both
 * flags off.
 */
#include "Renderer/GuiGraphics.h"

#include "Renderer/Renderer.h"
#include "Renderer/RendererAccess.h"

namespace Vela {

// The returned reference points into mCommands and is valid only until the next append, so each
// caller fills it at once.
GuiCommand& GuiGraphics::NewCommand(int kind)
{
    mCommands.emplace_back();
    GuiCommand& command = mCommands.back();
    command.state = mState;
    command.kind = kind;
    return command;
}

void GuiGraphics::DrawString(const std::wstring& text, float x, float y, int justification, const Matrix3* transform)
{
    if (mPassThrough) {
        Graphics::DrawString(text, x, y, justification, transform);
        return;
    }
    // The caller's x and y: replay adds the stored state's translation.
    GuiCommand& command = NewCommand(GuiCommand::kString);
    // Nothing is culled while recording; the clip test runs at replay with the stored state.
    command.text = text;
    command.x = x;
    command.y = y;
    command.countOrJustification = justification;
    if (transform)
        command.transform = std::make_shared<Matrix3>(*transform);
}

void GuiGraphics::DrawImageMatrixEx(Image* image, const Matrix3x3* m, const DrawParams* params)
{
    if (mPassThrough) {
        Graphics::DrawImageMatrixEx(image, m, params);
        return;
    }
    GuiCommand& command = NewCommand(GuiCommand::kImageMatrix);
    command.image = image;
    // A null matrix or null params leaves the command's defaults in place.
    if (m)
        command.matrix = *m;
    if (params)
        command.params = *params;
}

void GuiGraphics::DrawImageEx(Image* image, float x, float y, const DrawParams* params)
{
    if (mPassThrough) {
        Graphics::DrawImageEx(image, x, y, params);
        return;
    }
    GuiCommand& command = NewCommand(GuiCommand::kImage);
    command.image = image;
    command.x = x;
    command.y = y;
    if (params)
        command.params = *params;
}

void GuiGraphics::FillRectMatrix(const Matrix3x3* m, float w, float h, std::uint32_t argb)
{
    if (mPassThrough) {
        Graphics::FillRectMatrix(m, w, h, argb);
        return;
    }
    GuiCommand& command = NewCommand(GuiCommand::kFillRectMatrix);
    if (m)
        command.matrix = *m;
    command.w = w;
    command.h = h;
    command.argb = argb;
}

void GuiGraphics::DrawRectRaw(float x, float y, float w, float h, std::uint32_t argb)
{
    if (mPassThrough) {
        Graphics::DrawRectRaw(x, y, w, h, argb);
        return;
    }
    GuiCommand& command = NewCommand(GuiCommand::kRect);
    command.x = x;
    command.y = y;
    command.w = w;
    command.h = h;
    command.argb = argb;
}

void GuiGraphics::DrawLineRaw(float x1, float y1, float x2, float y2, std::uint32_t argb)
{
    if (mPassThrough) {
        Graphics::DrawLineRaw(x1, y1, x2, y2, argb);
        return;
    }
    GuiCommand& command = NewCommand(GuiCommand::kLine);
    command.x = x1;
    command.y = y1;
    command.w = x2;
    command.h = y2;
    command.argb = argb;
}

void GuiGraphics::DrawImageBatchMatrixRaw(Image* image, ImageBatchMatrixEntry* entries, int count)
{
    if (mPassThrough) {
        Graphics::DrawImageBatchMatrixRaw(image, entries, count);
        return;
    }
    GuiCommand& command = NewCommand(GuiCommand::kBatch);
    command.image = image;
    if (entries && count > 0)
        command.entries.assign(entries, entries + count);
    // Null entries, or a count of zero or less, record an empty batch, which replay skips.
    command.countOrJustification = static_cast<int>(command.entries.size());
}

void GuiGraphics::DrawImageBatchRaw(Image* image, ImageBatchEntry* entries, int count)
{
    if (mPassThrough) {
        Graphics::DrawImageBatchRaw(image, entries, count);
        return;
    }
    // Stored as a matrix batch: each quad placed by its centre.
    GuiCommand& command = NewCommand(GuiCommand::kBatch);
    command.image = image;
    for (int i = 0; entries && i < count; ++i) {
        const ImageBatchEntry& entry = entries[i];
        ImageBatchMatrixEntry converted;
        // An entry at (10,20) sized 30 by 40 becomes a translation to its centre (25,40);
        // DrawImageBatch has already added the context translation.
        converted.matrix = Matrix3x3::MakeTranslation(entry.x + entry.w * 0.5f, entry.y + entry.h * 0.5f);
        converted.w = entry.w;
        converted.h = entry.h;
        converted.srcX = entry.srcX;
        converted.srcY = entry.srcY;
        converted.srcW = entry.srcW;
        converted.srcH = entry.srcH;
        converted.argb = entry.argb;
        command.entries.push_back(converted);
    }
    command.countOrJustification = static_cast<int>(command.entries.size());
}

void GuiGraphics::ReplayCommand(const GuiCommand& command)
{
    mState = command.state;
    // Blend factors go straight to the renderer, since SetDrawMode takes a mode rather than the
    // two factors; the setters below send clip, filter and wrap because replay runs immediate.
    if (const std::shared_ptr<Renderer> renderer = RendererAccess::GetShared())
        renderer->SetBlendFunc(mState.blendSource, mState.blendDestination);
    SetClipRect(mState.clipRect);
    SetLinearFilter(mState.linearFilter);
    SetWrapMode(mState.wrapMode);
    switch (command.kind) {
    case GuiCommand::kImage:
        // Base versions are called, so the command reaches the renderer instead of being recorded
        // again.
        Graphics::DrawImageEx(command.image, command.x, command.y, &command.params);
        break;
    case GuiCommand::kImageMatrix:
        Graphics::DrawImageMatrixEx(command.image, &command.matrix, &command.params);
        break;
    case GuiCommand::kFillRectMatrix:
        Graphics::FillRectMatrix(&command.matrix, command.w, command.h, command.argb);
        break;
    case GuiCommand::kRect:
        Graphics::DrawRectRaw(command.x, command.y, command.w, command.h, command.argb);
        break;
    case GuiCommand::kLine:
        Graphics::DrawLineRaw(command.x, command.y, command.w, command.h, command.argb);
        break;
    case GuiCommand::kBatch: {
        if (command.entries.empty())
            break;
        // The renderer may not keep the entries; a copy keeps the record intact.
        std::vector<ImageBatchMatrixEntry> entries = command.entries;
        Graphics::DrawImageBatchMatrixRaw(command.image, entries.data(), static_cast<int>(entries.size()));
        break;
    }
    case GuiCommand::kString:
        if (!command.text.empty())
            Graphics::DrawString(command.text, command.x, command.y, command.countOrJustification,
                                 command.transform.get());
        break;
    default:
        break;
    }
}

void GuiGraphics::Replay()
{
    mImmediate = true;
    // Pass-through also covers any draws a font makes through this context while a string is
    // replayed.
    mPassThrough = true;
    PushState();
    // Drawing a string may record nothing (pass-through), but take the list
    // out so that no draw can change it while it is walked.
    const std::vector<GuiCommand> commands = std::move(mCommands);
    // A moved-from vector is only valid, not surely empty; clearing it makes the new list start
    // empty.
    mCommands.clear();
    for (const GuiCommand& command : commands)
        ReplayCommand(command);
    // Popped while still immediate, so the restored state's clip, blend, wrap, filter and snapping
    // reach the renderer.
    PopState();
    mPassThrough = false;
    mImmediate = false;
}

GuiGraphics* GetGuiGraphics(const Graphics* source)
{
    // Created once and kept until program exit; a null source keeps whatever state it had.
    static std::unique_ptr<GuiGraphics> instance;
    if (!instance)
        instance = std::make_unique<GuiGraphics>();
    if (source)
        instance->TakeState(*source);
    return instance.get();
}

} // namespace Vela
