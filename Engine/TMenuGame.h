// The base of screens that host play. A game screen never loads a layout
// through the menu base: whatever path its factory is given, Init hands the
// base an empty one, and the screen loads its own scene.
#pragma once

#include "Engine/TMenuBase.h"

class TMenuGame : public TMenuBase {
public:
    static std::shared_ptr<TMenuBase> Create(const std::shared_ptr<TApplication>& application,
                                             const std::string& layout);

    void Init(const std::shared_ptr<TMenuBase>& self, const std::shared_ptr<TApplication>& application,
              const std::string& layout, RecreateFunction recreate) override;
};
