// Marks an object that raises requests; every character is one.
#pragma once

class TRequestSource {
public:
    virtual ~TRequestSource() = default;
};
