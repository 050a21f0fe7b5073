// Starts the file layer with the tests' fixture folder (tests/data) mounted at
// the root, for tests that read fixtures by their archive names; stops it again
// when the object goes away.
#pragma once

namespace TestSupport {

class TestDataFiles {
public:
    TestDataFiles();
    ~TestDataFiles();
    TestDataFiles(const TestDataFiles&) = delete;
    TestDataFiles& operator=(const TestDataFiles&) = delete;

    bool IsMounted() const { return mMounted; }

private:
    bool mMounted = false;
};

} // namespace TestSupport
