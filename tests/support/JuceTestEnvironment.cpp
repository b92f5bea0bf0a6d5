// Every test program runs with JUCE's message machinery set up (the calling thread is the message
// thread): broadcasters, parameters, timers and the image cache need it. It is shut down before static
// destruction, so that the singletons it deletes at shutdown are still registered when it does.

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace
{
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { initialiser.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
}  // namespace
