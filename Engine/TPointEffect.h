// A floating score or text shown where the player earned points: a copy of a
// template clip from the game screen's scene library, placed in the root's
// container for that template ("PointEffect" copies go into "PointEffects"),
// with its text lines ("Line00.Text", "Line01.Text", ...) filled in. It then
// rises (mode 0) or grows and fades (any other mode) and removes its clip on
// the first update after its time has run out; destroying a live effect
// removes its clip too. Every added line re-runs the layout, which keeps the
// effect inside its area: the 1024 x 768 screen, or the part of it the game
// narrows it to.
//
// The owner (the ward's effect list) updates effects each frame and drops
// those no longer active. Subclasses map reason codes to string-table keys.
#pragma once

#include "Renderer/Color.h"
#include "Scene/Clip.h"

#include <functional>
#include <memory>
#include <string>

class IGame;

namespace Vela {
class Scene;
}

class TPointEffect {
public:
    static constexpr float kLifetime = 1.48f;
    // Pixels per second of a rising effect.
    static constexpr float kRiseSpeed = 35.0f;
    // Growing effects use up their time this much faster and end this many times larger than they start, plus one.
    static constexpr float kGrowTimeFactor = 1.8f;
    static constexpr float kGrowScale = 5.0f;
    static constexpr float kScreenWidth = 1024.0f;
    static constexpr float kScreenHeight = 768.0f;
    // The templates' dark copy of each line lies this far to the lower right.
    static constexpr float kShadowOffset = 2.0f;

    TPointEffect() = default;
    virtual ~TPointEffect();
    TPointEffect(const TPointEffect&) = delete;
    TPointEffect& operator=(const TPointEffect&) = delete;

    virtual void Update(float dt);
    virtual bool IsActive() const { return mActive; }
    // A points line, then "<reason text> x <count>".
    virtual void AddPointsAndCountedReason(int points, int count, int reason, const Vela::Color& colour);
    // A points line, then the reason's string-table key.
    virtual void AddPointsAndReason(int points, int reason, const Vela::Color& colour);
    // "+150" for positive points, "0" or "-5" otherwise.
    virtual void AddPointsLine(int points, const Vela::Color& colour);
    // A line showing the text of a string-table key.
    virtual void AddTextLine(const std::string& textKey, const Vela::Color& colour);
    virtual void AddReasonLine(int reason, const Vela::Color& colour);
    // Places a copy of the template at (x, y) in the scene of the game's screen;
    // false (and nothing added) when the template or its container is missing.
    virtual bool Create(const std::shared_ptr<TPointEffect>& self, const std::shared_ptr<IGame>& game, float x,
                        float y, const std::string& templateName, int mode);
    // The string-table key of a reason code.
    virtual std::string GetReasonText(int reason) = 0;
    virtual void Layout();
    // Narrows the area the effect keeps inside for its whole life (the
    // screen by default) and lays it out again.
    void SetArea(float left, float top, float right, float bottom);
    // Moves the area's right edge in to `right` (never out) and lays the effect out again.
    void LimitAreaRight(float right);
    // The height of the block of lines, from the first line's top to the
    // last line's bottom (its dark copy included); 0 without lines.
    float GetLinesHeight() const;
    // Moves the effect up by `height` and lays it out again (within its area).
    void Raise(float height);

    // Create on a given scene; the game is only remembered.
    bool CreateInScene(const std::shared_ptr<TPointEffect>& self, const std::shared_ptr<IGame>& game,
                       const std::shared_ptr<Vela::Scene>& scene, float x, float y, const std::string& templateName,
                       int mode);

    const Vela::Clip::ClipPtr& GetClip() const { return mClip; }
    float GetTimeLeft() const { return mTimeLeft; }
    int GetLineCount() const { return mLineCount; }
    std::shared_ptr<IGame> GetGame() const { return mGame.lock(); }

protected:
    // Takes the next line (counted even when the template lacks it), tints it,
    // lets `setText` write it and re-runs the layout. Games add lines of their own form through it.
    void AddLine(const Vela::Color& colour, const std::function<void(const Vela::Clip::ClipPtr&)>& setText);

private:
    // What the layout measures of the lines: the widest, the heights of the
    // first and the last, and the distance between their centres.
    struct LineMetrics {
        float width = 0.0f;
        float firstHeight = 0.0f;
        float lastHeight = 0.0f;
        float spread = 0.0f;
    };
    LineMetrics MeasureLines() const;
    Vela::Clip::ClipPtr GetLineClip(int index) const;
    void RemoveClip();

    Vela::Clip::ClipPtr mClip;
    float mTimeLeft = 0.0f;
    bool mActive = false;
    int mLineCount = 0;
    int mMode = 0;
    float mAreaLeft = 0.0f;
    float mAreaTop = 0.0f;
    float mAreaRight = kScreenWidth;
    float mAreaBottom = kScreenHeight;
    std::weak_ptr<TPointEffect> mSelf;
    std::weak_ptr<IGame> mGame;
};
