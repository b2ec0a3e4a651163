// A probe comes off its pad exactly when its last owner lets go, also inside a dropped render notice.
#include "engine/events/EngineMailbox.h"
#include "engine/PadProbe.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

GstPadProbeReturn PassAll(GstPad*, GstPadProbeInfo*, gpointer) {
    return GST_PAD_PROBE_OK;
}

// Counts how often the pad let go of a probe's data: once, when the probe came off.
struct ProbeOnPad {
    PadPtr pad{AdoptObject(gst_pad_new("src", GST_PAD_SRC))};
    int removed = 0;

    PadProbe Install(GstPadProbeType type = GST_PAD_PROBE_TYPE_BLOCK_DOWNSTREAM) {
        return PadProbe::Install(pad.get(), type, &PassAll, &removed,
                                 [](gpointer data) { ++*static_cast<int*>(data); });
    }
};

}  // namespace

TEST(PadProbe, ComesOffOnceWhenItsLastOwnerGoesOrResets) {
    ProbeOnPad probe;
    {
        PadProbe first = probe.Install();
        ASSERT_TRUE(first);
        PadProbe second = std::move(first);
        EXPECT_FALSE(first);
        EXPECT_EQ(probe.removed, 0);
        PadProbe third;
        third = std::move(second);
        EXPECT_EQ(third.Pad(), probe.pad.get());
        EXPECT_EQ(probe.removed, 0);
    }
    EXPECT_EQ(probe.removed, 1);

    PadProbe again = probe.Install();
    again.reset();
    EXPECT_EQ(probe.removed, 2);
    again.reset();
    EXPECT_EQ(probe.removed, 2);

    // Assigning over an owner takes its own probe off first.
    PadProbe kept = probe.Install();
    kept = probe.Install();
    EXPECT_EQ(probe.removed, 3);
    kept.reset();
    EXPECT_EQ(probe.removed, 4);
}

TEST(PadProbe, ReleaseHandsTheProbeOver) {
    ProbeOnPad probe;
    gulong id = 0;
    {
        PadProbe owner = probe.Install();
        id = owner.release();
        EXPECT_FALSE(owner);
    }
    ASSERT_NE(id, 0u);
    EXPECT_EQ(probe.removed, 0);
    gst_pad_remove_probe(probe.pad.get(), id);
    EXPECT_EQ(probe.removed, 1);
}

TEST(PadProbe, ARenderNoticeNobodyTakesTakesItsBlockOff) {
    auto mailbox = std::make_shared<EngineMailbox>();
    ProbeOnPad probe;
    // No render waits: the notice is dropped on the spot.
    mailbox->PostRenderNotice({RenderNotice::Kind::PadAdded, ShareObject(probe.pad.get()), probe.Install()});
    EXPECT_EQ(probe.removed, 1);
    // Left in the queue when the render ends.
    mailbox->BeginRender();
    mailbox->PostRenderNotice({RenderNotice::Kind::PadAdded, ShareObject(probe.pad.get()), probe.Install()});
    EXPECT_EQ(probe.removed, 1);
    mailbox->EndRender();
    EXPECT_EQ(probe.removed, 2);
    // Taken by the render: its new owner decides.
    mailbox->BeginRender();
    mailbox->PostRenderNotice({RenderNotice::Kind::PadAdded, ShareObject(probe.pad.get()), probe.Install()});
    auto taken = mailbox->WaitRenderNotice(std::chrono::steady_clock::now());
    mailbox->EndRender();
    ASSERT_TRUE(taken && taken->block);
    EXPECT_EQ(probe.removed, 2);
    taken.reset();
    EXPECT_EQ(probe.removed, 3);
}
