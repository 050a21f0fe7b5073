// The music sets of MusicInterface: reading them from a scene file, choosing
// the next track, and ending tracks by time.
#include "Scene/Music/MusicInterface.h"

#include "Base/Log.h"
#include "Base/Math/Random.h"
#include "Base/Text/StringUtils.h"
#include "Scene/Clip.h"
#include "Scene/Scene.h"

#include <algorithm>

namespace Vela {

namespace {

bool IsInOrderKeyword(const std::string& name)
{
    // Only these three spellings count as keywords. Any other casing is treated as a track
    // resource name.
    return name == "InOrder" || name == "inorder" || name == "Inorder";
}

bool IsNoFadeKeyword(const std::string& name)
{
    return name == "nofade" || name == "NoFade" || name == "Nofade";
}

bool IsPauseKeyword(const std::string& name)
{
    // Lowers each character of the name and compares it with the lowercase keyword, so any casing
    // of the keyword matches.
    static const std::string kPause = "makepause";
    return name.size() == kPause.size()
           && std::equal(name.begin(), name.end(), kPause.begin(), [](char a, char b) { return AsciiToLower(a) == b; });
}

} // namespace

void MusicInterface::LoadSets(const std::string& fileName)
{
    std::shared_ptr<Scene> scene = Scene::Create();
    // A failed load logs the error and leaves the sets already read untouched.
    if (!scene->Load(fileName)) {
        LOG_WARNING("music sets not read from %s: %s", fileName.c_str(), scene->GetLastError().c_str());
        return;
    }
    const Clip::ClipPtr root = scene->GetClip("_root");
    if (!root) {
        LOG_WARNING("music sets not read from %s: no root clip", fileName.c_str());
        return;
    }
    // Each child of the root becomes a set under its own name. A later set with the same name
    // replaces the earlier one.
    for (std::size_t i = 0; i < root->GetChildCount(); ++i) {
        if (const Clip::ClipPtr child = root->GetChildAt(static_cast<int>(i)))
            ReadSet(*child);
    }
}

void MusicInterface::ReadSet(const Clip& clip)
{
    MusicSet set;
    set.mName = clip.GetName();
    for (std::size_t i = 0; i < clip.GetChildCount(); ++i) {
        const Clip::ClipPtr child = clip.GetChildAt(static_cast<int>(i));
        if (!child)
            continue;
        const std::string& name = child->GetName();
        // Keyword children only change the set's flags and are never loaded as tracks.
        if (IsInOrderKeyword(name)) {
            set.mRandom = false;
            continue;
        }
        if (IsNoFadeKeyword(name)) {
            set.mFade = false;
            continue;
        }
        if (IsPauseKeyword(name)) {
            set.mPause = true;
            continue;
        }
        // Each track gets a fresh framework id, so a resource used in two sets is loaded twice, as
        // two tracks.
        const int id = DrawFrameworkTrackId();
        if (!LoadMusicResource(id, name)) {
            LOG_WARNING("music set %s: track %s left out", set.mName.c_str(), name.c_str());
            continue;
        }
        MusicSetEntry entry{id, 1, 1};
        // The clip's position gives the pass counts: x is the minimum and y the maximum, both
        // truncated to whole numbers. For example, (2.7, 5) gives 2 to 5 passes, and (3, 0) keeps
        // max 1, which the clamp below raises to 3.
        const VelaVector2 position = child->GetPosition();
        if (position.x > 0.0f)
            entry.mMinPlays = static_cast<int>(position.x);
        if (position.y > 0.0f)
            entry.mMaxPlays = static_cast<int>(position.y);
        entry.mMinPlays = std::max(entry.mMinPlays, 1);
        entry.mMaxPlays = std::max(entry.mMaxPlays, entry.mMinPlays);
        set.mEntries.push_back(entry);
    }
    mSets[set.mName] = std::move(set);
}

bool MusicInterface::SetHoldsTrack(int id) const
{
    return std::any_of(mCurrentSet.mEntries.begin(), mCurrentSet.mEntries.end(),
                       [id](const MusicSetEntry& entry) { return entry.mTrackId == id; });
}

void MusicInterface::SelectSet(const std::string& name)
{
    const auto found = mSets.find(name);
    if (found == mSets.end()) {
        LOG_WARNING("no music set %s", name.c_str());
        return;
    }
    // Reselecting the set that is already running does nothing.
    if (mSetTrackId >= 0 && mCurrentSet.mName == name)
        return;
    mCurrentSet = found->second;
    // The new set replaces the current one at once. When the old track's fade reaches 0,
    // AdvanceSet picks from the new set.
    if (mSetTrackId >= 0) {
        // The new set's first track starts when this fade-out ends.
        FadeOutSetTrack();
        return;
    }
    if (mCurrentSet.mRandom)
        PlayRandomSetEntry();
    else
        PlayNextSetEntry();
}

void MusicInterface::StartSet(int trackId, int)
{
    // Ignored while a set track is running or the set is empty. A track id not in the set starts a
    // random entry.
    if (mSetPlaying || mCurrentSet.mEntries.empty())
        return;
    const auto& entries = mCurrentSet.mEntries;
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [trackId](const MusicSetEntry& entry) { return entry.mTrackId == trackId; });
    if (found == entries.end())
        PlayRandomSetEntry();
    else
        PlaySetEntry(static_cast<std::size_t>(found - entries.begin()));
}

