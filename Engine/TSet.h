// One effect set of an upgrade level. The base has no effect of its own: value
// sets take effect because their owners read them, clip sets show and hide
// scene clips.
#pragma once

#include <memory>

namespace Vela {
class Scene;
}

struct TSet {
    virtual ~TSet() = default;
    virtual void Apply(const std::shared_ptr<Vela::Scene>& /*scene*/) {}
    virtual void Remove(const std::shared_ptr<Vela::Scene>& /*scene*/) {}
    virtual void SetOwner(const std::shared_ptr<TSet>& self) { mSelf = self; }

    std::weak_ptr<TSet> mSelf;
};
