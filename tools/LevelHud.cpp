#include "tools/LevelSections.h"

#include "tools/LevelWriter.h"
#include "tools/WardLayout.h"

#include <string>
#include <tuple>

namespace LevelXml {

// A meter of five hearts: numbered places, each a full heart, a half heart
// and a burst fired when the heart is lost.
void Health(Writer& w, float x, float y)
{
    w.Open("clip", At("Health", x, y));
    for (int i = 1; i <= 5; ++i) {
        w.Open("clip", At(Two(i), (i - 1) * 21.0f, 0));
        Image(w, "Icon", "IMAGE_H_HEART", 0, 0);
        Image(w, "HalfIcon", "IMAGE_H_HEART_HALF", 0, 0);
        w.Leaf("particle", {{"name", "Particle"}, {"Path", "PARTICLE_H_LOVE"}, {"Paused", "true"}});
        w.Close();
    }
    w.Close();
}

void Hud(Writer& w)
{
    w.Open("clip", At("HUD", 0, 0));
    Image(w, "Panel", "IMAGE_H_HUD_PANEL", 512, 30);
    // The labels lie on the panel's lit upper band: dark, to stand out there.
    Text(w, "PointCountLabel", "HUD_POINTS", "FONT_SMALL", 90, 14, 160, 20, "0xFF1D4E47");
    Text(w, "PointCount", "0", "FONT_BUTTON", 90, 42, 160, 26, "0xFFFFFFFF");
    Text(w, "TimeLeftLabel", "HUD_TIME", "FONT_SMALL", 512, 14, 160, 20, "0xFF1D4E47");
    Text(w, "TimeLeft", "00:00", "FONT_BUTTON", 512, 42, 160, 26, "0xFFFFFFFF");
    // Hearts of cured patients fly to the counter at the bottom left.
    Image(w, "HeartIcon", "IMAGE_H_HEART", 70, 745);
    Text(w, "HeartCount", "0", "FONT_BUTTON", 120, 745, 70, 26, "0xFF264653");
    w.Leaf("clip", At("Pause", 930, 30));
    w.Leaf("clip", At("Shop", 300, 30)); // the endless shift's upgrade break
    // The level screen draws the bars itself, cut to the share reached, with
    // their left ends at (314, 745) and (670, 745); the scene only lends the pictures.
    Image(w, "ProgressBack", "IMAGE_H_HUD_BAR_BACK", 657, 745);
    const Writer::Attributes hidden = {{"align", "left"}, {"visible", "false"}};
    Image(w, "TimeProgressBar", "IMAGE_H_HUD_BAR_TIME", 670, 745, hidden);
    Image(w, "GoalPointsProgressBar", "IMAGE_H_HUD_BAR_GOAL", 314, 745, hidden);
    Image(w, "ExpertPointsProgressBar", "IMAGE_H_HUD_BAR_EXPERT", 314, 745, hidden);
    for (const auto& [box, label, value, key] :
         {std::tuple<const char*, const char*, const char*, const char*>{"GoalTextContainer", "GoalText",
                                                                         "GoalPointsText", "HUD_GOAL"},
          {"ExpertTextContainer", "ExpertText", "ExpertPointsText", "HUD_EXPERT"}}) {
        // Hidden until the level screen shows the one a career shift needs;
        // an endless shift has no goal, and both at once would overlap.
        Writer::Attributes place = At(box, 484, 745);
        place.push_back({"visible", "false"});
        w.Open("clip", place);
        Text(w, label, key, "FONT_SMALL", -50, 0, 100, 18, "0xFF264653");
        Text(w, value, "0", "FONT_SMALL", 50, 0, 100, 18, "0xFF264653");
        w.Close();
    }
    // The right half of the bar fills with the shift's time gone: its label
    // says so (without it, at 0 points the time would read as the goal's).
    w.Open("clip", At("TimeTextContainer", 840, 745));
    Text(w, "TimeBarText", "HUD_TIME_BAR", "FONT_SMALL", 0, 0, 200, 18, "0xFF264653");
    w.Close();
    // The endless shift's health.
    Health(w, 660, 30);
    w.Close();
}

// The clip a bought level of an upgrade shows: "Upgrades.<key>.LevelN".
std::string BadgeClip(const Ward::Upgrade& upgrade, std::size_t level)
{
    return "Upgrades." + upgrade.Key() + ".Level" + std::to_string(level + 1);
}

// The upgrades' badges where the description puts them (a free stretch of
// floor): the bought level's badge shows, with a pip per level; the shop shows
// the next level as a ghost. The ward hides them all when it is built and
// shows the bought ones.
void UpgradeBadges(Writer& w, const Ward::Layout& ward)
{
    w.Open("clip", At("Upgrades", 0, 0));
    for (const Ward::Upgrade& upgrade : ward.mUpgrades) {
        w.Open("clip", At(upgrade.Key(), upgrade.mX, upgrade.mY));
        for (std::size_t level = 0; level < upgrade.mLevels.size(); ++level) {
            Writer::Attributes badge = At("Level" + std::to_string(level + 1), 0, 0);
            badge.push_back({"visible", "false"});
            w.Open("clip", badge);
            Image(w, "Badge", "IMAGE_UPGRADE_BADGE", 0, 0);
            Image(w, "Icon", upgrade.Kind()->mIcon, 0, -2);
            for (std::size_t pip = 0; pip <= level; ++pip)
                Image(w, "Pip" + std::to_string(pip + 1), "IMAGE_UPGRADE_PIP",
                      (static_cast<float>(pip) - static_cast<float>(level) / 2.0f) * 10.0f, 24);
            w.Close();
        }
        w.Close();
    }
    w.Close();
}

// The stages' tutorial, in the tutorial controller's format: below the root's "Tutorial"
// clip a clip per step, on its stages' layers, holding its hint panel and
// arrows, and the children the controller reads: "Next" (where the Next button
// goes, at the panel's bottom right, inside its frame and below the text),
// "AutoNext" with a child named by the delay, "Action" with a child named by
// the action. Drawn above everything else; the two buttons stand in
// "TutorialButtons".
void Tutorial(Writer& w, const Ward::Layout& ward)
{
    if (ward.mTutorial.empty())
        return;
    unsigned stages = 0;
    for (const Ward::TutorialStep& step : ward.mTutorial)
        stages |= step.mStages;
    w.Open("clip", {{"name", "Tutorial"}, {"group", Ward::GroupText(stages)}});
    for (const Ward::TutorialStep& step : ward.mTutorial) {
        w.Open("clip", {{"name", step.mName}, {"group", Ward::GroupText(step.mStages)}, {"visible", "false"}});
        for (std::size_t i = 0; i < step.mArrows.size(); ++i) {
            const Ward::TutorialArrow& arrow = step.mArrows[i];
            // The pictures point down and right with their tips on an edge's
            // middle; flipped for up and left.
            const bool vertical = arrow.mDirection == "down" || arrow.mDirection == "up";
            Writer::Attributes tip;
            if (arrow.mDirection == "down")
                tip = {{"valign", "bottom"}};
            else if (arrow.mDirection == "up")
                tip = {{"valign", "top"}, {"bFlipV", "true"}};
            else if (arrow.mDirection == "right")
                tip = {{"align", "right"}};
            else
                tip = {{"align", "left"}, {"bFlipH", "true"}};
            w.Open("clip", At("Arrow" + Two(static_cast<int>(i) + 1), arrow.mX, arrow.mY));
            Image(w, "Image", vertical ? "IMAGE_H_TUTORIAL_ARROW_DOWN" : "IMAGE_H_TUTORIAL_ARROW_RIGHT", 0, 0, tip);
            w.Close();
        }
        w.Open("clip", At("Hint", step.mX, step.mY));
        Image(w, "Panel", "IMAGE_H_TUTORIAL_PANEL", 0, 0);
        Writer::Attributes text = At("Text", 0, step.mNext ? -24 : 0);
        text.insert(text.end(), {{"sText", step.mText}, {"sFont", "FONT_DEFAULT"}, {"width", "420"},
                                 {"height", step.mNext ? "110" : "140"}, {"valign", "center"}, {"color", "0xFF264653"},
                                 {"WordWrap", "420"}});
        w.Leaf("text", text);
        w.Close();
        if (step.mNext)
            w.Leaf("clip", At("Next", step.mX + 125, step.mY + 48));
        if (step.mAutoNext > 0) {
            w.Open("clip", {{"name", "AutoNext"}});
            w.Leaf("clip", {{"name", Num(step.mAutoNext)}});
            w.Close();
        }
        if (!step.mAction.empty()) {
            w.Open("clip", {{"name", "Action"}});
            w.Leaf("clip", {{"name", step.mAction}});
            w.Close();
        }
        w.Close();
    }
    w.Close();
    // Next moves to the shown step's "Next"; Skip stays in the HUD. On the
    // tutorial's stages only: elsewhere no controller hides them.
    Writer::Attributes buttons = At("TutorialButtons", 0, 0);
    buttons.push_back({"group", Ward::GroupText(stages)});
    w.Open("clip", buttons);
    w.Leaf("clip", At("Next", 0, 0));
    // In the HUD's free stretch between the clock and the pause button.
    w.Leaf("clip", At("Skip", 745, 30));
    w.Close();
}

} // namespace LevelXml
