// The OpenGL renderer's queue of quads, in runs: one run per stage-0 texture
// and sampler, each run one draw call. This class holds the runs and the rules
// that keep the picture the one drawing each quad at once would give: a quad
// joins the latest run of its texture and sampler only when it overlaps
// nothing queued after that run (RunFor), and before the queue is drawn a run
// that overlaps no run before the next run of its texture and sampler joins
// that one (MergeRunsForward). Drawing the runs is the renderer's (FlushBatch).
#pragma once

#include "Renderer/RendererTypes.h"

#include <GL/gl.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace Vela {

class GlTexture;

// What a quad is drawn with on stage 0: the bound texture and its sampler.
struct GlRunKey {
    GLuint name = 0;
    const std::weak_ptr<GlTexture>* texture = nullptr;
    int minFilter = 0;
    int magFilter = 0;
    int wrapS = 0;
    int wrapT = 0;
};

// One draw call of the queue: the stage-0 texture and sampler, the box of
// its quads (device units), their vertices and the indices of their
// triangles (a point run's vertices are its points, without indices).
struct GlQuadRun {
    GLuint name = 0;
    std::weak_ptr<GlTexture> texture;
    int minFilter = 0;
    int magFilter = 0;
    int wrapS = 0;
    int wrapT = 0;
    // Every quad is drawn pixel for pixel: the filter the texture has will do.
    bool anyFilter = true;
    // Every vertex is opaque white: modulating by it changes nothing.
    bool white = true;
    // Above 0: every quad is a square point sprite of this side, one vertex at its centre.
    float pointSize = 0.0f;
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    std::vector<QuadVertex> vertices;
    std::vector<GLushort> indices;
};

class GlQuadQueue {
public:
    // A vertex colour as GL reads it (bytes r, g, b, a): opaque white in any byte order.
    static constexpr std::uint32_t kOpaqueWhite = 0xFFFFFFFFu;

    bool IsEmpty() const { return mRunCount == 0; }
    // Indices are 16 bits: the queue is drawn before it would hold more vertices than they reach.
    bool Fits(std::size_t vertices) const { return mVertices + vertices <= kCapacity; }
    int GetRunCount() const { return mRunCount; }
    GlQuadRun& GetRun(int index) { return mRuns[static_cast<std::size_t>(index)]; }

    // The run a quad with this box joins: the latest of the key's texture and
    // sampler that nothing queued after it overlaps, or a new one. `exact`:
    // the quad is drawn pixel for pixel, which either filter draws alike.
    GlQuadRun& RunFor(const GlRunKey& key, float left, float top, float right, float bottom, float pointSize,
                      bool exact);
    // A point sprite: one vertex at its centre.
    void AddPoint(GlQuadRun& run, const QuadVertex& centre);
    // A quad by its four corners in quad order (top-left, top-right,
    // bottom-right, bottom-left), and the indices of its two triangles (0, 1,
    // 3) and (1, 2, 3).
    void AddQuad(GlQuadRun& run, const QuadVertex corners[4]);
    // Any other list of triangles, each vertex indexed once.
    void AddTriangles(GlQuadRun& run, const QuadVertex* vertices, int count);
    // Before drawing the queue: runs that can join a later run of their texture and sampler do.
    void MergeRunsForward();
    // After drawing: the runs are kept for their storage, emptied.
    void Clear();

private:
    static constexpr std::size_t kCapacity = 4 * 4096;
    // How many runs back a quad looks for its own.
    static constexpr int kRunSearch = 16;

    std::vector<GlQuadRun> mRuns;
    int mRunCount = 0;
    std::size_t mVertices = 0;
};

} // namespace Vela
