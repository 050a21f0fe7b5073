/*
 * Finds a patient waiting at the desk, works out where its figure is drawn, and presses the
 * pointer on its chest and then on its legs as a player would. The figure's pixels are those that
 * change when the frame is drawn twice, once with the patient's current animation shown and once
 * with it hidden. A shared TGrabState carries the chosen patient and the two press points from the
 * first step to the later ones. Each press step reports whether the ward's grabbed patient is that
 * patient, then lets the button go at the same point. The legs are pressed only once the ward
 * holds nobody, and the run ends through the pause menu and the main menu's window close.
 */
#include "PatientGrabScript.h"

#include "DrawnFigure.h"
#include "TDriverApplication.h"
#include "TProgramDriver.h"

#include "Game/TInfirmaryGame.h"
#include "Game/TInfirmaryImpl.h"
#include "Game/TInfirmaryPatient.h"
#include "Renderer/Image.h"
#include "Scene/Clip.h"

#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// DrawnFrame refuses a frame of any other size, so every pixel index below, y * kGameWidth + x,
// relies on this size.
constexpr int kGameWidth = 1024;
constexpr int kGameHeight = 768;
// A channel that moves by more than this when the patient is hidden belongs to the patient.
constexpr int kChannelTolerance = 24;

// Null unless the top menu is the level screen and its world is built.
TInfirmaryImpl* Ward(TProgramDriver& driver)
{
    const auto screen = std::dynamic_pointer_cast<TInfirmaryGame>(driver.TopMenu());
    return screen && screen->GetWorld() ? screen->GetWorld().get() : nullptr;
}

// A patient standing at the desk, not under the pointer.
std::shared_ptr<TInfirmaryPatient> WaitingPatient(TInfirmaryImpl& world)
{
    // The first patient in the ward's list order that passes every test is taken; a patient that
    // is walking, in a room, highlighted or has no animation is passed over.
    for (const auto& patient : world.mPatients)
        if (patient && patient->GetPatientState() == EPatientState::Reception && !patient->GetRoom() &&
            !patient->IsWalking() && !patient->IsHighlighted() && patient->GetCurrentAnimation())
            return patient;
    return nullptr;
}

// The frame as drawn now, in game pixels; empty without a back render target
// of the game's size.
std::vector<std::uint32_t> DrawnFrame(TProgramDriver& driver)
{
    const auto target = driver.Application().DrawScreenIntoBackTarget();
    int width = 0;
    int height = 0;
    if (!target || !target->GetSizeIfLoaded(&width, &height) || width != kGameWidth || height != kGameHeight)
        return {};
    // One 32-bit value per pixel; the size is computed in size_t before the read, which is given
    // the buffer's byte count.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    if (!target->ReadPixels(pixels.data(), pixels.size() * sizeof(std::uint32_t)))
        return {};
    return pixels;
}

bool Differs(std::uint32_t a, std::uint32_t b)
{
    // Only the three low bytes are compared. For example, 0x00FF0000 against 0x00E00000 differs by
    // 31 in the byte at shift 16, which is more than 24, so the pixel counts as changed.
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > kChannelTolerance)
            return true;
    return false;
}

struct TDrawnPatient {
    std::vector<bool> mDrawn; // game pixels, row by row
    // The bounds start inverted so the first changed pixel sets all four; with no changed pixel
    // they stay inverted and mCount stays 0.
    int mTop = kGameHeight;
    int mBottom = -1;
    int mLeft = kGameWidth;
    int mRight = -1;
    int mCount = 0;

    bool At(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < kGameWidth && y < kGameHeight &&
               mDrawn[static_cast<std::size_t>(y) * kGameWidth + x];
    }
    // The drawn pixel of the row a fraction of the way down the figure that
    // lies nearest the figure's middle column.
    bool PointDown(float fraction, int& x, int& y) const
    {
        // With top 100 and bottom 300, a fraction of 0.35 gives row 170. The search then tries
        // columns outward from the middle, left before right at each step, and fails only if that
        // whole row of the box has no drawn pixel.
        y = mTop + static_cast<int>(fraction * static_cast<float>(mBottom - mTop));
        const int middle = (mLeft + mRight) / 2;
        for (int step = 0; step <= mRight - mLeft; ++step)
            for (const int candidate : {middle - step, middle + step})
                if (At(candidate, y)) {
                    x = candidate;
                    return true;
                }
        return false;
    }
};

// The pixels that change when the patient's figure (its shown animation, not
// the hearts above it) is hidden.
bool FindDrawnPatient(TProgramDriver& driver, TInfirmaryPatient& patient, TDrawnPatient& out)
{
    const auto clip = patient.GetCurrentAnimation();
    if (!clip)
        return false;
    const std::vector<std::uint32_t> with = DrawnFrame(driver);
    // The figure is shown again before any check, so a failed read never leaves the patient
    // hidden.
    clip->Show(false);
    const std::vector<std::uint32_t> without = DrawnFrame(driver);
    clip->Show(true);
    // An empty frame means there is no back render target of the game's size.
    if (with.empty() || with.size() != without.size())
        return false;
    out.mDrawn.assign(with.size(), false);
    for (int y = 0; y < kGameHeight; ++y)
        for (int x = 0; x < kGameWidth; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * kGameWidth + x;
            if (!Differs(with[i], without[i]))
                continue;
            out.mDrawn[i] = true;
            ++out.mCount;
            out.mTop = std::min(out.mTop, y);
            out.mBottom = std::max(out.mBottom, y);
            out.mLeft = std::min(out.mLeft, x);
            out.mRight = std::max(out.mRight, x);
        }
    return out.mCount > 0;
}

