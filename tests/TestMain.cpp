#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

// JUCE's message manager lives for the whole run, on the test thread, which thereby is the
// message thread.
int main (int argc, char** argv)
{
    // The processor opens the cloud store, which reads and writes the user's files: the tests run
    // only inside the private world of tests/with-secret-service.sh.
    if (std::getenv ("VELMORANTH_TEST_ROOT") == nullptr)
    {
        std::cerr << argv[0] << ": run the tests through tests/with-secret-service.sh (ctest does)\n";
        return 2;
    }

    testing::InitGoogleTest (&argc, argv);
    juce::MessageManager::getInstance();
    const int result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return result;
}
