/*
 * Checks that UIUpdateTimer calls updateComponent on each registered component once per tick, in
 * registration order. Duplicate and null registrations are ignored, and destroyed or deregistered
 * components are dropped. Probe registers itself through the TimerUpdateableComponent constructor
 * and appends its name to a shared log on each update.
 */
#include "editor/TimerUpdateableComponent.h"
#include "editor/UIUpdateTimer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
struct Probe : TimerUpdateableComponent
{
    Probe (UIUpdateTimer& timer, std::vector<std::string>& calls, std::string probeName)
        : TimerUpdateableComponent (timer), log (calls), name (std::move (probeName))
    {
    }
    void updateComponent() override { log.push_back (name); }

    std::vector<std::string>& log;
    std::string name;
};

TEST (UIUpdateTimer, TicksInRegistrationOrderOncePerControlAndForgetsDestroyedOnes)
{
    UIUpdateTimer timer;
    std::vector<std::string> calls;
    auto a = std::make_unique<Probe> (timer, calls, "a");
    auto b = std::make_unique<Probe> (timer, calls, "b");
    auto c = std::make_unique<Probe> (timer, calls, "c");

    // Each Probe registered itself when it was constructed, so after these calls the count stays
    // at three.
    timer.registerComponent (b.get());  // already there: no second entry
    timer.registerComponent (nullptr);
    EXPECT_EQ (timer.getComponents().size(), 3u);

    timer.tick();
    EXPECT_EQ (calls, (std::vector<std::string> { "a", "b", "c" }));

    b.reset();
    calls.clear();
    timer.tick();
    EXPECT_EQ (calls, (std::vector<std::string> { "a", "c" })) << "the others keep their order";

    // Deregistering c and registering it again leaves c as the only entry once a is also
    // destroyed.
    timer.deregisterComponent (c.get());
    timer.registerComponent (c.get());
    a.reset();
    calls.clear();
    timer.tick();
    EXPECT_EQ (calls, (std::vector<std::string> { "c" }));
}
}  // namespace
