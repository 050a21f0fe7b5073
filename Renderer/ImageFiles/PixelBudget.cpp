/*
 * Keeps the bytes of decoded pictures in one process-wide atomic count, checked against an atomic
 * limit. A PixelShare records what it took and subtracts it again on GiveBack, on move assignment
 * or on destruction.
 */
#include "Renderer/ImageFiles/PixelBudget.h"

#include "Base/Log.h"

#include <atomic>
#include <utility>

namespace Vela {

namespace {

// Decoders run on several threads at once: the count is taken and given back
// without a lock.
std::atomic<std::size_t> gHeldBytes{0};
std::atomic<std::size_t> gLimitBytes{PixelBudget::kDefaultLimitBytes};
std::atomic<bool> gRefusalLogged{false};

constexpr std::size_t kMiB = std::size_t(1) << 20;

} // namespace

PixelShare::PixelShare(PixelShare&& other) noexcept : mBytes(std::exchange(other.mBytes, 0)) {}

PixelShare& PixelShare::operator=(PixelShare&& other) noexcept
{
    // Gives back this share's own bytes before taking over the other's, so none stay counted.
    // Moving onto itself changes nothing.
    if (this != &other) {
        GiveBack();
        mBytes = std::exchange(other.mBytes, 0);
    }
    return *this;
}

void PixelShare::GiveBack()
{
    if (mBytes != 0)
        gHeldBytes.fetch_sub(std::exchange(mBytes, 0));
}

bool PixelBudget::Take(std::size_t bytes, PixelShare& share, std::string& message)
{
    const std::size_t limit = gLimitBytes.load();
    std::size_t held = gHeldBytes.load();
    // Testing held <= limit - bytes avoids overflowing held + bytes. A failed compare_exchange
    // reloads held, so a take by another thread is seen and the limit is tested again.
    while (bytes <= limit && held <= limit - bytes) {
        if (gHeldBytes.compare_exchange_weak(held, held + bytes)) {
            share.mBytes += bytes;
            return true;
        }
    }
    message = "the decoded pictures held (" + std::to_string(held / kMiB) + " MiB) and these " +
              std::to_string((bytes + kMiB - 1) / kMiB) + " MiB would pass their budget of " +
              std::to_string(limit / kMiB) + " MiB";
    // Only the first refusal after start-up or after SetLimitBytes is logged.
    if (!gRefusalLogged.exchange(true))
        LOG_ERROR("decoded pictures have reached their budget of %zu MiB: every picture beyond it is refused "
                  "and named, instead of taking the memory",
                  limit / kMiB);
    return false;
}

std::size_t PixelBudget::HeldBytes() { return gHeldBytes.load(); }

std::size_t PixelBudget::SetLimitBytes(std::size_t bytes)
{
    gRefusalLogged = false;
    return gLimitBytes.exchange(bytes);
}

} // namespace Vela
