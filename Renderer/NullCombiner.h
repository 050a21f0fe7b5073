// The combiner of the null renderer: applies as a success and draws nothing.
#pragma once

#include "Renderer/Combiner.h"

namespace Vela {

class NullCombiner : public Combiner {
public:
    bool Apply(int) override { return true; }
};

} // namespace Vela