void MusicInterface::StopSet(bool fade)
{
    if (fade) {
        FadeOutSetTrack();
        return;
    }
    // With no set track the id is -1, which StopMusic ignores.
    StopMusic(mSetTrackId);
    mSetTrackId = -1;
    mSetPlaying = false;
    mSetPausing = false;
}

void MusicInterface::FadeOutSetTrack()
{
    FadeOutMusic(mSetTrackId, true, kSetFadeSpeed);
    mSetPlaying = false;
    // -1 marks a fade-out already started, so UpdateSetEnd does not start it again. Being not
    // positive, it also keeps PlaySetEntry from treating the track's time as unfinished.
    mSetTrackRemaining = -1.0f;
}

void MusicInterface::PlaySetEntry(std::size_t index)
{
    const MusicSetEntry entry = mCurrentSet.mEntries[index];
    mSetPlaying = true;
    mSetTrackId = entry.mTrackId;
    // Fades in for a fading set, and also when the previous set track's time had not run out, for
    // example after StopSet without a fade.
    if (mCurrentSet.mFade || mSetTrackRemaining > 0.0f) {
        FadeInMusic(entry.mTrackId, 0, kSetFadeSpeed, false, mNextFadeInVolume);
    } else {
        PlayMusic(entry.mTrackId, 0, false);
        SetTrackVolume(entry.mTrackId, mNextFadeInVolume);
    }
    // The volume from FadeAllPlayingTo applies to one track only.
    mNextFadeInVolume = 1.0f;
    const int passes =
        entry.mMaxPlays > entry.mMinPlays ? RandomIntRange(entry.mMinPlays, entry.mMaxPlays) : entry.mMinPlays;
    // For example, a 30-second track with 3 passes runs for 90 seconds of set time.
    mSetTrackRemaining = GetMusicLength(entry.mTrackId) * static_cast<float>(passes);
}

void MusicInterface::PlayRandomSetEntry()
{
    const std::size_t count = mCurrentSet.mEntries.size();
    if (count == 0)
        return;
    // With more than one entry, it draws again until the entry differs from the current set track,
    // so a track does not follow itself at once.
    std::size_t index = static_cast<std::size_t>(Random()) % count;
    while (count > 1 && mCurrentSet.mEntries[index].mTrackId == mSetTrackId)
        index = static_cast<std::size_t>(Random()) % count;
    PlaySetEntry(index);
}

void MusicInterface::PlayNextSetEntry()
{
    const auto& entries = mCurrentSet.mEntries;
    if (entries.empty())
        return;
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [this](const MusicSetEntry& entry) { return entry.mTrackId == mSetTrackId; });
    // Picks the entry after the current one, wrapping to the first. When the current track is not
    // in this set, for example after SelectSet, it starts at the first entry.
    const std::size_t next = found == entries.end() ? 0 : (static_cast<std::size_t>(found - entries.begin()) + 1) % entries.size();
    PlaySetEntry(next);
}

void MusicInterface::AdvanceSet()
{
    const bool wasPausing = mSetPausing;
    mSetPlaying = false;
    // Pauses at most once between tracks: the second call, made when the pause timer ends, sees
    // wasPausing and plays on. It also pauses only when the finished track belongs to the current
    // set, so a newly selected set starts without a pause.
    if (!wasPausing && mCurrentSet.mPause && SetHoldsTrack(mSetTrackId)) {
        mSetPausing = true;
        mPauseTimer = kSetPauseSeconds;
        return;
    }
    mSetPausing = false;
    if (mCurrentSet.mRandom)
        PlayRandomSetEntry();
    else
        PlayNextSetEntry();
}

void MusicInterface::EndSetTrackWithoutFade()
{
    // A single-entry set without a pause is not stopped first. PlaySetEntry then plays the track
    // again from frame 0.
    if (mCurrentSet.mPause || mCurrentSet.mEntries.size() > 1)
        StopMusic(mSetTrackId);
    AdvanceSet();
}

void MusicInterface::UpdateSetEnd()
{
    if (!mSetPlaying)
        return;
    if (mCurrentSet.mFade) {
        // A fading set starts its fade-out once 2 seconds or less remain, with kSetFadeSpeed used
        // as seconds. -1 means the fade-out has already begun.
        if (mSetTrackRemaining <= kSetFadeSpeed && mSetTrackRemaining != -1.0f)
            FadeOutSetTrack();
        return;
    }
    // A non-fading set ends its track only once the time is used up.
    if (mSetTrackRemaining <= 0.0f)
        EndSetTrackWithoutFade();
}

} // namespace Vela
