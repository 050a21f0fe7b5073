/*
 * Fills the base's enumerant tables with desktop GL values in the constructor, then implements
 * polygon fill mode, the texture-coordinate unit count and orthographic projection. SetFillMode
 * and Ortho flush the queued batch before changing GL state, so already queued quads are drawn
 * under the state they were placed with.
 */
#include "Renderer/OpenGl/GlRendererDesktop.h"

#include <GL/glext.h>

namespace Vela {

namespace {
// Indexed by the fill mode itself: GetFillMode returns the index of the entry matching the current
// mode.
const GLenum kFillTable[3] = {GL_POINT, GL_LINE, GL_FILL};
} // namespace

GlRendererDesktop::GlRendererDesktop()
{
    mBlendTable[kBlendConstant] = GL_CONSTANT_COLOR;
    mBlendTable[kBlendInvConstant] = GL_ONE_MINUS_CONSTANT_COLOR;
    // Edge texels repeat beyond the edge, as the Direct3D clamp does; the
    // legacy GL_CLAMP would blend the border colour into filtered edges.
    mWrapTable[kWrapClamp] = GL_CLAMP_TO_EDGE;
    const GLenum framebuffer[8] = {GL_FRAMEBUFFER_EXT,          GL_RENDERBUFFER_EXT,
                                   GL_DEPTH_ATTACHMENT_EXT,     GL_COLOR_ATTACHMENT0_EXT,
                                   GL_FRAMEBUFFER_COMPLETE_EXT, GL_FRAMEBUFFER_UNSUPPORTED_EXT,
                                   static_cast<GLenum>(-1),     GL_DEPTH_COMPONENT24};
    for (int i = 0; i < 8; ++i)
        mFramebufferTable[i] = framebuffer[i];
    mCombineSourceTable[0] = GL_SOURCE0_RGB;
    mCombineSourceTable[1] = GL_SOURCE1_RGB;
    mCombineSourceTable[2] = GL_SOURCE0_ALPHA;
    mCombineSourceTable[3] = GL_SOURCE1_ALPHA;
}

void GlRendererDesktop::SetFillMode(int mode)
{
    if (mode < kFillPoints || mode > kFillSolid)
        return;
    // Queued quads are drawn first under the old polygon mode; mSolidFill also decides whether a
    // quad may be sent as a point sprite.
    FlushBatch();
    mSolidFill = mode == kFillSolid;
    glPolygonMode(GL_FRONT_AND_BACK, kFillTable[mode]);
}

int GlRendererDesktop::GetFillMode()
{
    // Seeded with GL_FILL, and only the front-face mode is compared; a mode not in the table
    // reports kFillSolid.
    GLint modes[2] = {GL_FILL, GL_FILL};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    for (int i = 0; i < 3; ++i)
        if (static_cast<GLenum>(modes[0]) == kFillTable[i])
            return i;
    return kFillSolid;
}

int GlRendererDesktop::GetMaxTextureCoords()
{
    GLint count = 0;
    glGetIntegerv(GL_MAX_TEXTURE_COORDS, &count);
    // A failed or non-positive query still reports one unit.
    return count > 0 ? count : 1;
}

void GlRendererDesktop::Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    // Queued vertices are drawn with the projection they were placed under before it changes.
    FlushBatch();
    glOrtho(left, right, bottom, top, zNear, zFar);
}

} // namespace Vela