struct TGrabState {
    // A weak pointer, so a patient the ward has dropped makes lock() return null and the later
    // steps see no patient.
    std::weak_ptr<TInfirmaryPatient> mPatient;
    int mChestX = 0;
    int mChestY = 0;
    int mLegsX = 0;
    int mLegsY = 0;
};

// The part pressed and held: whether the ward has taken hold of the patient,
// then the button let go where it was pressed.
void AddPress(TProgramDriver& driver, const std::shared_ptr<TGrabState>& state, const std::string& part,
              int TGrabState::*x, int TGrabState::*y)
{
    driver.AddStep({"the " + part + " pressed",
                    [](TProgramDriver& d) { return !d.HasPendingInput() && d.FramesInStep() >= 2; },
                    [state, part, x, y](TProgramDriver& d) {
                        TInfirmaryImpl* world = Ward(d);
                        const auto patient = state->mPatient.lock();
                        const bool held = world && patient && world->mGrabbedPatient == patient;
                        d.Say("grab: " + part + " press at " + std::to_string((*state).*x) + "," +
                              std::to_string((*state).*y) + " took hold: " + (held ? "yes" : "no"));
                        // The release happens where the press was, so the ward sees a press and a
                        // let-go in one place rather than a drag.
                        d.ReleasePointer((*state).*x, (*state).*y);
                    },
                    TProgramDriver::kStepFrameLimit, false});
}

} // namespace

void AddPatientGrabScript(TProgramDriver& driver, const std::function<void(TProgramDriver&)>& startToShift)
{
    // The caller's steps come first and bring the run to the begun shift; everything below follows
    // them.
    startToShift(driver);
    auto state = std::make_shared<TGrabState>();
    driver.AddStep({"a patient waiting at the desk",
                    [state](TProgramDriver& d) {
                        TInfirmaryImpl* world = Ward(d);
                        // The step only picks a patient during play and with no input queued; it
                        // looks again each frame until one waits.
                        if (!world || world->GetState() != EInfirmaryState::kPlay || d.HasPendingInput())
                            return false;
                        const auto patient = WaitingPatient(*world);
                        state->mPatient = patient;
                        return patient != nullptr;
                    },
                    [state](TProgramDriver& d) {
                        const auto patient = state->mPatient.lock();
                        TDrawnPatient drawn;
                        if (!patient || !FindDrawnPatient(d, *patient, drawn)) {
                            d.Fail("the waiting patient is not seen in the drawn frame");
                            return;
                        }
                        d.Say("grab: patient drawn in " + std::to_string(drawn.mCount) + " pixels, rows " +
                              std::to_string(drawn.mTop) + ".." + std::to_string(drawn.mBottom));
                        int x = 0;
                        int y = 0;
                        // The scripted player's own centre point is only reported against the
                        // measured pixels; the presses use the points found below.
                        const bool found = FindDrawnCentre(*patient, x, y);
                        d.Say("grab: scripted press at " + std::to_string(x) + "," + std::to_string(y) +
                              " on the patient's drawn pixels: " + (found && drawn.At(x, y) ? "yes" : "no"));
                        // The chest a third of the way down the figure, the legs near its feet.
                        if (!drawn.PointDown(0.35f, state->mChestX, state->mChestY) ||
                            !drawn.PointDown(0.85f, state->mLegsX, state->mLegsY)) {
                            d.Fail("no drawn pixel on the patient's chest or legs");
                            return;
                        }
                        // Only the press is given here; the next step checks the hold and then
                        // releases.
                        d.PressPointer(state->mChestX, state->mChestY);
                    },
                    3600, false});
    AddPress(driver, state, "chest", &TGrabState::mChestX, &TGrabState::mChestY);
    driver.AddStep({"the legs, once the patient stands again",
                    [state](TProgramDriver& d) {
                        TInfirmaryImpl* world = Ward(d);
                        const auto patient = state->mPatient.lock();
                        // The legs are pressed only after the ward has let go of the chest grab,
                        // so the second press starts with no patient held.
                        return world && patient && !world->mGrabbedPatient && d.FramesInStep() >= 2;
                    },
                    [state](TProgramDriver& d) { d.PressPointer(state->mLegsX, state->mLegsY); },
                    TProgramDriver::kStepFrameLimit, false});
    AddPress(driver, state, "legs", &TGrabState::mLegsX, &TGrabState::mLegsY);
    driver.AddStep({"the ward, to the pause menu", [](TProgramDriver& d) { return Ward(d) != nullptr; },
                    [](TProgramDriver& d) { d.ClickButton("PauseButton"); }});
    driver.AddStep({"the pause menu, to leave the shift", [](TProgramDriver& d) { return d.IsTopMenu("ID_IN_GAME"); },
                    [](TProgramDriver& d) { d.ClickButton("MainMenuButton"); }});
    driver.AddStep({"the main menu, to close the window", [](TProgramDriver& d) { return d.IsTopMenu("ID_MAIN"); },
                    [](TProgramDriver& d) { d.CloseWindow(); }});
}
