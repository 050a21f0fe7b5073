/*
 * Logs each widget event the probe receives and passes it on to the Vela::Widget base. Update,
 * Draw and the focus changes run the base first and then log, so anything the base logs comes
 * earlier. Key and mouse presses log first and then forward. A press that arrives split into
 * button and clicks is only stored, not logged. The resource-group queries copy the test-set lists
 * into the caller's lists. Make is the way to get a probe ready for a widget tree.
 */
#include "Support/ProbeWidget.h"

namespace TestSupport {

ProbeWidget::ProbeWidget(std::string name, std::shared_ptr<ProbeLog> log)
    : mName(std::move(name)), mLog(std::move(log))
{
}

std::shared_ptr<ProbeWidget> ProbeWidget::Make(const std::string& name, std::shared_ptr<ProbeLog> log, float x,
                                               float y, int width, int height)
{
    // The probe must already be owned by a shared pointer before SetSelfPointer can be given one,
    // so construction comes first.
    auto probe = std::make_shared<ProbeWidget>(name, std::move(log));
    probe->SetSelfPointer(probe);
    probe->Resize(x, y, width, height);
    return probe;
}

void ProbeWidget::Update()
{
    Widget::Update();
    // "update" is logged after the base update, and the hook runs after that, so any lines the
    // hook logs follow this probe's own "update".
    Add("update");
    if (onUpdate)
        onUpdate();
}

void ProbeWidget::Draw(Vela::Graphics& g)
{
    Widget::Draw(g);
    Add("draw");
}

void ProbeWidget::GotFocus()
{
    Widget::GotFocus();
    Add("focus+");
}

void ProbeWidget::LostFocus()
{
    Widget::LostFocus();
    Add("focus-");
}

void ProbeWidget::KeyDown(int key)
{
    // The line is logged before the base sees the key, so it comes ahead of anything the base does
    // in reaction.
    Add("key+ " + std::to_string(key));
    Widget::KeyDown(key);
}

void ProbeWidget::MouseDown(int x, int y, int code)
{
    Add("down " + Point(x, y) + "," + std::to_string(code));
    Widget::MouseDown(x, y, code);
}

void ProbeWidget::MouseUp(int x, int y, int code)
{
    Add("up " + Point(x, y) + "," + std::to_string(code));
    Widget::MouseUp(x, y, code);
}

void ProbeWidget::MouseDownBtn(int x, int y, int button, int clicks)
{
    // Only stored for the test to read; no log line is written, so the log for a press comes from
    // MouseDown alone.
    lastButton = button;
    lastClicks = clicks;
    Widget::MouseDownBtn(x, y, button, clicks);
}

void ProbeWidget::CollectResourceGroups(NameList& names, NameList& atlases)
{
    // Appends rather than replaces, so entries already in the caller's lists stay and duplicates
    // are kept.
    names.insert(names.end(), groups.begin(), groups.end());
    atlases.insert(atlases.end(), atlasGroups.begin(), atlasGroups.end());
}

void ProbeWidget::CollectInitialResourceGroups(NameList& names, NameList&)
{
    // The atlas list is left untouched; only initialGroups are added.
    names.insert(names.end(), initialGroups.begin(), initialGroups.end());
}

} // namespace TestSupport
