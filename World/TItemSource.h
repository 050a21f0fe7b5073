// Marks an object from which an item is taken: an item keeps its source
// weakly (a request holds the item it asks for, the item points back).
#pragma once

class TItemSource {
public:
    virtual ~TItemSource() = default;
};
