// machine_owner_test.cpp - Who may have the machine: the job's side, the leases, their reasons.
#include <gtest/gtest.h>

#include <optional>

#include "app/services/machine_owner.h"

namespace pelkor {
namespace {

// Checks how one machine is shared between the job's side and the leases that other uses take. The
// owner gets two callbacks: one reads `job`, the other counts the reports of a new holder in
// `changes`. Assigning `job` is silent, so a test that counts the job's side calls recheck() after
// it. The tests take, overtake and release leases, then compare the holder, the refusals and the
// count.
class MachineOwnerTest : public ::testing::Test {
  protected:
    std::optional<MachineUse> job;
    int changes = 0;
    // The callbacks read `job` and `changes` through `this` at each call. Both fields stand before
    // the owner, so they are destroyed after it.
    MachineOwner owner{[this] { return job; }, [this] { ++changes; }};
};

TEST_F(MachineOwnerTest, OneLeaseAtATimeAndTheJobsSideFirst) {
    MachineOwner::Lease frame = owner.take(MachineUse::Frame);
    ASSERT_TRUE(frame);
    EXPECT_EQ(changes, 1);
    // `refusedBy` is the use standing in the way; nullopt means the request would be granted.
    // Frame is refused by Frame too, so a lease cannot be taken twice.
    struct Case {
        MachineUse asking;
        std::optional<MachineUse> refusedBy;
    };
    for (const Case& c :
         {Case{MachineUse::Command, MachineUse::Frame}, Case{MachineUse::Macro, MachineUse::Frame},
          Case{MachineUse::Home, MachineUse::Frame}, Case{MachineUse::Job, MachineUse::Frame},
          Case{MachineUse::Frame, MachineUse::Frame}, Case{MachineUse::Connect, std::nullopt},
          Case{MachineUse::Disconnect, std::nullopt}}) {
        SCOPED_TRACE(static_cast<int>(c.asking));
        EXPECT_EQ(owner.refusedBy(c.asking), c.refusedBy);
    }
    EXPECT_FALSE(owner.take(MachineUse::Macro));
    frame.release();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(owner.holder(), std::nullopt);
    job = MachineUse::Job;
    // No recheck() ran after the assignment, so refusedBy() has to ask the job's side afresh.
    EXPECT_EQ(owner.refusedBy(MachineUse::Command), MachineUse::Job);
    EXPECT_FALSE(owner.take(MachineUse::Home));
}

TEST_F(MachineOwnerTest, AStopOvertakesALeaseForGood) {
    MachineOwner::Lease macro = owner.take(MachineUse::Macro);
    ASSERT_TRUE(macro);
    job = MachineUse::Stop;
    EXPECT_FALSE(macro.holds());
    EXPECT_EQ(owner.holder(), MachineUse::Stop);
    // Clearing the stop frees the machine instead of handing it back, so a new lease is granted
    // while `macro` is still in scope.
    job.reset();
    EXPECT_FALSE(macro.holds()) << "the macro does not take up again after the stop";
    EXPECT_EQ(owner.holder(), std::nullopt);
    EXPECT_TRUE(owner.take(MachineUse::Frame));
}

TEST_F(MachineOwnerTest, EachChangeOfTheHolderIsToldOnceWhateverItsSide) {
    // The job's side changes with state the owner does not see: a recheck tells it.
    job = MachineUse::Stop;
    owner.recheck();
    EXPECT_EQ(changes, 1);
    owner.recheck();
    EXPECT_EQ(changes, 1) << "told once";
    job.reset();
    owner.recheck();
    EXPECT_EQ(changes, 2);

    // A lease the job's side overtook goes at the next recheck, not when something next asks.
    MachineOwner::Lease macro = owner.take(MachineUse::Macro);
    EXPECT_EQ(changes, 3);
    job = MachineUse::Stop;
    owner.recheck();
    EXPECT_EQ(changes, 4);
    job.reset();
    owner.recheck();
    EXPECT_EQ(changes, 5) << "the machine is free once the stop has ended";
    EXPECT_EQ(owner.holder(), std::nullopt);
    // The count so far: 3 for the macro, 4 for the stop that replaced it, 5 for the free machine.
    // The lease was already lost, so its release reports nothing.
    macro.release();
    EXPECT_EQ(changes, 5) << "an overtaken lease letting go changes nothing";

    MachineOwner::Lease home = owner.take(MachineUse::Home);
    MachineOwner::Lease connect = owner.take(MachineUse::Connect);
    // From 5, Home makes 6 and the connect 7: the replacement is one report, with no free machine
    // told in between.
    EXPECT_EQ(changes, 7) << "Home, then the connect that ended it";
    owner.endLease();
    EXPECT_EQ(changes, 8);
}

TEST_F(MachineOwnerTest, AConnectEndsTheLeaseBeforeItAndWaitsOutAStop) {
    MachineOwner::Lease home = owner.take(MachineUse::Home);
    job = MachineUse::Stop;
    MachineOwner::Lease connect = owner.take(MachineUse::Connect);
    ASSERT_TRUE(connect) << "a connect ends the work on the old machine itself";
    EXPECT_FALSE(home.holds());
    // The connect's lease is granted during the stop but only waits: the holder stays Stop until
    // the job's side clears.
    EXPECT_EQ(owner.holder(), MachineUse::Stop);
    job.reset();
    EXPECT_TRUE(connect.holds());
    EXPECT_EQ(owner.holder(), MachineUse::Connect);
    home.release();  // the old lease letting go does not free the machine under the connect
    EXPECT_EQ(owner.holder(), MachineUse::Connect);
}

TEST_F(MachineOwnerTest, LeasesOutliveTheOwnerHoldingNothing) {
    MachineOwner::Lease kept;
    {
        MachineOwner gone{[] { return std::nullopt; }, [] {}};
        // The lease is moved out of the block to outlive `gone`; holds() and release() must then
        // work without the destroyed owner.
        kept = gone.take(MachineUse::Frame);
        ASSERT_TRUE(kept);
    }
    EXPECT_FALSE(kept.holds());
    kept.release();
}

TEST(MachineOwnerTexts, EachHolderSaysWhy) {
    EXPECT_EQ(MachineOwner::refusalKey(MachineUse::Stop, MachineUse::Job), "flashStillStopping");
    // The second argument is the use asking: a running job answers another job and a command with
    // different keys.
    EXPECT_EQ(MachineOwner::refusalKey(MachineUse::Job, MachineUse::Job), "flashJobAlreadyRunning");
    EXPECT_EQ(MachineOwner::refusalKey(MachineUse::Job, MachineUse::Command), "flashJobRunning");
    EXPECT_EQ(MachineOwner::refusalKey(MachineUse::Frame, MachineUse::Job), "flashFraming");
    EXPECT_EQ(consoleLineUse("?"), std::nullopt);
    EXPECT_EQ(consoleLineUse("!"), std::nullopt);
    EXPECT_EQ(consoleLineUse("$H"), MachineUse::Home);
    // A lower-case letter and further text still count as Home, while "$X" does not.
    EXPECT_EQ(consoleLineUse("$hx"), MachineUse::Home);
    EXPECT_EQ(consoleLineUse("$X"), MachineUse::Command);
    EXPECT_EQ(consoleLineUse("G0 X1"), MachineUse::Command);
}

}  // namespace
}  // namespace pelkor
