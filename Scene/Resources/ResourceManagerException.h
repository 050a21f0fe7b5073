// Thrown by the resource manager's throwing getters when an id is unknown;
// carries the manager's error text at the moment of the throw.
#pragma once

#include <exception>
#include <string>

namespace Vela {

class ResourceManagerException : public std::exception {
public:
    explicit ResourceManagerException(std::string text) : mText(std::move(text)) {}
    ~ResourceManagerException() override = default;
    const char* what() const noexcept override { return mText.c_str(); }
    const std::string& GetText() const { return mText; }

private:
    std::string mText;
};

} // namespace Vela
