/*
 * Keeps the OpenGL renderer's queued geometry in runs, one draw call each, and picks the run each
 * new primitive joins. RunFor searches at most kRunSearch runs back for a run of the same texture
 * name, sampler and point size, and stops at the first other run whose box comes within a pixel of
 * the new box, since drawing past it would change which one ends on top. The Add methods then
 * append vertices (and indices for triangles) to the run RunFor returned, keeping a shared vertex
 * count that Fits checks. MergeRunsForward folds earlier runs into later matching ones before
 * drawing, and Clear empties every run after drawing.
 */
#include "Renderer/OpenGl/GlQuadQueue.h"

#include <algorithm>
#include <iterator>

namespace Vela {

namespace {

// The boxes come within a pixel of each other: their pixels may meet.
bool RunBoxesMeet(const GlQuadRun& a, const GlQuadRun& b)
{
    // Each test widens the other box by one unit. Example: a box with left 10 and right 20 and a
    // box with left 21 do not meet, because 21 < 21 fails; at left 20.5 they do.
    return a.left < b.right + 1.0f && b.left < a.right + 1.0f && a.top < b.bottom + 1.0f && b.top < a.bottom + 1.0f;
}

// Symmetric form of RunFor's accept test, used when merging. An untextured run ignores the sampler
// fields, and a run whose filter is still open matches either filter.
bool RunsDrawAlike(const GlQuadRun& a, const GlQuadRun& b)
{
    if (a.name != b.name || a.pointSize != b.pointSize)
        return false;
    if (a.name == 0)
        return true;
    return a.wrapS == b.wrapS && a.wrapT == b.wrapT &&
           (a.anyFilter || b.anyFilter || (a.minFilter == b.minFilter && a.magFilter == b.magFilter));
}

} // namespace

// The backward scan covers the newest kRunSearch runs. With 20 runs it checks indices 19 down to
// 4. A new run is appended only when the scan finds no match.
GlQuadRun& GlQuadQueue::RunFor(const GlRunKey& key, float left, float top, float right, float bottom,
                               float pointSize, bool exact)
{
    const bool textured = key.name != 0;
    const auto accepts = [&](const GlQuadRun& run) {
        if (run.name != key.name || run.pointSize != pointSize)
            return false;
        // Untextured quads (name 0) carry no sampler, so only the point size has to match.
        if (!textured)
            return true;
        return run.wrapS == key.wrapS && run.wrapT == key.wrapT &&
               (exact || run.anyFilter || (run.minFilter == key.minFilter && run.magFilter == key.magFilter));
    };
    // The latest run of this texture and sampler that nothing queued after it
    // overlaps (a pixel's margin around the boxes: their pixels cannot meet).
    int target = -1;
    for (int r = mRunCount - 1; r >= 0 && r >= mRunCount - kRunSearch; --r) {
        const GlQuadRun& run = mRuns[static_cast<std::size_t>(r)];
        if (accepts(run)) {
            target = r;
            break;
        }
        // Same meeting test as RunBoxesMeet, with the new box as one side: a run drawn later that
        // overlaps keeps the quad from joining any earlier run.
        if (left < run.right + 1.0f && run.left < right + 1.0f && top < run.bottom + 1.0f && run.top < bottom + 1.0f)
            break;
    }
    if (target < 0) {
        // Slots emptied by Clear are reused. The vector grows only when every slot is in use, and
        // reused slots arrive with empty vertex and index arrays.
        if (static_cast<std::size_t>(mRunCount) == mRuns.size())
            mRuns.emplace_back();
        target = mRunCount++;
        GlQuadRun& run = mRuns[static_cast<std::size_t>(target)];
        run.name = key.name;
        run.texture = textured ? *key.texture : std::weak_ptr<GlTexture>();
        run.minFilter = key.minFilter;
        run.magFilter = key.magFilter;
        run.wrapS = key.wrapS;
        run.wrapT = key.wrapT;
        // A new run starts with its filter open and all-white. The block below pins the filter as
        // soon as a quad that is not pixel-exact joins.
        run.anyFilter = true;
        run.white = true;
        run.pointSize = pointSize;
        run.left = left;
        run.right = right;
        run.top = top;
        run.bottom = bottom;
    }
    GlQuadRun& run = mRuns[static_cast<std::size_t>(target)];
    // A pixel-exact quad leaves an open filter open. The first other quad fixes the run's filter
    // to its own, and later inexact quads can join only with that filter.
    if (textured && !exact && run.anyFilter) {
        run.anyFilter = false;
        run.minFilter = key.minFilter;
        run.magFilter = key.magFilter;
    }
    // The run's box grows to cover every quad added, and later RunFor scans test against this
    // union.
    run.left = std::min(run.left, left);
    run.right = std::max(run.right, right);
    run.top = std::min(run.top, top);
    run.bottom = std::max(run.bottom, bottom);
    return run;
}

void GlQuadQueue::AddPoint(GlQuadRun& run, const QuadVertex& centre)
{
    // Points add no indices: a point run's vertices are drawn as they are.
    run.white = run.white && centre.glColor == kOpaqueWhite;
    ++mVertices;
    run.vertices.push_back(centre);
}

void GlQuadQueue::AddQuad(GlQuadRun& run, const QuadVertex corners[4])
{
    run.white = run.white && corners[0].glColor == kOpaqueWhite && corners[1].glColor == kOpaqueWhite &&
                corners[2].glColor == kOpaqueWhite && corners[3].glColor == kOpaqueWhite;
    // Each run keeps its own vertices: the driver copies the vertices a draw
    // indexes (from the lowest index to the highest), so runs that shared one
    // array would each have the span of the others copied again.
    const auto base = static_cast<GLushort>(run.vertices.size());
    // mVertices counts all runs together. With Fits checked first, it stays within kCapacity
    // (16384), so every 16-bit base and index below fits.
    mVertices += 4;
    run.vertices.insert(run.vertices.end(), corners, corners + 4);
    const GLushort indices[6] = {base,
                                 static_cast<GLushort>(base + 1),
                                 static_cast<GLushort>(base + 3),
                                 static_cast<GLushort>(base + 1),
                                 static_cast<GLushort>(base + 2),
                                 static_cast<GLushort>(base + 3)};
    // Two triangles (0, 1, 3) and (1, 2, 3) share the diagonal from top-right to bottom-left,
    // relative to this quad's first vertex.
    run.indices.insert(run.indices.end(), std::begin(indices), std::end(indices));
}

void GlQuadQueue::AddTriangles(GlQuadRun& run, const QuadVertex* vertices, int count)
{
    // The loop stops once a colour breaks whiteness, because the flag cannot turn true again.
    for (int i = 0; i < count && run.white; ++i)
        run.white = vertices[i].glColor == kOpaqueWhite;
    const auto base = static_cast<GLushort>(run.vertices.size());
    mVertices += static_cast<std::size_t>(count);
    run.vertices.insert(run.vertices.end(), vertices, vertices + count);
    for (int i = 0; i < count; ++i)
        run.indices.push_back(static_cast<GLushort>(base + i));
}

void GlQuadQueue::MergeRunsForward()
{
    // A run joins the next run of its texture and sampler when it overlaps no
    // run between them: its quads are then drawn after those runs, which none
    // of them touches, and before the later run's own quads, as they came.
    for (int i = 0; i + 1 < mRunCount; ++i) {
        // A run already merged forward has empty vertices and is skipped. It keeps its slot until
        // Clear.
        GlQuadRun& from = mRuns[static_cast<std::size_t>(i)];
        if (from.vertices.empty())
            continue;
        // Only the next kRunSearch runs are searched, matching RunFor's reach.
        for (int j = i + 1; j < mRunCount && j <= i + kRunSearch; ++j) {
            GlQuadRun& to = mRuns[static_cast<std::size_t>(j)];
            if (to.vertices.empty())
                continue;
            if (RunsDrawAlike(from, to)) {
                // If the target's filter is still open, it takes the filter the earlier run had
                // fixed. Both filters agree whenever both are fixed.
                if (to.anyFilter && !from.anyFilter) {
                    to.anyFilter = false;
                    to.minFilter = from.minFilter;
                    to.magFilter = from.magFilter;
                }
                // The target's indices move past the prepended vertices. Example: with 4 vertices
                // prepended, the target's indices 0..5 become 4..9 and the earlier run's 0..5 go
                // in front.
                const auto shift = static_cast<GLushort>(from.vertices.size());
                for (GLushort& index : to.indices)
                    index = static_cast<GLushort>(index + shift);
                to.vertices.insert(to.vertices.begin(), from.vertices.begin(), from.vertices.end());
                to.indices.insert(to.indices.begin(), from.indices.begin(), from.indices.end());
                to.white = to.white && from.white;
                to.left = std::min(to.left, from.left);
                to.right = std::max(to.right, from.right);
                to.top = std::min(to.top, from.top);
                to.bottom = std::max(to.bottom, from.bottom);
                from.vertices.clear();
                from.indices.clear();
                // The emptied run drops its texture reference along with its geometry.
                from.texture.reset();
                break;
            }
            // A non-matching run that overlaps blocks any merge further on, because moving the
            // quads past it would reorder overlapping pixels.
            if (RunBoxesMeet(from, to))
                break;
        }
    }
}

void GlQuadQueue::Clear()
{
    // Only the runs in use are emptied. Clearing keeps each vector's storage for the next frame's
    // runs.
    for (int r = 0; r < mRunCount; ++r) {
        GlQuadRun& run = mRuns[static_cast<std::size_t>(r)];
        run.indices.clear();
        run.vertices.clear();
        run.texture.reset();
    }
    mRunCount = 0;
    mVertices = 0;
}

} // namespace Vela
