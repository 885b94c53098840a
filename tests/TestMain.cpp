#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

// JUCE's message manager lives for the whole run, on the test thread, which thereby is the
// message thread.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::MessageManager::getInstance();
    const int result = RUN_ALL_TESTS();
    juce::DeletedAtShutdown::deleteAll();
    juce::MessageManager::deleteInstance();
    return result;
}
