#include "tools/LevelSections.h"

#include "tools/LevelWriter.h"
#include "tools/WardLayout.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

namespace LevelXml {

// The width of the ward's counters: the picture's own, narrowed so that the
// closest two counters of a row (on any stage) stand apart.
float CounterWidth(const Ward::Layout& ward)
{
    float width = kCounterWidth;
    for (const Ward::Source& a : ward.mSources) {
        for (const Ward::Source& b : ward.mSources) {
            const Ward::Node& p = *ward.FindNode(a.mSpot);
            const Ward::Node& q = *ward.FindNode(b.mSpot);
            if (&a == &b || std::fabs(p.mY - q.mY) >= kCounterSpotHeight)
                continue;
            width = std::min(width, std::fabs(p.mX - q.mX) - kCounterGap);
        }
    }
    return width;
}

void Sources(Writer& w, const Ward::Layout& ward)
{
    const float width = CounterWidth(ward);
    const std::string scale = Num(width / kCounterWidth);
    w.Open("clip", At("Sources", 0, 0));
    for (const Ward::Source& source : ward.mSources) {
        const Ward::Node& node = *ward.FindNode(source.mSpot);
        const std::string name = source.mSpot.substr(0, source.mSpot.size() - 3);
        Writer::Attributes place = At(name, node.mX, node.mY + kCounterBelowNode);
        place.push_back({"group", Ward::GroupText(source.mStages)});
        w.Open("clip", place);
        Image(w, "Counter", "IMAGE_H_SOURCE", 0, 0, {{"color", source.mColour}, {"ScaleX", scale}});
        // The item stands on the counter's worktop.
        Image(w, "Icon", Ward::ItemPictureId(source.mPicture), 0, -6);
        Text(w, "Label", source.mLabel, "FONT_SMALL", 0, kCounterLabelBelow, width, kCounterLabelHeight, "0xFF264653");
        w.Close();
    }
    w.Close();
}

// When the nurse empties her cart at the laundry machine, the bags are tossed
// into it ("IMAGE_H_00_LAUNDRY", fired by that name in every ward), then soap
// bubbles rise over it; the laundry's points rise from the bubbles' place.
void LaundryBubbles(Writer& w, const Ward::Layout& ward)
{
    for (const Ward::Source& source : ward.mSources) {
        if (source.mSpot != "LaundryDef")
            continue;
        const Ward::Node& node = *ward.FindNode(source.mSpot);
        for (const auto& [name, particle, below] :
             {std::tuple<const char*, const char*, float>{"IMAGE_H_00_LAUNDRY", "PARTICLE_H_LAUNDRY_HAND_IN",
                                                          kCounterBelowNode - 16},
              {"ParticleBubbles", "PARTICLE_H_BUBBLES", 20}}) {
            Writer::Attributes place = At(name, node.mX, node.mY + below);
            place.push_back({"Path", particle});
            place.push_back({"Paused", "true"});
            place.push_back({"group", Ward::GroupText(source.mStages)});
            w.Leaf("particle", place);
        }
    }
}

void Reception(Writer& w, const Ward::Layout& ward)
{
    w.Open("clip", At("Reception00", ward.mDeskX, ward.mDeskY));
    Image(w, "Desk", "IMAGE_H_DESK", 0, 0);
    Text(w, "Label", "RECEPTION_LABEL", "FONT_LABEL", 0, 0, 100, 20, "0xFFFFFFFF");
    w.Close();
}

bool HandsOut(const Ward::Layout& ward, const std::string& item)
{
    for (const Ward::Source& source : ward.mSources)
        if (source.mItem == item)
            return true;
    return false;
}

} // namespace LevelXml
