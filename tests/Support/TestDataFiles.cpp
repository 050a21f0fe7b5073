/*
 * Initialises the file layer and mounts fixtures only if that succeeded; deinitialises regardless.
 */
#include "Support/TestDataFiles.h"

#include "Base/Files/Pak.h"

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
