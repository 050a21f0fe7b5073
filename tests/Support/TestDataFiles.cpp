#include "Support/TestDataFiles.h"

#include "Framework/Pak.h"

namespace TestSupport {

TestDataFiles::TestDataFiles()
{
    mMounted = Vela::PakInit(nullptr) && Vela::PakMount(CORVELLE_TEST_DATA, nullptr, false);
}

TestDataFiles::~TestDataFiles()
{
    Vela::PakDeinit();
}

} // namespace TestSupport
