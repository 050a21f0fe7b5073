/*
 * Decides whether a combiner depends on a material: itself, or either part, searched recursively.
 */
#include "Renderer/Combiner.h"

namespace Vela {

bool Combiner::Uses(const Material* other) const
{
    if (other == this)
        return true;
    return (mFirst && mFirst->Uses(other)) || (mSecond && mSecond->Uses(other));
}

} // namespace Vela
